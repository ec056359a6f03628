#include "tests/support/ScratchFolder.h"

#include "com/UniqueAny.h"

#include <windows.h>
#include <psapi.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace vrp::test {
namespace {

// Shared by the whole process; the atomic increment gives each object its own number even when
// tests run on several threads.
std::atomic<int> g_folder_count{0};

std::wstring Lower(std::wstring text) {
    for (auto& c : text) c = static_cast<wchar_t>(::towlower(c));
    return text;
}

// Unloads every module whose file lies below folder, however often it was loaded.
void UnloadModulesBelow(const std::wstring& folder) {
    const std::wstring prefix = Lower(folder);
    std::vector<HMODULE> modules(1024);
    DWORD needed = 0;
    if (!::K32EnumProcessModules(::GetCurrentProcess(), modules.data(), static_cast<DWORD>(modules.size() * sizeof(HMODULE)),
                                 &needed))
        return;
    // needed counts bytes for all modules and can exceed the buffer: 480 bytes of 8-byte handles
    // make 60 entries, while 1100 modules are cut to the 1024 that were fetched.
    modules.resize(std::min<size_t>(modules.size(), needed / sizeof(HMODULE)));
    for (HMODULE module : modules) {
        wchar_t path[MAX_PATH * 2] = {};
        if (!::GetModuleFileNameW(module, path, MAX_PATH * 2)) continue;
        // rfind at position 0 is a starts-with test; the backslash that ends the prefix keeps
        // vrp-7-1 from matching vrp-7-10.
        if (Lower(path).rfind(prefix, 0) != 0) continue;
        // Each call drops one reference and fails once the module is gone, which ends the loop;
        // the cap ends it for a module that never unloads.
        for (int i = 0; i < 10000 && ::FreeLibrary(module); ++i) {
        }
    }
}

// The \\?\ form of a full path: tests put paths longer than MAX_PATH into their folders, which
// the plain form (std::filesystem included) cannot reach.
std::wstring LongForm(const std::wstring& path) { return L"\\\\?\\" + path; }

// Removes a file or a folder with everything in it; true when nothing of it is left.
bool RemoveTree(const std::wstring& long_path) {
    const DWORD attributes = ::GetFileAttributesW(long_path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    if (attributes & FILE_ATTRIBUTE_READONLY)
        ::SetFileAttributesW(long_path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ::DeleteFileW(long_path.c_str()) != FALSE;
    bool contents_removed = true;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        WIN32_FIND_DATAW entry;
        UniqueFindHandle find(::FindFirstFileW((long_path + L"\\*").c_str(), &entry));
        if (find) {
            do {
                const std::wstring name = entry.cFileName;
                if (name != L"." && name != L"..") contents_removed &= RemoveTree(long_path + L"\\" + name);
            } while (::FindNextFileW(find.get(), &entry));
        }
    }
    return ::RemoveDirectoryW(long_path.c_str()) && contents_removed;
}

// A save-as dialog's OK makes the chosen folder the process's current directory (the add-in's own
// asks for that), and a process's current directory cannot be removed: it moves up out of the way.
void LeaveIfCurrentDirectory(const std::wstring& folder) {
    wchar_t current[MAX_PATH + 1] = {};
    const DWORD length = ::GetCurrentDirectoryW(MAX_PATH + 1, current);
    if (length == 0 || length > MAX_PATH) return;
    std::wstring inside = Lower(current);
    if (inside.back() != L'\\') inside += L'\\';
    if (inside.rfind(Lower(folder), 0) != 0) return;
    const std::wstring parent = folder.substr(0, folder.find_last_of(L'\\', folder.size() - 2) + 1);
    ::SetCurrentDirectoryW(parent.c_str());
}

}  // namespace

ScratchFolder::ScratchFolder(std::wstring_view tag) {
    wchar_t temp[MAX_PATH + 1] = {};
    if (!::GetTempPathW(MAX_PATH + 1, temp)) throw std::runtime_error("scratch folder: no temp folder");
    // Wine hands out a process id again as soon as its process has gone, so a folder of this name
    // may be left by an earlier process (one that was killed, say). It goes first; a name whose
    // leftovers cannot go is passed over, so the folder always starts empty and is ours alone.
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_ = std::wstring(temp) + std::wstring(tag) + L"-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                std::to_wstring(++g_folder_count) + L"\\";
        if (RemoveTree(LongForm(Folder())) && ::CreateDirectoryW(Folder().c_str(), nullptr)) return;
    }
    throw std::runtime_error("scratch folder: cannot create the folder");
}

ScratchFolder::~ScratchFolder() {
    LeaveIfCurrentDirectory(path_);
    if (RemoveTree(LongForm(Folder()))) return;
    UnloadModulesBelow(path_);
    RemoveTree(LongForm(Folder()));
}

std::wstring ScratchFolder::Folder() const { return path_.substr(0, path_.size() - 1); }

std::wstring ScratchFolder::CreateFolder(std::wstring_view relative) const {
    std::wstring path = PathOf(relative);
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
    return path + L'\\';
}

std::wstring ScratchFolder::WriteFile(std::wstring_view relative, std::string_view bytes) const {
    const std::filesystem::path path = PathOf(relative);
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    // Binary mode writes the bytes as given, without newline translation.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.wstring();
}

std::wstring ScratchFolder::CopyFileHere(const std::wstring& source, std::wstring_view relative) const {
    const std::filesystem::path path = PathOf(relative);
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    // FALSE lets the copy replace a file already there; a folder that could not be created shows
    // up as a failure here too.
    if (!::CopyFileW(source.c_str(), path.c_str(), FALSE)) return {};
    return path.wstring();
}

bool ScratchFolder::Exists(std::wstring_view relative) const {
    const DWORD attributes = ::GetFileAttributesW(PathOf(relative).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES;
}

void ScratchFolder::Remove(std::wstring_view relative) const {
    std::wstring path = PathOf(relative);
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    RemoveTree(LongForm(path));
}

}  // namespace vrp::test
