/*
 * Looks into a module's resources without running any dialog code of its own: strings are read in
 * place, and dialogs are created modeless.
 */
#include "tests/support/DialogProbe.h"

namespace vrp::test {
namespace {

INT_PTR CALLBACK QuietDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

}  // namespace

std::wstring LibraryText(HMODULE module, UINT id) {
    const wchar_t* text = nullptr;
    // With a buffer size of 0, LoadStringW stores a pointer to the resource text itself. That text
    // need not be null-terminated, so the returned length decides where it ends.
    const int length = ::LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
    return length > 0 && text ? std::wstring(text, static_cast<size_t>(length)) : std::wstring();
}

UniqueDialog OpenQuietDialog(HMODULE module, UINT id) {
    return UniqueDialog(::CreateDialogParamW(module, MAKEINTRESOURCEW(id), nullptr, QuietDialog, 0));
}

std::vector<HWND> ChildWindows(HWND dialog) {
    std::vector<HWND> children;
    ::EnumChildWindows(
        dialog,
        [](HWND child, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    return children;
}

}  // namespace vrp::test
