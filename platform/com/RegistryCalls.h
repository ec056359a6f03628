#pragma once
// The registry calls the registrar makes, each answering its Win32 error code and marked so that
// no caller can drop it. Parents are borrowed handles (a predefined root or an open key);
// opened keys come back owned.
#include "UniqueAny.h"

#include <windows.h>

#include <string>

namespace vrp::reg {

[[nodiscard]] LONG CreateKey(HKEY parent, const std::wstring& name, REGSAM access, UniqueHkey& key) noexcept;
[[nodiscard]] LONG OpenKey(HKEY parent, const std::wstring& name, REGSAM access, UniqueHkey& key) noexcept;
[[nodiscard]] LONG SetStringValue(HKEY key, const std::wstring& name, const std::wstring& text) noexcept;
[[nodiscard]] LONG SetNumberValue(HKEY key, const std::wstring& name, DWORD number) noexcept;
[[nodiscard]] LONG DeleteValue(HKEY key, const std::wstring& name) noexcept;
// The subkey with everything below it.
[[nodiscard]] LONG DeleteTree(HKEY parent, const std::wstring& name) noexcept;
// The subkey alone; it must be empty of subkeys.
[[nodiscard]] LONG DeleteKey(HKEY parent, const std::wstring& name) noexcept;
[[nodiscard]] LONG CountContent(HKEY key, DWORD& subkeys, DWORD& values) noexcept;

inline bool IsNotFound(LONG error) noexcept { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

}  // namespace vrp::reg
