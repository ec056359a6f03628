#include "support/DiagnosticLog.h"
#include "support/DiagnosticLogDetails.h"
#include "support/NVFileAndFolderUtilities.h"
#include "support/TXTimeLog.h"
#include "support/AddinContext.h"

#include "com/UniqueAny.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

namespace vrp {
namespace {

// Set on a thread that runs calls for a connection (the CAM thread) while it runs one; owned by
// the LogOnThisThread that set it. A plain pointer: a thread-local with a destructor would be
// destroyed at the thread's exit, after the CAM thread has let the module go.
thread_local DiagnosticLogFile* t_call_log = nullptr;

DiagnosticLogFile& LogInForce() noexcept {
    if (t_call_log) return *t_call_log;
    return *CurrentAddinContext().Log();
}

constexpr wchar_t kLogFileName[] = L"TIMELOG_2026_VRP";

// One of our log files: the bare name (no time stamp) or the name with a stamp and ".txt".
bool IsLogFileName(const std::wstring& name) {
    const std::wstring base = kLogFileName;
    if (name == base) return true;
    return name.size() > base.size() + 5 && name.compare(0, base.size() + 1, base + L"_") == 0 &&
           name.compare(name.size() - 4, 4, L".txt") == 0;
}

// Deletes all but the newest kKeptLogFiles - 1 of our files in the folder, never the one the
// new log is about to open (two connections in one second share it).
void PruneLogFolder(const std::wstring& folder, const std::wstring& new_file) {
    struct Found {
        std::wstring path;
        ULONGLONG written;
    };
    std::vector<Found> files;
    WIN32_FIND_DATAW data;
    UniqueFindHandle find(::FindFirstFileW((folder + kLogFileName + L"*").c_str(), &data));
    if (!find) return;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (!IsLogFileName(data.cFileName)) continue;
        std::wstring path = folder + data.cFileName;
        if (::CompareStringOrdinal(path.c_str(), -1, new_file.c_str(), -1, TRUE) == CSTR_EQUAL) continue;
        const ULONGLONG written = (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                  data.ftLastWriteTime.dwLowDateTime;
        files.push_back({std::move(path), written});
    } while (::FindNextFileW(find.get(), &data));

    const size_t keep = kKeptLogFiles - 1;
    if (files.size() <= keep) return;
    // Newest first; files written in the same tick by name, whose time stamp sorts as time does.
    std::sort(files.begin(), files.end(), [](const Found& a, const Found& b) {
        return a.written != b.written ? a.written > b.written : a.path > b.path;
    });
    for (size_t i = keep; i < files.size(); ++i) ::DeleteFileW(files[i].path.c_str());
}

// The message as it goes into the file: cut after kLongestLoggedMessage characters (never
// between the two halves of a surrogate pair), with a note of how long it was.
std::wstring CappedMessage(const std::wstring& text) {
    if (text.size() <= kLongestLoggedMessage) return text;
    size_t cut = kLongestLoggedMessage;
    if (IS_HIGH_SURROGATE(text[cut - 1])) --cut;
    return text.substr(0, cut) + L" ... [cut: " + std::to_wstring(text.size()) + L" characters in all]";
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
    if (!FolderExists(folder)) ::CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

std::wstring GetTimeStamp() {
    const __time64_t now = CurrentAddinContext().clock.seconds_now();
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
    std::wstring name = kLogFileName;
    if (!stamp.empty()) name += L"_" + stamp + L".txt";
    return folder + name;
}

DiagnosticLogFile::DiagnosticLogFile() = default;

DiagnosticLogFile::~DiagnosticLogFile() = default;

void DiagnosticLogFile::Open(const std::wstring& path, const LogClock& clock) {
    auto log = std::make_unique<TXTimeLog>(L"Start", path, clock);
    std::unique_ptr<TXTimeLog> earlier;
    const std::lock_guard lock(mutex_);
    earlier = std::move(log_);
    log_ = std::move(log);
}

void DiagnosticLogFile::Close() noexcept {
    std::unique_ptr<TXTimeLog> closed;
    const std::lock_guard lock(mutex_);
    closed = std::move(log_);
}

void DiagnosticLogFile::Write(const std::wstring& text) noexcept try {
    const std::lock_guard lock(mutex_);
    if (!log_) return;
    // Detail lines carry paths and names support must read as they were, whatever the code page.
    const Unrepresentable unrepresentable =
        text.rfind(kLogDetailMark, 0) == 0 ? Unrepresentable::Escaped : Unrepresentable::Replaced;
    if (text.empty())
        log_->WriteData(L"<Empty string>");
    else if (text.size() > kLongestLoggedMessage)
        log_->WriteData(CappedMessage(text), unrepresentable);
    else
        log_->WriteData(text, unrepresentable);
} catch (...) {
}

LogOnThisThread::LogOnThisThread(std::shared_ptr<DiagnosticLogFile> log) noexcept
    : log_(std::move(log)), previous_(t_call_log) {
    t_call_log = log_.get();
}

LogOnThisThread::~LogOnThisThread() { t_call_log = previous_; }

void OpenDiagnosticLog() {
    const std::wstring path = GetLogFilePath();
    if (!path.empty()) PruneLogFolder(path.substr(0, path.find_last_of(L'\\') + 1), path);
    const AddinContext& context = CurrentAddinContext();
    context.Log()->Open(path, context.clock);
}

void CloseDiagnosticLog() noexcept { LogInForce().Close(); }

void LogMessage(const std::wstring& text) noexcept { LogInForce().Write(text); }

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
