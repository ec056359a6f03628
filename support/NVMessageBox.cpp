#include "support/NVMessageBox.h"

#include "com/ResultPolicy.h"
#include "support/AddinContext.h"
#include "support/ResourceLibraryScope.h"
#include "support/MessageFormat.h"
#include "support/DiagnosticLogDetails.h"
#include "ui/MainWindow.h"
#include "ui/WindowFontDc.h"
#include "ResourceIds.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace vrp {

// A renaming box on screen, touched on the host's UI thread only: its hook, the captions it
// puts on and the captions it was last seen with. Each belongs to the call showing the box; the
// context keeps the innermost, and a box shown from inside another's message loop links to the
// outer one, which comes back in force when it closes.
struct ShownMessageBox {
    HHOOK hook = nullptr;
    const NVMessageBox::ButtonCaptions* captions = nullptr;
    HWND box = nullptr;                  // the dialog the box's own call created; null until then
    WNDPROC box_proc = nullptr;          // its own window procedure, which ours wraps
    ShownMessageBox* outer = nullptr;    // the box this one was shown from, while it is up
    bool renamed = false;                // our captions are on
    wchar_t shown[4][64] = {};           // OK, Cancel, Yes, No as drawn (mnemonic marks taken out)
};

namespace {

// The innermost renaming box up, as the context in force has it; null when none is. The hook
// and the box's procedure ask each time: they have no parameter of their own to be handed it.
ShownMessageBox* Shown() noexcept { return CurrentAddinContext().ShownBox(); }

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

// The answer buttons a question can show, in the order of ShownMessageBox::shown.
constexpr int kAnswerButtons[] = {IDOK, IDCANCEL, IDYES, IDNO};

// A caption as the user reads it: "&Yes" is drawn "Yes", "&&" one ampersand.
void CopyDrawnCaption(HWND button, wchar_t (&drawn)[64]) noexcept {
    wchar_t caption[64] = {};
    ::GetWindowTextW(button, caption, 64);
    int length = 0;
    for (const wchar_t* c = caption; *c && length < 63; ++c) {
        if (*c == L'&' && c[1]) ++c;
        else if (*c == L'&') continue;
        drawn[length++] = *c;
    }
    drawn[length] = L'\0';
}

void NoteCaptions(ShownMessageBox& shown, HWND box) noexcept {
    for (int i = 0; i < 4; ++i)
        if (HWND button = ::GetDlgItem(box, kAnswerButtons[i])) CopyDrawnCaption(button, shown.shown[i]);
}

// The captions of ours on the box's buttons, once: whichever of its activation and the end of
// its initialisation comes first.
void PutOnCaptions(ShownMessageBox& shown, HWND box) noexcept {
    if (shown.renamed) return;
    const NVMessageBox::ButtonCaptions& captions = *shown.captions;
    SetCaption(box, IDYES, captions.yes);
    SetCaption(box, IDNO, captions.no);
    if (captions.renaming == NVMessageBox::Renaming::YesNoCancel) SetCaption(box, IDCANCEL, captions.cancel);
    shown.renamed = true;
}

// The box's own window procedure, wrapped for its life: one call more per message of this one
// window, where a window-procedure hook would run for every message of the thread (and under
// Wine doubles what a box costs). A box shown from another's loop is wrapped too: the outer one
// still hears its messages meanwhile.
//
// The buttons widen once the box's own initialisation has placed them. Windows lays a box out
// before it creates it; Wine activates the box from inside its initialisation, after sizing the
// buttons for the standard captions but before placing them, and pumps messages before it first
// shows the box: the end of the initialisation is the one moment after the layout and before
// anybody sees the box, on both.
LRESULT CALLBACK RenamingBoxProc(HWND box, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    WNDPROC original = &::DefDlgProcW;
    ShownMessageBox* const innermost = Shown();
    for (const ShownMessageBox* shown = innermost; shown; shown = shown->outer)
        if (shown->box == box && shown->box_proc) {
            original = shown->box_proc;
            break;
        }
    const LRESULT result = ::CallWindowProcW(original, box, message, wparam, lparam);
    if (message == WM_INITDIALOG && innermost && box == innermost->box) {
        PutOnCaptions(*innermost, box);
        WidenButtonsForCaptions(box);
    }
    return result;
}

void Unwrap(const ShownMessageBox& shown, HWND box) noexcept {
    // Only when nobody wrapped it in turn: their procedure calls ours.
    if (shown.box_proc && ::GetWindowLongPtrW(box, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&RenamingBoxProc))
        ::SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(shown.box_proc));
}

