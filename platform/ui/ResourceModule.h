#pragma once
// The module that string, dialog and bitmap loads by numeric id read from. It starts as the
// module this code is linked into; the language resource library replaces it while a scope
// that needs texts is open.
#include <windows.h>
#include <string>

namespace vrp::ui {

HINSTANCE CurrentResourceModule() noexcept;
void SetCurrentResourceModule(HINSTANCE module) noexcept;

// The string-table entry of the current resource module; empty when there is none.
std::wstring LoadResourceText(UINT id);

}  // namespace vrp::ui
