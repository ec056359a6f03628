#include "publish/NVVerranoAdditionalRefFileDlg.h"

#include "publish/NVFileDialog.h"
#include "com/ResultPolicy.h"
#include "support/FileTime.h"
#include "support/Help.h"
#include "support/NVFileAndFolderUtilities.h"
#include "support/NVMessageBox.h"
#include "support/ResourceLibraryScope.h"
#include "ui/MainWindow.h"
#include "ui/ResourceModule.h"
#include "ResourceIds.h"

#include <commdlg.h>

#include <vector>

namespace vrp {
namespace {

constexpr DWORD kBrowseFlags = OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;  // 0x1008

std::wstring ControlText(HWND dialog, int id) {
    HWND control = ::GetDlgItem(dialog, id);
    if (!control) return {};
    const int length = ::GetWindowTextLengthW(control);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(control, text.data(), length + 1)));
    return text;
}

// The standard file dialog in its save-as form (the form the browse has always used), asking
// for an existing file of any kind, owned by the reference-file dialog it is browsing for.
bool BrowseForReferenceFile(HWND owner, std::wstring& chosen) {
    NVFileDialog dialog(/*open_file_dialog=*/false, L"", L"", kBrowseFlags, L"", owner);
    dialog.SetTitle(LoadResourceString(IDS_REF_BROWSE_TITLE));
    if (dialog.DoModal() != IDOK) return false;
    chosen = dialog.GetPathName();
    return true;
}

}  // namespace

INT_PTR NVVerranoAdditionalRefFileDlg::DoModal() noexcept {
    // No parent of its own: owned as every modal window of the add-in is.
    const ui::ModalOwner owner;
    return ::DialogBoxParamW(ui::CurrentResourceModule(), MAKEINTRESOURCEW(IDD_REFERENCE_FILE), owner.get(),
                             &NVVerranoAdditionalRefFileDlg::DialogProc, reinterpret_cast<LPARAM>(this));
}

std::wstring NVVerranoAdditionalRefFileDlg::FileTimeText(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA attributes = {};
    if (path.empty() || !::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes)) return L"-";
    std::wstring text = FormatFileTime(attributes.ftLastWriteTime);
    return text.empty() ? L"-" : text;
}

INT_PTR CALLBACK NVVerranoAdditionalRefFileDlg::DialogProc(HWND dialog, UINT message, WPARAM wparam,
                                                           LPARAM lparam) noexcept try {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<NVVerranoAdditionalRefFileDlg*>(lparam);
        ::SetWindowLongPtrW(dialog, DWLP_USER, lparam);
        self->dialog_ = dialog;
        self->OnInitDialog();
        return TRUE;  // the system places the focus
    }
    auto* self = reinterpret_cast<NVVerranoAdditionalRefFileDlg*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    if (self && message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED) return self->OnCommand(LOWORD(wparam));
    return FALSE;
} catch (...) {
    // Out of memory: the dialog stays as it is; the user can try again or cancel.
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

void NVVerranoAdditionalRefFileDlg::OnInitDialog() {
    fields_.FileTime = FileTimeText(fields_.FilePath);
    SelectOption(fields_.Option != 0 ? 1 : 0);
    FieldsToControls();
}

bool NVVerranoAdditionalRefFileDlg::OnCommand(int id) {
    switch (id) {
        case IDC_REF_OPTION_0: SelectOption(0); return true;
        case IDC_REF_OPTION_1: SelectOption(1); return true;
        case IDC_REF_BROWSE: Browse(); return true;
        case IDC_REF_ACCEPT:
        case IDOK: Accept(); return true;
        case IDC_REF_HELP: {
            VARIANT_BOOL handled = VARIANT_FALSE;
            IgnoreResult(OpenHelp(&handled), "always S_OK; a missing help file shows nothing");
            return true;
        }
        case IDCANCEL: ::EndDialog(dialog_, IDCANCEL); return true;
    }
    return false;
}

void NVVerranoAdditionalRefFileDlg::SelectOption(long option) {
    ::CheckDlgButton(dialog_, IDC_REF_OPTION_0, option == 0 ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(dialog_, IDC_REF_OPTION_1, option == 0 ? BST_UNCHECKED : BST_CHECKED);
    fields_.Option = option;
}

void NVVerranoAdditionalRefFileDlg::Browse() {
    std::wstring chosen;
    if (BrowseForReferenceFile(dialog_, chosen)) {
        fields_.FilePath = chosen;
        if (!fields_.FilePath.empty()) fields_.FileTime = FileTimeText(fields_.FilePath);
    }
    // Confirmed or not, the controls show the stored fields again: what was typed since is gone.
    FieldsToControls();
}

void NVVerranoAdditionalRefFileDlg::Accept() {
    // The stored path is tested: the one the dialog opened with or the one last browsed to.
    if (!FileExists(fields_.FilePath)) {
        IgnoreResult(NVMessageBox(MessageBoxKind::Information).ShowMessageBoxById(IDS_REF_FILE_MISSING),
                     "a box with one button");
        return;
    }
    ControlsToFields();
    ::EndDialog(dialog_, IDOK);
}

void NVVerranoAdditionalRefFileDlg::FieldsToControls() {
    ::SetDlgItemTextW(dialog_, IDC_REF_FILE_PATH, fields_.FilePath.c_str());
    ShowEndOfPath();
    ::SetDlgItemTextW(dialog_, IDC_REF_TEXT, fields_.Text.c_str());
    ::SetDlgItemTextW(dialog_, IDC_REF_FILE_TIME, fields_.FileTime.c_str());
}

// A long path shows its file name, not the start of its folders: the caret goes to the end and
// the field scrolls there. Home, the arrows and a selection still reach the rest.
void NVVerranoAdditionalRefFileDlg::ShowEndOfPath() {
    HWND field = ::GetDlgItem(dialog_, IDC_REF_FILE_PATH);
    if (!field) return;
    const int end = ::GetWindowTextLengthW(field);
    ::SendMessageW(field, EM_SETSEL, end, end);
    ::SendMessageW(field, EM_SCROLLCARET, 0, 0);
}

void NVVerranoAdditionalRefFileDlg::ControlsToFields() {
    // The path stays the stored one, which the accept test has just found: the field shows it
    // read-only, and a text put into it some other way is not a file anybody tested.
    fields_.Text = ControlText(dialog_, IDC_REF_TEXT);
    fields_.FileTime = ControlText(dialog_, IDC_REF_FILE_TIME);
}

}  // namespace vrp