// A CBT hook, which Windows and Wine call for a handful of events of a window's life, never per
// message. The box is the first dialog created on this thread while the hook is held (a dialog
// opened later from the box's loop is not it); Wine also reports other processes' windows to a
// thread's hook, which are not ours to touch. Other hooks of the thread still hear of every
// event, and the box is always let through.
LRESULT CALLBACK RenameButtonsHook(int code, WPARAM wparam, LPARAM lparam) noexcept {
    HWND window = reinterpret_cast<HWND>(wparam);
    ShownMessageBox* const shown = Shown();
    if (!shown || !window) {
        // No box of ours up in the context in force: nothing to rename.
    } else if (code == HCBT_CREATEWND && !shown->box) {
        wchar_t cls[8] = {};
        if (::GetClassNameW(window, cls, 8) && ::lstrcmpW(cls, L"#32770") == 0) {
            shown->box = window;
            shown->box_proc = reinterpret_cast<WNDPROC>(
                ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RenamingBoxProc)));
        }
    } else if (code == HCBT_ACTIVATE && window == shown->box) {
        // What reads the box when it is activated (an accessibility tool, a test's robot) reads
        // the captions the user will, also where that comes before the initialisation's end.
        PutOnCaptions(*shown, window);
    } else if (code == HCBT_DESTROYWND && window == shown->box) {
        NoteCaptions(*shown, window);
        Unwrap(*shown, window);
    }
    IgnoreResult(::CallNextHookEx(shown ? shown->hook : nullptr, code, wparam, lparam),
                 "the hook's own answer is always \"let it through\"");
    return 0;
}

// Holds the thread's renaming hook, and the captions it puts on, for the life of one box; then
// hands back the captions the box was last seen with.
class RenamingHookScope {
public:
    // The box goes into the slot of the context in force and comes out of the same slot, whichever
    // context is in force by then: copies of a context share it, and the scope keeps it alive.
    explicit RenamingHookScope(const NVMessageBox::ButtonCaptions& captions) noexcept
        : slot_(CurrentAddinContext().ShownBoxSlot()) {
        shown_.outer = *slot_;
        shown_.captions = &captions;
        *slot_ = &shown_;
        shown_.hook = ::SetWindowsHookExW(WH_CBT, RenameButtonsHook, nullptr, ::GetCurrentThreadId());
    }
    ~RenamingHookScope() {
        if (shown_.hook) ::UnhookWindowsHookEx(shown_.hook);
        *slot_ = shown_.outer;
    }
    RenamingHookScope(const RenamingHookScope&) = delete;
    RenamingHookScope& operator=(const RenamingHookScope&) = delete;

    // What the button of this id read; empty when the box was never seen.
    std::wstring Caption(int id) const {
        for (int i = 0; i < 4; ++i)
            if (kAnswerButtons[i] == id) return shown_.shown[i];
        return {};
    }

private:
    std::shared_ptr<ShownMessageBox*> slot_;
    ShownMessageBox shown_;
};

bool IsQuestion(MessageBoxKind kind) noexcept {
    return kind != MessageBoxKind::Error && kind != MessageBoxKind::Information;
}

const wchar_t* KindWord(MessageBoxKind kind) noexcept {
    switch (kind) {
        case MessageBoxKind::Error: return L"error";
        case MessageBoxKind::Information: return L"information";
        case MessageBoxKind::WarningYesNo:
        case MessageBoxKind::WarningYesNoCancel: return L"warning question";
        case MessageBoxKind::InformationYesNo:
        case MessageBoxKind::InformationYesNoCancel: return L"question";
    }
    return L"?";
}

