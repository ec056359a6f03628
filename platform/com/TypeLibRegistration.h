#pragma once
// The type library embedded in a module (resource TYPELIB 1), registered from the module's path
// so that the registry points clients at the file itself.
#include <windows.h>

#include <string>

namespace vrp {

[[nodiscard]] HRESULT RegisterTypeLibraryOf(const std::wstring& module_path) noexcept;

// A library that is not registered is already where unregistration wants it: S_OK.
[[nodiscard]] HRESULT UnregisterTypeLibraryOf(const std::wstring& module_path) noexcept;

}  // namespace vrp
