#pragma once
// The About dialog: product version, service pack, build date and copyright years beside the
// logo, from dialog template 258 and icon 280 of the current resource module.
#include "com/UniqueAny.h"

#include <windows.h>

#include <string>

namespace vrp {

class AboutDlg {
public:
    // No parent: owned as every modal window of the add-in is (ui::ModalOwner).
    explicit AboutDlg(HWND parent) noexcept : parent_(parent) {}
    AboutDlg(const AboutDlg&) = delete;
    AboutDlg& operator=(const AboutDlg&) = delete;

    // Runs the dialog modally; the button that closed it, or -1 when the template is missing.
    INT_PTR DoModal() noexcept;

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    void OnInitDialog(HWND dialog);

    HWND parent_;
    UniqueHicon logo_;  // the picture control shows it but does not own it
};

// The About command: the dialog, from the language library, over the modal window that is up,
// else over the application's main window; an error box when the library has no such dialog.
void ShowAboutDialog();

// "Nov 13 2025" (the compiler's __DATE__, a day below 10 padded with a space) as
// "2025/1113 (13-Nov-2025)".
std::wstring FormatBuildDate(const char* date);

// 1 for "Jan" to 12 for "Dec", compared exactly; 0 for anything else.
int GetMonthNumber(const std::string& month);

}  // namespace vrp
