#include "support/DiagnosticLog.h"
#include "support/TXTimeLog.h"

#include <cstdlib>
#include <ctime>
#include <memory>

namespace vrp {
namespace {

// Process-wide; set and cleared only by Open/CloseDiagnosticLog on the host's UI thread.
std::unique_ptr<TXTimeLog> g_log;

bool IsDirectory(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::wstring GetLongTempFolder() {
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH) return {};
    wchar_t long_path[MAX_PATH + 1] = {};
    const DWORD long_length = ::GetLongPathNameW(temp, long_path, MAX_PATH + 1);
    if (long_length == 0 || long_length > MAX_PATH) return temp;  // no long form: the path as given
    return long_path;
}

std::wstring GetAppDataFolder() {
    const wchar_t* app_data = _wgetenv(L"APPDATA");
    if (app_data && *app_data) return std::wstring(app_data) + L"\\";
    return GetLongTempFolder();
}

std::wstring GetLogFolder() {
    const std::wstring base = GetAppDataFolder();
    // Without any base folder the log would land in whatever the current directory is.
    if (base.empty()) return {};
    std::wstring folder = base + L"VerranoPublisherLog\\";
    if (!IsDirectory(folder)) ::CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

std::wstring GetTimeStamp() {
    const __time64_t now = CurrentLogClock().seconds_now();
    tm local{};
    if (_localtime64_s(&local, &now) != 0) return {};
    wchar_t stamp[25] = {};
    if (std::wcsftime(stamp, 25, L"%Y_%m_%d-%H_%M_%S", &local) == 0) return {};
    return stamp;
}

std::wstring GetLogFilePath() {
    const std::wstring folder = GetLogFolder();
    if (folder.empty()) return {};
    const std::wstring stamp = GetTimeStamp();
    std::wstring name = L"TIMELOG_2026_VRP";
    if (!stamp.empty()) name += L"_" + stamp + L".txt";
    return folder + name;
}

void OpenDiagnosticLog() {
    g_log = std::make_unique<TXTimeLog>(L"Start", GetLogFilePath());
}

void CloseDiagnosticLog() noexcept { g_log.reset(); }

void LogMessage(const std::wstring& text) noexcept try {
    if (!g_log) return;
    g_log->WriteData(text.empty() ? std::wstring(L"<Empty string>") : text);
} catch (...) {
}

void LogRegistryRoot(HKEY root) noexcept {
    if (root == HKEY_CLASSES_ROOT)
        LogMessage(L"HKEY_CLASSES_ROOT");
    else if (root == HKEY_CURRENT_USER)
        LogMessage(L"HKEY_CURRENT_USER");
    else if (root == HKEY_LOCAL_MACHINE)
        LogMessage(L"HKEY_LOCAL_MACHINE");
    else if (root == HKEY_USERS)
        LogMessage(L"HKEY_USERS");
}

}  // namespace vrp
