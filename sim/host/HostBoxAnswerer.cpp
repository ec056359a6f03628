#include "sim/host/HostBoxAnswerer.h"

namespace vrp::sim {
namespace {

thread_local HostBoxAnswerer* t_answerer = nullptr;

// The id of a message box's text control.
constexpr int kMessageBoxText = 0xFFFF;

std::wstring WindowText(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

bool Matches(const std::wstring& box_text, const std::wstring& known) {
    if (known.empty()) return false;
    if (box_text == known) return true;
    // A string used as a format: the part before its first placeholder has to lead the text.
    const size_t placeholder = known.find(L'%');
    return placeholder != std::wstring::npos && placeholder > 0 &&
           box_text.compare(0, placeholder, known, 0, placeholder) == 0;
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
}

HostBoxAnswerer::~HostBoxAnswerer() {
    hook_.reset();
    t_answerer = previous_;
}

LRESULT CALLBACK HostBoxAnswerer::Hook(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HCBT_ACTIVATE && t_answerer) {
        wchar_t class_name[16] = {};
        HWND window = reinterpret_cast<HWND>(wparam);
        // Dialogs and message boxes are of the dialog class. Under load Wine also reports other
        // processes' activations to a thread hook: only this thread's boxes are ours to answer.
        if (::GetWindowThreadProcessId(window, nullptr) == ::GetCurrentThreadId() &&
            ::GetClassNameW(window, class_name, 16) && std::wstring(class_name) == L"#32770")
            t_answerer->Answer(window);
    }
    return ::CallNextHookEx(nullptr, code, wparam, lparam);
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

int HostBoxAnswerer::ChooseButton(HWND box, const std::wstring& text) const {
    for (const auto& known : texts_)
        if (Matches(text, known.text) && ::GetDlgItem(box, known.button)) return known.button;
    if (default_answer_ && ::GetDlgItem(box, *default_answer_)) return *default_answer_;
    const LRESULT default_id = ::SendMessageW(box, DM_GETDEFID, 0, 0);
    if (HIWORD(default_id) == DC_HASDEFID) return LOWORD(default_id);
    return IDCANCEL;
}

void HostBoxAnswerer::Answer(HWND box) {
    if (!seen_.insert(box).second) return;
    const std::wstring title = WindowText(box);
    HWND text_control = ::GetDlgItem(box, kMessageBoxText);
    const std::wstring text = text_control ? WindowText(text_control) : DialogTexts(box);
    const int button = ChooseButton(box, text);
    ++answered_;
    if (print_) print_(L"  box \"" + title + L"\": " + text + L" -> " + ButtonName(button));
    // Posted: the box is still being activated; its own message loop presses the button.
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(box, button)));
}

}  // namespace vrp::sim
