#pragma once
// The module that string, dialog and bitmap loads by numeric id read from. It starts as the
// module this code is linked into; the language resource library replaces it while a scope
// that needs texts is open.
//
// A language library is mapped as a data file, and such a handle has its low bits set: it is
// good for LoadStringW, FindResourceW, LoadImageW and DialogBoxParamW, but not for the calls
// that want a loaded module (GetModuleFileNameW, GetProcAddress), so none of those is made with
// the current resource module.
#include <windows.h>
#include <string>

namespace vrp::ui {

HINSTANCE CurrentResourceModule() noexcept;
void SetCurrentResourceModule(HINSTANCE module) noexcept;

// The string-table entry of the current resource module; empty when there is none.
std::wstring LoadResourceText(UINT id);
// The same from a given module.
std::wstring LoadModuleText(HMODULE module, UINT id);

}  // namespace vrp::ui
