#pragma once
// Other ways to spell the path of an existing file, each naming that same file: its 8.3 name,
// the \\?\ form, and a path through another drive letter mapped onto the same storage.
#include "com/UniqueAny.h"

#include <windows.h>

#include <string>
#include <vector>

namespace vrp::test {

// The whole path in 8.3 names; empty where the volume keeps none (Windows may turn them off).
inline std::wstring ShortSpelling(const std::wstring& path) {
    wchar_t short_path[MAX_PATH] = {};
    const DWORD length = ::GetShortPathNameW(path.c_str(), short_path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    std::wstring spelling(short_path, length);
    return spelling == path ? std::wstring() : spelling;
}

// The path through another drive letter. Under Wine, drive Z: is the Unix root, so the file's
// Unix path spells it there; under Windows a drive letter of the session's own is defined onto
// the file's folder for as long as this object lives. Empty when neither works.
class OtherDriveSpelling {
public:
    explicit OtherDriveSpelling(const std::wstring& path) {
        using UnixName = char*(CDECL*)(LPCWSTR);
        const auto unix_name = reinterpret_cast<UnixName>(
            reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
        if (unix_name) {
            if (char* name = unix_name(path.c_str())) {
                wchar_t wide[MAX_PATH * 2] = {};
                if (::MultiByteToWideChar(CP_UTF8, 0, name, -1, wide, MAX_PATH * 2) > 0) spelling_ = L"Z:" + std::wstring(wide);
                ::HeapFree(::GetProcessHeap(), 0, name);
                for (wchar_t& c : spelling_)
                    if (c == L'/') c = L'\\';
            }
        } else {
            DefineDriveOnFolder(path);
        }
        if (!spelling_.empty() && ::GetFileAttributesW(spelling_.c_str()) == INVALID_FILE_ATTRIBUTES) spelling_.clear();
    }
    ~OtherDriveSpelling() {
        if (!drive_.empty()) ::DefineDosDeviceW(DDD_REMOVE_DEFINITION, drive_.c_str(), nullptr);
    }
    OtherDriveSpelling(const OtherDriveSpelling&) = delete;
    OtherDriveSpelling& operator=(const OtherDriveSpelling&) = delete;

    const std::wstring& Path() const { return spelling_; }

private:
    void DefineDriveOnFolder(const std::wstring& path) {
        const size_t split = path.find_last_of(L'\\');
        if (split == std::wstring::npos || split == 0) return;
        const DWORD used = ::GetLogicalDrives();
        for (wchar_t letter = L'Z'; letter >= L'D'; --letter) {
            if (used & (1u << (letter - L'A'))) continue;
            const std::wstring drive = std::wstring(1, letter) + L":";
            const std::wstring target = path.substr(0, split);
            if (!::DefineDosDeviceW(0, drive.c_str(), target.c_str())) return;
            drive_ = drive;
            spelling_ = drive + path.substr(split);
            return;
        }
    }

    std::wstring spelling_;
    std::wstring drive_;  // the drive defined for the spelling, taken back at the end
};

}  // namespace vrp::test
