#include "support/NVFileAndFolderUtilities.h"

#include "com/UniqueAny.h"

#include <windows.h>
#include <cstdlib>
#include <cwchar>
#include <iterator>

namespace vrp {
namespace {

// How many other names the folder write test tries once its first one is taken.
constexpr unsigned kProbeNamesAfterATakenOne = 64;

// Each buffer has the runtime's maximum size, null included; a longer part makes the split fail
// instead of being cut.
struct PathParts {
    wchar_t drive[_MAX_DRIVE] = {};
    wchar_t dir[_MAX_DIR] = {};
    wchar_t name[_MAX_FNAME] = {};
    wchar_t ext[_MAX_EXT] = {};
};

// The C runtime's own splitting rule; false for an empty path or parts beyond its limits.
bool Split(const std::wstring& path, PathParts& parts) {
    if (path.empty()) return false;
    return _wsplitpath_s(path.c_str(), parts.drive, _MAX_DRIVE, parts.dir, _MAX_DIR, parts.name, _MAX_FNAME,
                         parts.ext, _MAX_EXT) == 0;
}

}  // namespace

bool NVFileAndFolderUtilities::SplitFileName(const std::wstring& path, std::wstring& name, std::wstring& ext) const {
    // Splitting into a local first is what leaves name and ext untouched on failure.
    PathParts parts;
    if (!Split(path, parts)) return false;
    name = parts.name;
    ext = parts.ext;
    return true;
}

bool NVFileAndFolderUtilities::GetFolderOfPath(const std::wstring& path, std::wstring& folder) const {
    PathParts parts;
    if (!Split(path, parts)) return false;
    // "C:\Jobs\a.nc" splits into "C:" and "\Jobs\", so joining the two needs no separator.
    folder = std::wstring(parts.drive) + parts.dir;
    return true;
}

bool NVFileAndFolderUtilities::FindFiles(const std::wstring& folder, const std::wstring& pattern,
                                         std::vector<std::wstring>& list, bool withExtension) const {
    // Cleared before the search, so a failed one does not leave the caller's old entries behind.
    list.clear();
    const std::wstring search = folder + pattern;
    WIN32_FIND_DATAW found{};
    UniqueFindHandle find(
        ::FindFirstFileExW(search.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0));
    if (!find) return false;

    for (;;) {
        std::wstring name = found.cFileName;
        if (!withExtension) {
            // "part.v2.nc" becomes "part.v2", and ".nc" becomes empty.
            const size_t dot = name.rfind(L'.');
            name = dot == std::wstring::npos ? std::wstring() : name.substr(0, dot);
        }
        list.push_back(std::move(name));
        // ERROR_NO_MORE_FILES is the normal end; another error means the listing broke off. The
        // code must be read before another call can overwrite it.
        if (!::FindNextFileW(find.get(), &found)) return ::GetLastError() == ERROR_NO_MORE_FILES;
    }
}

bool NVFileAndFolderUtilities::CanWriteToFolder(const std::wstring& folder) const {
    // Without a folder the probe would land in whatever the current directory happens to be.
    if (folder.empty()) return false;

    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    wchar_t name[64] = {};
    std::swprintf(name, std::size(name), L"test_%d_%d_%d", now.wHour, now.wMinute, now.wSecond);
    // A name someone else holds says nothing about the folder: the probe moves on to names of
    // the same length that hardly anyone has, until one is free or the folder refuses a file.
    const DWORD start = ::GetTickCount() ^ (::GetCurrentProcessId() << 16);
    for (DWORD attempt = 0; attempt <= kProbeNamesAfterATakenOne; ++attempt) {
        if (attempt > 0) std::swprintf(name, std::size(name), L"test_%08lX", static_cast<unsigned long>(start + attempt));
        const std::wstring path = BuildFilePath(folder, name, L"tmp");
        // CREATE_NEW: an existing file of that name is never opened, let alone deleted.
        UniqueFileHandle file(
            ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) {
            file.reset();
            ::DeleteFileW(path.c_str());
            return true;
        }
        // Wine answers a folder of the name as it answers a file (ERROR_FILE_EXISTS); a name that
        // is there and refused as "access denied" is taken all the same.
        const DWORD error = ::GetLastError();
        const bool taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
                           (error == ERROR_ACCESS_DENIED && PathExists(path));
        if (!taken) return false;
    }
    return false;
}

std::wstring NVFileAndFolderUtilities::BuildFilePath(const std::wstring& folder, const std::wstring& name,
                                                     const std::wstring& ext) const {
    return AddTrailingBackslash(folder) + name + NormalizeExtension(ext);
}

std::wstring NVFileAndFolderUtilities::NormalizeExtension(const std::wstring& ext) const {
    // An empty extension stays empty, so BuildFilePath does not end a name with a lone dot.
    if (ext.empty() || ext.front() == L'.') return ext;
    return L"." + ext;
}

std::wstring NVFileAndFolderUtilities::AddTrailingBackslash(const std::wstring& folder) const {
    if (folder.empty() || folder.back() == L'\\') return folder;
    return folder + L'\\';
}

bool FileExists(const std::wstring& path) {
    if (path.empty()) return false;
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // The first test is needed: INVALID_FILE_ATTRIBUTES has all bits set, so a missing path would
    // otherwise pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool PathExists(const std::wstring& path) {
    return !path.empty() && ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace vrp