// The caption of a standard button, or of a renamed one when the box could not be watched.
std::wstring StandardCaption(int id, const NVMessageBox::ButtonCaptions& captions) {
    const bool renamed = captions.renaming != NVMessageBox::Renaming::None;
    switch (id) {
        case IDYES: return renamed ? captions.yes : L"Yes";
        case IDNO: return renamed ? captions.no : L"No";
        case IDCANCEL: return captions.renaming == NVMessageBox::Renaming::YesNoCancel ? captions.cancel : L"Cancel";
        case IDOK: return L"OK";
    }
    return L"button " + std::to_wstring(id);
}

// The text on one line as the user read it: each line break, or run of them, one space.
std::wstring OnOneLine(const std::wstring& text) {
    std::wstring line;
    line.reserve(text.size());
    bool broken = false;
    for (wchar_t c : text) {
        if (c == L'\r' || c == L'\n') {
            broken = true;
            continue;
        }
        if (broken && !line.empty()) line += L' ';
        broken = false;
        line += c;
    }
    return line;
}

}  // namespace

std::wstring MessageBoxDetail(UINT string_id, MessageBoxKind kind, const std::wstring& text,
                              const std::wstring& answer) {
    std::wstring detail = L"box ";
    if (string_id != 0) detail += std::to_wstring(string_id) + L" ";
    detail.append(L"(").append(KindWord(kind)).append(L"): ").append(OnOneLine(text));
    if (!answer.empty()) detail.append(L" -> ").append(answer);
    return detail;
}

NVMessageBox::NVMessageBox(MessageBoxKind kind, HWND parent) noexcept : kind_(kind), parent_(parent) {}

void NVMessageBox::SetButtonTexts(std::wstring yes, std::wstring no) {
    captions_ = {Renaming::YesNo, std::move(yes), std::move(no), {}};
}

void NVMessageBox::SetButtonTexts(std::wstring yes, std::wstring no, std::wstring cancel) {
    captions_ = {Renaming::YesNoCancel, std::move(yes), std::move(no), std::move(cancel)};
}

int NVMessageBox::ShowMessageBox(const std::wstring& text) { return ShowMessageBox(0, text); }

int NVMessageBox::ShowMessageBox(UINT string_id, const std::wstring& text) {
    const UINT style = StyleOf(kind_);
    if (style == 0) return kUnknownMessageBoxKind;

    const ui::ModalOwner owner(parent_);
    ResourceLibraryScope scope;
    const std::wstring title = LoadResourceString(IDS_TITLE);

    int answer = 0;
    std::wstring caption;
    // Only a box with captions of its own is watched: the system's standard buttons are logged
    // by their English names, since reading the system's own captions would take a hook on
    // every question (and Wine has no MB_GetString).
    if (captions_.renaming != Renaming::None) {
        RenamingHookScope hook(captions_);
        answer = ::MessageBoxW(owner.get(), text.c_str(), title.c_str(), style);
        caption = hook.Caption(answer);
    } else {
        answer = ::MessageBoxW(owner.get(), text.c_str(), title.c_str(), style);
    }
    if (!IsQuestion(kind_)) caption.clear();
    else if (caption.empty()) caption = StandardCaption(answer, captions_);
    LogDetail(MessageBoxDetail(string_id, kind_, text, caption));
    return answer;
}

int NVMessageBox::ShowMessageBoxById(UINT string_id, std::initializer_list<std::wstring_view> arguments) {
    const std::wstring format = LoadResourceString(string_id);
    if (format.empty()) return ShowMessageBox(string_id, MissingText(string_id, arguments));
    return ShowMessageBox(string_id, FormatResourceText(format, arguments));
}

HHOOK MessageBoxRenamingHook() noexcept {
    const ShownMessageBox* shown = Shown();
    return shown ? shown->hook : nullptr;
}

}  // namespace vrp
