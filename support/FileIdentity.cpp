#include "support/FileIdentity.h"

#include "com/UniqueAny.h"
#include "support/FileNameRules.h"

#include <string_view>

namespace vrp {
namespace {

// No access asked for, so neither a file opened without sharing nor missing rights stop it,
// and backup semantics, without which a folder does not open.
UniqueFileHandle OpenForIdentity(const std::wstring& path) {
    return UniqueFileHandle(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// The last part of the path as Windows names a file it creates from it: without trailing dots
// and blanks, except through \\?\, which hands the name to the file system as it is.
std::wstring NameToCreate(std::wstring_view name, bool verbatim) {
    if (!verbatim)
        while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.remove_suffix(1);
    return std::wstring(name);
}

// The file's index on its volume; 0 when it has none: a device, or a file system that gives no
// index (some network servers answer 0 for every file, which would make every file the same).
ULONGLONG FileIndexOf(HANDLE file, DWORD& volume_serial) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file, &info)) return 0;
    volume_serial = info.dwVolumeSerialNumber;
    return (ULONGLONG(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

}  // namespace

std::optional<FileIdentity> FileIdentity::Of(const std::wstring& path) {
    DWORD volume_serial = 0;
    if (UniqueFileHandle file = OpenForIdentity(path)) {
        const ULONGLONG index = FileIndexOf(file.get(), volume_serial);
        if (index == 0) return std::nullopt;
        return FileIdentity(volume_serial, index, {});
    }
    if (::GetLastError() != ERROR_FILE_NOT_FOUND) return std::nullopt;

    const bool verbatim = path.rfind(L"\\\\?\\", 0) == 0;
    const size_t split = verbatim ? path.find_last_of(L'\\') : path.find_last_of(L"\\/");
    if (split == std::wstring::npos) return std::nullopt;
    const std::wstring name = NameToCreate(std::wstring_view(path).substr(split + 1), verbatim);
    if (name.empty()) return std::nullopt;
    // The folder with its separator: "C:" alone would be the current folder of drive C.
    UniqueFileHandle folder = OpenForIdentity(path.substr(0, split + 1));
    const ULONGLONG index = folder ? FileIndexOf(folder.get(), volume_serial) : 0;
    if (index == 0) return std::nullopt;
    return FileIdentity(volume_serial, index, name);
}

bool FileIdentity::operator==(const FileIdentity& other) const {
    if (volume_serial_ != other.volume_serial_ || file_index_ != other.file_index_) return false;
    if (missing_name_.empty() || other.missing_name_.empty()) return missing_name_.empty() && other.missing_name_.empty();
    return NamesMatchIgnoringCase(missing_name_, other.missing_name_);
}

bool NameTheSameFile(const std::wstring& first, const std::wstring& second) {
    const std::optional<FileIdentity> a = FileIdentity::Of(first);
    const std::optional<FileIdentity> b = FileIdentity::Of(second);
    if (a && b) return *a == *b;
    return IsSamePath(first, second);
}

}  // namespace vrp
