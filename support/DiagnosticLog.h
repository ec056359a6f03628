#pragma once
// The add-in's one diagnostic log per host connection, in %APPDATA%\VerranoPublisherLog\.
// Every step of the add-in writes a fixed English line here; nothing reads it back. The facts
// behind a line follow it as detail lines (DiagnosticLogDetails.h).
#include "support/LogClock.h"

#include <windows.h>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

namespace vrp {

// A message longer than this many characters is written cut to that length and ends, on the
// same line, with a note of its full length: a registry value of several MiB would otherwise
// be copied whole into the log at every connection.
inline constexpr std::size_t kLongestLoggedMessage = 4096;

// The log folder keeps the newest this many log files (by last write, the new one included);
// opening a log deletes the older ones. Other files in the folder are never touched.
inline constexpr std::size_t kKeptLogFiles = 20;

class TXTimeLog;

// The log file of one connection (its add-in context holds it), written from the host's thread
// and from the CAM thread, whose calls may end after the host's thread went on.
class DiagnosticLogFile {
public:
    DiagnosticLogFile();
    ~DiagnosticLogFile();
    DiagnosticLogFile(const DiagnosticLogFile&) = delete;
    DiagnosticLogFile& operator=(const DiagnosticLogFile&) = delete;

    // clock: the one of the context in force, asked for on the host's thread.
    void Open(const std::wstring& path, const LogClock& clock);
    void Close() noexcept;
    void Write(const std::wstring& text) noexcept;

private:
    std::mutex mutex_;
    std::unique_ptr<TXTimeLog> log_;  // under mutex_
};

// Lines logged on this thread while it lives go to log (the CAM thread's calls write to the
// log of the connection that made them); elsewhere they go to the context in force's.
class LogOnThisThread {
public:
    explicit LogOnThisThread(std::shared_ptr<DiagnosticLogFile> log) noexcept;
    ~LogOnThisThread();
    LogOnThisThread(const LogOnThisThread&) = delete;
    LogOnThisThread& operator=(const LogOnThisThread&) = delete;

private:
    std::shared_ptr<DiagnosticLogFile> log_;
    DiagnosticLogFile* previous_;
};

// The log of the context in force.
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
