/*
 * Makes a uniquely named folder below the temp folder and offers file helpers that resolve their
 * argument by appending it to the folder's path. The constructor clears and creates the folder and
 * throws if it is not there afterwards. The destructor deletes the tree, and only if that fails
 * does it unload the libraries mapped from inside it and try again.
 */
#include "tests/support/ScratchFolder.h"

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

}  // namespace

ScratchFolder::ScratchFolder(std::wstring_view tag) {
    wchar_t temp[MAX_PATH + 1] = {};
    if (!::GetTempPathW(MAX_PATH + 1, temp)) throw std::runtime_error("scratch folder: no temp folder");
    path_ = std::wstring(temp) + std::wstring(tag) + L"-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
            std::to_wstring(++g_folder_count) + L"\\";
    const std::filesystem::path folder = Folder();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);  // left behind by an earlier process with our id
    std::filesystem::create_directories(folder, ignored);
    // The error codes above are ignored because this check alone decides whether the folder is
    // usable.
    if (!std::filesystem::is_directory(folder, ignored))
        throw std::runtime_error("scratch folder: cannot create the folder");
}

ScratchFolder::~ScratchFolder() {
    std::error_code error;
    std::filesystem::remove_all(Folder(), error);
    if (!error) return;
    UnloadModulesBelow(path_);
    std::filesystem::remove_all(Folder(), error);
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
    std::error_code ignored;
    std::filesystem::remove_all(PathOf(relative), ignored);
}

}  // namespace vrp::test
