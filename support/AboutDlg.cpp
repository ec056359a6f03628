/*
 * Runs the modal About dialog and builds the texts it shows. ShowAboutDialog puts the language
 * library in force and calls DoModal, which hands the object to DialogProc through the creation
 * parameter; WM_INITDIALOG then fills the logo and texts once. The build date is the day this
 * source was compiled, reshaped by FormatBuildDate.
 */
#include "support/AboutDlg.h"

#include "com/ResultPolicy.h"
#include "support/CamRelease.h"
#include "support/NVMessageBox.h"
#include "support/ResourceLibraryScope.h"
#include "com/Strings.h"
#include "ui/MainWindow.h"
#include "ui/ResourceModule.h"
#include "ResourceIds.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iterator>

namespace vrp {
namespace {

constexpr int kLogoWidth = 109;
constexpr int kLogoHeight = 66;

}  // namespace

INT_PTR AboutDlg::DoModal() noexcept {
    const ui::ModalOwner owner(parent_);
    return ::DialogBoxParamW(ui::CurrentResourceModule(), MAKEINTRESOURCEW(IDD_ABOUT), owner.get(),
                             &AboutDlg::DialogProc, reinterpret_cast<LPARAM>(this));
}

// The function-level catch keeps an exception from reaching the noexcept boundary, where it would
// end the process.
INT_PTR CALLBACK AboutDlg::DialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) noexcept try {
    switch (message) {
        case WM_INITDIALOG:
            // Only WM_INITDIALOG carries the object in lparam; no later message needs it, so the
            // pointer is not stored with the window.
            reinterpret_cast<AboutDlg*>(lparam)->OnInitDialog(dialog);
            return TRUE;  // the default focus stands
        case WM_COMMAND:
            // IDCANCEL also arrives for Esc, even without such a button.
            if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
                ::EndDialog(dialog, LOWORD(wparam));
                return TRUE;
            }
            break;
    }
    return FALSE;
} catch (...) {
    // Out of memory while filling the texts: the dialog shows what it got that far.
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

void AboutDlg::OnInitDialog(HWND dialog) {
    // Loaded without LR_SHARED, so the icon is ours to destroy; as a member it outlives the modal
    // loop that draws it.
    logo_.reset(static_cast<HICON>(::LoadImageW(ui::CurrentResourceModule(), MAKEINTRESOURCEW(IDI_ABOUT_LOGO),
                                                IMAGE_ICON, kLogoWidth, kLogoHeight, LR_DEFAULTCOLOR)));
    if (logo_) ::SendDlgItemMessageW(dialog, IDC_ABOUT_LOGO, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(logo_.get()));

    ::SetDlgItemTextW(dialog, IDC_ABOUT_VERSION, NewestCamReleaseText().c_str());
    ::SetDlgItemTextW(dialog, IDC_ABOUT_SERVICE_PACK, L"SP0");
    ::SetDlgItemTextW(dialog, IDC_ABOUT_BUILD_DATE, FormatBuildDate(__DATE__).c_str());
    ::SetDlgItemTextW(dialog, IDC_ABOUT_YEARS, SupportedCamReleasesText().c_str());
}

void ShowAboutDialog() {
    // Must open before DoModal, which looks up the current resource module when it is called.
    ResourceLibraryScope scope;
    AboutDlg dialog(nullptr);
    // The template lives only in the language library: without a usable one the command would
    // otherwise do nothing at all.
    if (dialog.DoModal() == -1) {
        NVMessageBox box(MessageBoxKind::Error);
        IgnoreResult(box.ShowMessageBoxById(IDS_ERR_BROKEN_INSTALL), "a box with one button");
    }
}

std::wstring FormatBuildDate(const char* date) {
    if (!date) date = "";
    char month_field[4] = {};
    int day = 0;
    int year = 0;
    // %3s plus the terminator fills month_field exactly; %2d skips the padding space of a
    // one-digit day.
    IgnoreResult(std::sscanf(date, "%3s %2d %4d", month_field, &day, &year), "fields it cannot read stay 0");
    const std::string month(date, strnlen(date, 3));

    wchar_t text[64];
    // "Jan  5 2026" gives "2026/0105 (05-Jan-2026)"; a null or empty date gives "0000/0000
    // (00--0000)".
    std::swprintf(text, std::size(text), L"%04d/%02d%02d (%02d-%ls-%04d)", year, GetMonthNumber(month), day, day,
                  FromUtf8(month).c_str(), year);
    return text;
}

int GetMonthNumber(const std::string& month) {
    static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (size_t i = 0; i < kMonths.size(); ++i)
        if (month == kMonths[i]) return static_cast<int>(i) + 1;
    return 0;
}

}  // namespace vrp
