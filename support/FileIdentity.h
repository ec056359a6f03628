#pragma once
// Whether two paths name one file, as the file system answers it rather than as their texts
// read: an 8.3 name, a \\?\ path, another drive letter or share mapped onto the same folder and
// a hard link each spell one file in a way no text comparison sees.
#include <windows.h>

#include <optional>
#include <string>

namespace vrp {

// A file as its volume knows it: the volume's serial number and the file's index on it, read
// from a handle to the file. A file that does not exist yet is its folder's identity and its
// name, as Windows would create it.
class FileIdentity {
public:
    // Empty when the path cannot be opened, nor its folder when the file is not there, or when
    // what opened has no file index (a device, a file system that gives none).
    static std::optional<FileIdentity> Of(const std::wstring& path);

    bool operator==(const FileIdentity& other) const;
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }

private:
    FileIdentity(DWORD volume_serial, ULONGLONG file_index, std::wstring missing_name)
        : volume_serial_(volume_serial), file_index_(file_index), missing_name_(std::move(missing_name)) {}

    DWORD volume_serial_;
    ULONGLONG file_index_;
    std::wstring missing_name_;  // empty for a file that exists
};

// Both paths name the same file. Where the file system cannot tell (a device, a path that does
// not open and has no folder), their full paths are compared as texts without regard to case.
bool NameTheSameFile(const std::wstring& first, const std::wstring& second);

}  // namespace vrp
