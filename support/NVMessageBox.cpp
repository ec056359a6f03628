#include "support/NVMessageBox.h"

#include "support/ResourceLibraryScope.h"
#include "support/MessageFormat.h"
#include "ui/MainWindow.h"
#include "ui/OwnerEnabledState.h"
#include "ResourceIds.h"

#include <utility>

namespace vrp {
namespace {

// Process-wide, touched on the host's UI thread only: one renaming box at a time.
HHOOK g_renaming_hook = nullptr;
std::wstring g_yes_caption = L"Yes";
std::wstring g_no_caption = L"No";
std::wstring g_cancel_caption = L"Cancel";

// 0 for a kind outside the table: every real style carries MB_SETFOREGROUND.
UINT StyleOf(MessageBoxKind kind) noexcept {
    constexpr UINT common = MB_SETFOREGROUND | MB_APPLMODAL;
    switch (kind) {
        case MessageBoxKind::Error: return common | MB_ICONERROR | MB_OK;
        case MessageBoxKind::WarningYesNo: return common | MB_ICONWARNING | MB_YESNO;
        case MessageBoxKind::WarningYesNoCancel: return common | MB_ICONWARNING | MB_YESNOCANCEL;
        case MessageBoxKind::Information: return common | MB_ICONINFORMATION | MB_OK;
        case MessageBoxKind::InformationYesNo: return common | MB_ICONINFORMATION | MB_YESNO;
        case MessageBoxKind::InformationYesNoCancel: return common | MB_ICONINFORMATION | MB_YESNOCANCEL;
    }
    return 0;
}

// What a box says when its text is in no table: enough for the user to report it, and the
// arguments (usually a path) so that nothing the caller meant to say is lost.
std::wstring MissingText(UINT string_id, std::initializer_list<std::wstring_view> arguments) {
    std::wstring text = L"Verrano Publisher message " + std::to_wstring(string_id);
    for (std::wstring_view argument : arguments) text.append(L"\n").append(argument);
    return text;
}

void SetCaption(HWND box, int id, const std::wstring& caption) noexcept {
    if (HWND button = ::GetDlgItem(box, id)) ::SetWindowTextW(button, caption.c_str());
}

// The box is fully built when it is activated; the captions are put on at every activation.
// Only windows of this thread are touched: Wine also reports the activation of other
// processes' windows to a thread's hook, and their message boxes are not ours to re-caption.
// Other hooks of the thread still hear of the activation, and the box is always let through.
LRESULT RenameButtons(int code, WPARAM wparam, LPARAM lparam, bool cancel_too) noexcept {
    if (code != HCBT_ACTIVATE) return ::CallNextHookEx(g_renaming_hook, code, wparam, lparam);
    HWND box = reinterpret_cast<HWND>(wparam);
    if (box && ::GetWindowThreadProcessId(box, nullptr) == ::GetCurrentThreadId()) {
        SetCaption(box, IDYES, g_yes_caption);
        SetCaption(box, IDNO, g_no_caption);
        if (cancel_too) SetCaption(box, IDCANCEL, g_cancel_caption);
    }
    (void)::CallNextHookEx(g_renaming_hook, code, wparam, lparam);
    return 0;
}

LRESULT CALLBACK RenameTwoButtonsHook(int code, WPARAM wparam, LPARAM lparam) noexcept {
    return RenameButtons(code, wparam, lparam, false);
}

LRESULT CALLBACK RenameThreeButtonsHook(int code, WPARAM wparam, LPARAM lparam) noexcept {
    return RenameButtons(code, wparam, lparam, true);
}

// Holds the thread's renaming hook for the life of one box.
class RenamingHookScope {
public:
    explicit RenamingHookScope(HOOKPROC hook) noexcept : previous_(g_renaming_hook) {
        g_renaming_hook = ::SetWindowsHookExW(WH_CBT, hook, nullptr, ::GetCurrentThreadId());
    }
    ~RenamingHookScope() {
        if (g_renaming_hook) ::UnhookWindowsHookEx(g_renaming_hook);
        g_renaming_hook = previous_;
    }
    RenamingHookScope(const RenamingHookScope&) = delete;
    RenamingHookScope& operator=(const RenamingHookScope&) = delete;

private:
    HHOOK previous_;
};

}  // namespace

NVMessageBox::NVMessageBox(MessageBoxKind kind, HWND parent) noexcept : kind_(kind), parent_(parent) {}

void NVMessageBox::SetButtonTexts(std::wstring yes, std::wstring no) {
    g_yes_caption = std::move(yes);
    g_no_caption = std::move(no);
    rename_two_buttons_ = true;
    rename_three_buttons_ = false;
}

void NVMessageBox::SetButtonTexts(std::wstring yes, std::wstring no, std::wstring cancel) {
    g_yes_caption = std::move(yes);
    g_no_caption = std::move(no);
    g_cancel_caption = std::move(cancel);
    rename_three_buttons_ = true;
    rename_two_buttons_ = false;
}

int NVMessageBox::ShowMessageBox(const std::wstring& text) {
    const UINT style = StyleOf(kind_);
    if (style == 0) return kUnknownMessageBoxKind;

    // The caller's parent owns the box, else the host's window of the command that runs, or the
    // dialog of ours that is up over it (the box came from inside that dialog).
    HWND owner = parent_ ? parent_ : ui::ModalWindowOver(ui::ApplicationMainWindow());
    // One that a modal dialog still open has disabled (the box came from inside that dialog)
    // stays disabled until the dialog closes.
    const ui::OwnerEnabledState owner_state(owner);

    ResourceLibraryScope scope;
    const std::wstring title = LoadResourceString(IDS_TITLE);

    int result;
    if (rename_two_buttons_) {
        RenamingHookScope hook(RenameTwoButtonsHook);
        result = ::MessageBoxW(owner, text.c_str(), title.c_str(), style);
    } else if (rename_three_buttons_) {
        RenamingHookScope hook(RenameThreeButtonsHook);
        result = ::MessageBoxW(owner, text.c_str(), title.c_str(), style);
    } else {
        result = ::MessageBoxW(owner, text.c_str(), title.c_str(), style);
    }
    return result;
}

int NVMessageBox::ShowMessageBoxById(UINT string_id, std::initializer_list<std::wstring_view> arguments) {
    const std::wstring format = LoadResourceString(string_id);
    if (format.empty()) return ShowMessageBox(MissingText(string_id, arguments));
    return ShowMessageBox(FormatResourceText(format, arguments));
}

HHOOK MessageBoxRenamingHook() noexcept { return g_renaming_hook; }

}  // namespace vrp
