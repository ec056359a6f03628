#pragma once
// The module (DLL or EXE) this code is linked into: its own resources and type library.
#include <windows.h>
#include <string>

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace vrp {

inline HMODULE ThisModule() noexcept { return reinterpret_cast<HMODULE>(&__ImageBase); }

std::wstring ModulePath(HMODULE module);

}  // namespace vrp
