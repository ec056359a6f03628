#pragma once
// The module (DLL or EXE) this code is linked into: its own resources and type library.
#include <windows.h>
#include <string>

namespace vrp {

// Found from the address of our own code, so it is right whatever the file is called and
// whichever program links this code (the add-in DLL, a test program, a stand-in).
HMODULE ThisModule() noexcept;

std::wstring ModulePath(HMODULE module);

}  // namespace vrp
