#include "sim/host/HostBoxAnswerer.h"

#include "sim/host/DialogClaim.h"
#include "sim/host/WindowText.h"

#include <cwchar>

namespace vrp::sim {
namespace {

thread_local HostBoxAnswerer* t_answerer = nullptr;

// The id of a message box's text control.
constexpr int kMessageBoxText = 0xFFFF;
// How often the thread looks for a box that came up without being activated.
constexpr UINT kSweepMilliseconds = 50;

bool Matches(const std::wstring& box_text, const std::wstring& known) {
    if (known.empty()) return false;
    if (box_text == known) return true;
    // A string used as a format: the part before its first placeholder has to lead the text.
    const size_t placeholder = known.find(L'%');
    return placeholder != std::wstring::npos && placeholder > 0 &&
           box_text.compare(0, placeholder, known, 0, placeholder) == 0;
}

// A top-level dialog or message box of this thread. Under load Wine also reports other processes'
// activations to a thread hook: only this thread's boxes are ours to answer.
bool IsOwnBox(HWND window) {
    wchar_t class_name[16] = {};
    return ::GetWindowThreadProcessId(window, nullptr) == ::GetCurrentThreadId() &&
           !(::GetWindowLongW(window, GWL_STYLE) & WS_CHILD) && ::GetClassNameW(window, class_name, 16) &&
           std::wstring(class_name) == L"#32770";
}

// A button the user could press: the box has it, shows it and lets it be pressed. Its own style
// says whether it is shown: at activation the box itself may not be visible yet.
bool HasButton(HWND box, int id) {
    HWND button = ::GetDlgItem(box, id);
    return button && (::GetWindowLongW(button, GWL_STYLE) & WS_VISIBLE) && ::IsWindowEnabled(button);
}

int CautiousButton(HWND box) {
    for (int id : {IDCANCEL, IDNO, IDOK})
        if (HasButton(box, id)) return id;
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t class_name[16] = {};
        const LONG type = ::GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK;
        if (::GetClassNameW(child, class_name, 16) && ::_wcsicmp(class_name, L"Button") == 0 &&
            (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) && HasButton(box, ::GetDlgCtrlID(child)))
            return ::GetDlgCtrlID(child);
    }
    return IDCANCEL;  // a dialog without buttons hears this from its Escape key
}

}  // namespace

std::wstring ButtonName(int button) {
    switch (button) {
    case IDOK: return L"OK";
    case IDCANCEL: return L"Cancel";
    case IDABORT: return L"Abort";
    case IDRETRY: return L"Retry";
    case IDIGNORE: return L"Ignore";
    case IDYES: return L"Yes";
    case IDNO: return L"No";
    default: return L"button " + std::to_wstring(button);
    }
}

HostBoxAnswerer::HostBoxAnswerer(const std::vector<HostScenario::Answer>& answers, std::optional<int> default_answer,
                                 const std::wstring& language_library, Print print)
    : default_answer_(default_answer), print_(std::move(print)) {
    if (!answers.empty()) {
        UniqueHmodule library(::LoadLibraryExW(language_library.c_str(), nullptr,
                                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
        for (const auto& answer : answers) {
            const wchar_t* text = nullptr;
            const int length =
                library ? ::LoadStringW(library.get(), answer.string_id, reinterpret_cast<LPWSTR>(&text), 0) : 0;
            if (length > 0 && text) texts_.push_back({std::wstring(text, static_cast<size_t>(length)), answer.button});
            else if (print_) print_(L"  (no string " + std::to_wstring(answer.string_id) + L" to answer by)");
        }
    }
    previous_ = t_answerer;
    t_answerer = this;
    hook_.reset(::SetWindowsHookExW(WH_CBT, Hook, nullptr, ::GetCurrentThreadId()));
    // A thread timer: the modal loop of whichever box is up dispatches it.
    timer_ = ::SetTimer(nullptr, 0, kSweepMilliseconds, Tick);
}

HostBoxAnswerer::~HostBoxAnswerer() {
    if (timer_) ::KillTimer(nullptr, timer_);
    hook_.reset();
    t_answerer = previous_;
}

LRESULT CALLBACK HostBoxAnswerer::Hook(int code, WPARAM wparam, LPARAM lparam) {
    HWND window = reinterpret_cast<HWND>(wparam);
    if (code == HCBT_ACTIVATE && t_answerer && IsOwnBox(window)) t_answerer->Answer(window);
    // A handle may come back for a later box.
    if (code == HCBT_DESTROYWND && t_answerer) t_answerer->seen_.erase(window);
    return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

void CALLBACK HostBoxAnswerer::Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (t_answerer) ::EnumThreadWindows(::GetCurrentThreadId(), AnswerIfWaiting, reinterpret_cast<LPARAM>(t_answerer));
}

// A box that is up, not covered by a box of its own and not yet answered: it never was activated.
BOOL CALLBACK HostBoxAnswerer::AnswerIfWaiting(HWND window, LPARAM self) {
    auto* answerer = reinterpret_cast<HostBoxAnswerer*>(self);
    if (IsOwnBox(window) && ::IsWindowVisible(window) && ::IsWindowEnabled(window) && !answerer->seen_.count(window) &&
        !IsDialogClaimed(window))
        answerer->Answer(window);
    return TRUE;
}

// What a user reads on a dialog: the texts of its controls in tab order, buttons included.
std::wstring HostBoxAnswerer::DialogTexts(HWND dialog) {
    std::wstring texts = L"(dialog)";
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const std::wstring text = WindowText(child);
        if (!text.empty()) texts += L" [" + text + L"]";
    }
    return texts;
}

int HostBoxAnswerer::ScenarioButton(HWND box, const std::wstring& text, std::wstring& refused) const {
    for (const auto& known : texts_) {
        if (!Matches(text, known.text)) continue;
        if (HasButton(box, known.button)) return known.button;
        refused = ButtonName(known.button);
        return 0;
    }
    return 0;
}

int HostBoxAnswerer::ChooseButton(HWND box, const std::wstring& text, std::wstring& refused) const {
    if (const int button = ScenarioButton(box, text, refused)) return button;
    if (!refused.empty()) return CautiousButton(box);
    if (default_answer_ && HasButton(box, *default_answer_)) return *default_answer_;
    const LRESULT default_id = ::SendMessageW(box, DM_GETDEFID, 0, 0);
    if (HIWORD(default_id) == DC_HASDEFID && HasButton(box, LOWORD(default_id))) return LOWORD(default_id);
    return CautiousButton(box);
}

void HostBoxAnswerer::Answer(HWND box) {
    if (!seen_.insert(box).second) return;
    const std::wstring title = WindowText(box);
    HWND text_control = ::GetDlgItem(box, kMessageBoxText);
    const std::wstring text = text_control ? WindowText(text_control) : DialogTexts(box);
    std::wstring refused;
    const int button = ChooseButton(box, text, refused);
    ++answered_;
    if (!refused.empty()) {
        ++refusals_;
        if (print_) print_(L"  box \"" + title + L"\" has no " + refused + L" button: the scenario's answer is refused");
    }
    if (print_) print_(L"  box \"" + title + L"\": " + text + L" -> " + ButtonName(button));
    // Posted: the box may still be being activated; its own message loop presses the button.
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(box, button)));
}

}  // namespace vrp::sim
