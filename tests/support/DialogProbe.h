#pragma once
// A language library's texts and dialogs as tests look at them: a string by id, a dialog made
// hidden from its template with a procedure that does nothing, the controls it holds. What the
// windows read as is sim/ui/DialogWindows' (WindowText, ClassOf), shared with the UI robot.
#include <windows.h>

#include "com/UniqueAny.h"

#include <string>
#include <vector>

namespace vrp::test {

inline void DestroyProbedDialog(HWND dialog) noexcept { ::DestroyWindow(dialog); }
using UniqueDialog = UniqueAny<HWND, DestroyProbedDialog, 0>;

// The text with this id in the module's string table; empty when there is none.
std::wstring LibraryText(HMODULE module, UINT id);

// The dialog as the add-in creates it; the templates have no WS_VISIBLE, so nothing shows.
UniqueDialog OpenQuietDialog(HMODULE module, UINT id);

// Every control of the dialog, nested ones included, in the order Windows keeps them.
std::vector<HWND> ChildWindows(HWND dialog);

}  // namespace vrp::test
