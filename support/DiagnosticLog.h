#pragma once
// The add-in's one diagnostic log per host connection, in %APPDATA%\VerranoPublisherLog\.
// Every step of the add-in writes a fixed English line here; nothing reads it back.
#include <windows.h>
#include <string>

namespace vrp {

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
