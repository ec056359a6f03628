#pragma once
// The add-in's one diagnostic log per host connection, in %APPDATA%\VerranoPublisherLog\.
// Every step of the add-in writes a fixed English line here; nothing reads it back. The facts
// behind a line follow it as detail lines (DiagnosticLogDetails.h).
#include <windows.h>
#include <cstddef>
#include <string>

namespace vrp {

// A message longer than this many characters is written cut to that length and ends, on the
// same line, with a note of its full length: a registry value of several MiB would otherwise
// be copied whole into the log at every connection.
inline constexpr std::size_t kLongestLoggedMessage = 4096;

// The log folder keeps the newest this many log files (by last write, the new one included);
// opening a log deletes the older ones. Other files in the folder are never touched.
inline constexpr std::size_t kKeptLogFiles = 20;

void OpenDiagnosticLog();
void CloseDiagnosticLog() noexcept;
void LogMessage(const std::wstring& text) noexcept;
void LogRegistryRoot(HKEY root) noexcept;

std::wstring GetAppDataFolder();
std::wstring GetLongTempFolder();
std::wstring GetLogFolder();
std::wstring GetTimeStamp();
std::wstring GetLogFilePath();

}  // namespace vrp
