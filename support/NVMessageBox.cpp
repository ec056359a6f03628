#include "support/NVMessageBox.h"

#include "com/ResultPolicy.h"
#include "support/ResourceLibraryScope.h"
#include "support/MessageFormat.h"
#include "ui/MainWindow.h"
#include "ui/OwnerEnabledState.h"
#include "ui/WindowFontDc.h"
#include "ResourceIds.h"

#include <algorithm>
#include <utility>

namespace vrp {
namespace {

// The renaming box on screen, touched on the host's UI thread only. A box shown from inside
// another's message loop puts its own in place and the outer one back when it closes.
struct RenamingBox {
    HHOOK hook = nullptr;
    HHOOK layout_hook = nullptr;  // hears the box's initialisation end
    const NVMessageBox::ButtonCaptions* captions = nullptr;
    HWND box = nullptr;          // the box renamed, once it was activated
    HWND initialised = nullptr;  // the dialog whose initialisation returned last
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

RECT RectIn(HWND parent, HWND child) noexcept {
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Width a push button needs for its caption in its own font: the text, as drawn without the
// mnemonic marks, and an average character's room on each side inside the 3D edge. Fixed
// buffers: this runs inside a window hook, where nothing may throw.
int ButtonWidthFor(HWND button) noexcept {
    wchar_t caption[256] = {};
    ::GetWindowTextW(button, caption, 256);
    wchar_t drawn[256] = {};
    int length = 0;
    for (const wchar_t* c = caption; *c; ++c) {
        if (*c == L'&' && c[1]) ++c;
        else if (*c == L'&') continue;
        drawn[length++] = *c;
    }
    const ui::WindowFontDc dc(button);
    if (!dc.get()) return 0;
    SIZE text{};
    TEXTMETRICW metrics{};
    if (!::GetTextExtentPoint32W(dc.get(), drawn, length, &text) || !::GetTextMetricsW(dc.get(), &metrics)) return 0;
    return text.cx + 2 * (::GetSystemMetrics(SM_CXEDGE) + metrics.tmAveCharWidth);
}

// The box sized its buttons for the standard captions, and a caption of ours may be longer (a
// translation above all). The buttons then widen, all to the width of the widest caption as a
// box's buttons share one width, the row keeps its centre and spacing, and the box widens by
// what the row needs beyond the margin the box left beside it.
void WidenButtonsForCaptions(HWND box) noexcept {
    HWND buttons[16] = {};  // a message box has at most four buttons
    int count = 0;
    for (HWND child = ::GetWindow(box, GW_CHILD); child && count < 16; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t cls[16] = {};
        ::GetClassNameW(child, cls, 16);
        // Its own style: the box itself is not shown yet when it is activated.
        if (::lstrcmpiW(cls, L"Button") == 0 && (::GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE))
            buttons[count++] = child;
    }
    if (count == 0) return;
    std::sort(buttons, buttons + count, [box](HWND a, HWND b) { return RectIn(box, a).left < RectIn(box, b).left; });

    const RECT first = RectIn(box, buttons[0]);
    const RECT last = RectIn(box, buttons[count - 1]);
    int width = first.right - first.left;
    for (int i = 0; i < count; ++i) width = std::max(width, ButtonWidthFor(buttons[i]));
    if (width == first.right - first.left) return;

    const int gap = count > 1 ? RectIn(box, buttons[1]).left - first.right : 0;
    const int row = count * width + (count - 1) * gap;
    RECT client{};
    ::GetClientRect(box, &client);
    const int margin = std::max(0, static_cast<int>(std::min(first.left, client.right - last.right)));
    int centre = (first.left + last.right) / 2;
    if (row + 2 * margin > client.right) {
        const int grow = row + 2 * margin - client.right;
        RECT window{};
        ::GetWindowRect(box, &window);
        ::SetWindowPos(box, nullptr, window.left - grow / 2, window.top, window.right - window.left + grow,
                       window.bottom - window.top, SWP_NOZORDER | SWP_NOACTIVATE);
        ::GetClientRect(box, &client);
        centre = client.right / 2;
    }
    const int left_most = static_cast<int>(client.right) - margin - row;
    int left = std::clamp(centre - row / 2, std::min(margin, left_most), std::max(margin, left_most));
    for (int i = 0; i < count; ++i) {
        const RECT r = RectIn(box, buttons[i]);
        ::SetWindowPos(buttons[i], nullptr, left, r.top, width, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
        left += width + gap;
    }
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
        g_renaming.box = box;
        if (g_renaming.initialised == box) WidenButtonsForCaptions(box);
    }
    IgnoreResult(::CallNextHookEx(g_renaming.hook, code, wparam, lparam),
                 "the hook's own answer is always \"let it through\"");
    return 0;
}

// The buttons have their places once the box's initialisation has returned. Wine activates the
// box from inside it, after sizing the buttons for the standard captions but before placing
// them: the widening then waits for the initialisation's end, before the box is first shown. A
// box activated after its initialisation is widened at once.
LRESULT CALLBACK WidenAfterLayoutHook(int code, WPARAM wparam, LPARAM lparam) noexcept {
    const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lparam);
    if (code == HC_ACTION && message && message->message == WM_INITDIALOG) {
        g_renaming.initialised = message->hwnd;
        if (message->hwnd == g_renaming.box) WidenButtonsForCaptions(message->hwnd);
    }
    return ::CallNextHookEx(g_renaming.layout_hook, code, wparam, lparam);
}

// Holds the thread's renaming hook, and the captions it puts on, for the life of one box.
class RenamingHookScope {
public:
    explicit RenamingHookScope(const NVMessageBox::ButtonCaptions& captions) noexcept : previous_(g_renaming) {
        const DWORD thread = ::GetCurrentThreadId();
        g_renaming = {::SetWindowsHookExW(WH_CBT, RenameButtonsHook, nullptr, thread),
                      ::SetWindowsHookExW(WH_CALLWNDPROCRET, WidenAfterLayoutHook, nullptr, thread), &captions};
    }
    ~RenamingHookScope() {
        if (g_renaming.hook) ::UnhookWindowsHookEx(g_renaming.hook);
        if (g_renaming.layout_hook) ::UnhookWindowsHookEx(g_renaming.layout_hook);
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
