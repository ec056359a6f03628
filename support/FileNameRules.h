#pragma once
// What Windows accepts as a file name and as a path that leans on nothing: the rules for names
// and paths that come from outside (a CAM machine name, a registry value, a path the user typed).
#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace vrp {

// The longest path, without its terminating null, that the classic file and shell calls take.
inline constexpr std::size_t kMaxClassicPathLength = MAX_PATH - 1;

// A drive with its root ("C:\") or a share ("\\server\share"): a path that means the same in
// every process, whatever its current drive and folder.
bool IsFullyQualifiedPath(std::wstring_view path);

// A name Windows keeps for a device (NUL, CON, PRN, AUX, CONIN$, CONOUT$, COM0-9, LPT0-9 and
// COM/LPT with a superscript 1-3), in any case, with or without an extension: such a "file"
// is the device, and nothing is ever written.
bool IsReservedDeviceName(std::wstring_view file_name);

// The name holds \ / : * ? " < > | or a control character.
bool HasCharacterNotAllowedInFileName(std::wstring_view file_name);

// The text as a part of a file name: every character a file name may not hold becomes '_', and
// leading and trailing dots and blanks go. Empty when nothing is left.
std::wstring ToFileNameLabel(std::wstring_view text);

// The two texts are one name to the file system: compared ordinal, without regard to case.
bool NamesMatchIgnoringCase(std::wstring_view first, std::wstring_view second) noexcept;

// Both paths read the same once made full (GetFullPathNameW), without regard to case, as the
// file system compares names. False when either cannot be made full. Only a text: whether two
// paths are one file is NameTheSameFile's question (FileIdentity.h).
bool IsSamePath(const std::wstring& first, const std::wstring& second);

}  // namespace vrp
