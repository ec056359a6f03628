#include "support/NVMessageBox.h"

#include "com/ResultPolicy.h"
#include "support/ResourceLibraryScope.h"
#include "support/MessageFormat.h"
#include "ui/MainWindow.h"
#include "ui/OwnerEnabledState.h"
#include "ResourceIds.h"

#include <utility>

namespace vrp {
namespace {

// The renaming box on screen, touched on the host's UI thread only. A box shown from inside
// another's message loop puts its own in place and the outer one back when it closes.
struct RenamingBox {
    HHOOK hook = nullptr;
    const NVMessageBox::ButtonCaptions* captions = nullptr;
};
RenamingBox g_renaming;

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
LRESULT CALLBACK RenameButtonsHook(int code, WPARAM wparam, LPARAM lparam) noexcept {
    if (code != HCBT_ACTIVATE) return ::CallNextHookEx(g_renaming.hook, code, wparam, lparam);
    HWND box = reinterpret_cast<HWND>(wparam);
    if (box && g_renaming.captions && ::GetWindowThreadProcessId(box, nullptr) == ::GetCurrentThreadId()) {
        const NVMessageBox::ButtonCaptions& captions = *g_renaming.captions;
        SetCaption(box, IDYES, captions.yes);
        SetCaption(box, IDNO, captions.no);
        if (captions.renaming == NVMessageBox::Renaming::YesNoCancel) SetCaption(box, IDCANCEL, captions.cancel);
    }
    IgnoreResult(::CallNextHookEx(g_renaming.hook, code, wparam, lparam),
                 "the hook's own answer is always \"let it through\"");
    return 0;
}

// Holds the thread's renaming hook, and the captions it puts on, for the life of one box.
class RenamingHookScope {
public:
    explicit RenamingHookScope(const NVMessageBox::ButtonCaptions& captions) noexcept : previous_(g_renaming) {
        g_renaming = {::SetWindowsHookExW(WH_CBT, RenameButtonsHook, nullptr, ::GetCurrentThreadId()), &captions};
    }
    ~RenamingHookScope() {
        if (g_renaming.hook) ::UnhookWindowsHookEx(g_renaming.hook);
        g_renaming = previous_;
    }
    RenamingHookScope(const RenamingHookScope&) = delete;
    RenamingHookScope& operator=(const RenamingHookScope&) = delete;

private:
    RenamingBox previous_;
};

int ShowBox(HWND owner, const std::wstring& text, const std::wstring& title, UINT style,
            const NVMessageBox::ButtonCaptions& captions) {
    if (captions.renaming == NVMessageBox::Renaming::None)
        return ::MessageBoxW(owner, text.c_str(), title.c_str(), style);
    RenamingHookScope hook(captions);
    return ::MessageBoxW(owner, text.c_str(), title.c_str(), style);
}

}  // namespace

NVMessageBox::NVMessageBox(MessageBoxKind kind, HWND parent) noexcept : kind_(kind), parent_(parent) {}

void NVMessageBox::SetButtonTexts(std::wstring yes, std::wstring no) {
    captions_ = {Renaming::YesNo, std::move(yes), std::move(no), {}};
}

void NVMessageBox::SetButtonTexts(std::wstring yes, std::wstring no, std::wstring cancel) {
    captions_ = {Renaming::YesNoCancel, std::move(yes), std::move(no), std::move(cancel)};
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

    return ShowBox(owner, text, title, style, captions_);
}

int NVMessageBox::ShowMessageBoxById(UINT string_id, std::initializer_list<std::wstring_view> arguments) {
    const std::wstring format = LoadResourceString(string_id);
    if (format.empty()) return ShowMessageBox(MissingText(string_id, arguments));
    return ShowMessageBox(FormatResourceText(format, arguments));
}

HHOOK MessageBoxRenamingHook() noexcept { return g_renaming.hook; }

}  // namespace vrp
