#include "sim/ui/HostBoxAnswerer.h"

#include "com/UniqueAny.h"
#include "sim/ui/BoxSnapshot.h"
#include "sim/ui/DialogClaim.h"
#include "sim/ui/DialogWindows.h"

#include <cwchar>
#include <string>
#include <vector>

namespace vrp::sim {
namespace {

// How often the thread looks for a box that came up without being activated.
constexpr UINT kSweepMilliseconds = 50;

// The fixed pieces of a format between its %s fields, %% read as a percent sign.
std::vector<std::wstring> FixedPieces(const std::wstring& format) {
    std::vector<std::wstring> pieces(1);
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == L'%' && i + 1 < format.size() && (format[i + 1] == L's' || format[i + 1] == L'%')) {
            if (format[++i] == L's') pieces.emplace_back();
            else pieces.back() += L'%';
        } else {
            pieces.back() += format[i];
        }
    }
    return pieces;
}

// Whether the text is the format with some text in each of its %s fields: the pieces in order,
// the first leading and the last ending it.
bool FillsFormat(const std::wstring& text, const std::vector<std::wstring>& pieces) {
    const std::wstring& first = pieces.front();
    const std::wstring& last = pieces.back();
    if (text.size() < first.size() + last.size() || text.compare(0, first.size(), first) != 0 ||
        text.compare(text.size() - last.size(), last.size(), last) != 0)
        return false;
    size_t at = first.size();
    const size_t end = text.size() - last.size();
    for (size_t i = 1; i + 1 < pieces.size(); ++i) {
        at = text.find(pieces[i], at);
        if (at == std::wstring::npos || at + pieces[i].size() > end) return false;
        at += pieces[i].size();
    }
    return true;
}

bool Matches(const std::wstring& box_text, const std::wstring& known) {
    if (known.empty()) return false;
    if (box_text == known) return true;
    const std::vector<std::wstring> pieces = FixedPieces(known);
    if (pieces.size() > 1) return FillsFormat(box_text, pieces);
    // Another kind of field: the part before it has to lead the text.
    const size_t placeholder = known.find(L'%');
    return placeholder != std::wstring::npos && placeholder > 0 &&
           box_text.compare(0, placeholder, known, 0, placeholder) == 0;
}

bool IsOwnBox(HWND window) { return IsOwnTopLevelDialog(window, ::GetWindowLongW(window, GWL_STYLE)); }

bool IsPushButton(HWND control) {
    const LONG type = ::GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
    return ::_wcsicmp(ClassOf(control).c_str(), L"Button") == 0 && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

// What a user reads on a dialog: the texts of its controls in tab order, a check box or radio
// button with its state; its push buttons are listed with the box's buttons.
std::wstring DialogTexts(HWND dialog) {
    std::wstring texts = L"(dialog)";
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (IsPushButton(child)) continue;
        std::wstring text = CheckableState(child);
        if (text.empty()) text = Caption(child);
        if (!text.empty()) texts += L" [" + text + L"]";
    }
    return texts;
}

// The push buttons the user sees, in tab order, by the captions they show then.
std::wstring ButtonCaptions(HWND box) {
    std::wstring captions;
    for (const BoxButton& button : Snapshot(box).buttons)
        captions += (captions.empty() ? L"" : L" | ") + WithoutAccelerators(button.caption);
    return L"[" + captions + L"]";
}

// Each line after the first indented, blank ones left empty.
std::wstring IndentedLines(const std::wstring& text) {
    std::wstring indented;
    for (size_t i = 0; i < text.size(); ++i) {
        indented += text[i];
        if (text[i] == L'\n' && i + 1 < text.size() && text[i + 1] != L'\n' && text[i + 1] != L'\r')
            indented += L"      ";
    }
    return indented;
}

}  // namespace

HostBoxAnswerer::HostBoxAnswerer(const std::vector<BoxAnswer>& answers, std::optional<int> default_answer,
                                 const std::wstring& language_library, Print print)
    : default_answer_(default_answer),
      print_(std::move(print)),
      watch_(*this, kSweepMilliseconds, TickNesting::Allowed) {
    if (answers.empty()) return;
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

bool HostBoxAnswerer::DialogActivated(HWND box) {
    Answer(box);
    return false;
}

void HostBoxAnswerer::Tick() {
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM self) -> BOOL {
            auto* answerer = reinterpret_cast<HostBoxAnswerer*>(self);
            if (IsOwnBox(window) && ::IsWindowVisible(window) && ::IsWindowEnabled(window) &&
                !answerer->seen_.count(window) && !IsDialogClaimed(window))
                answerer->Answer(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(this));
}

int HostBoxAnswerer::ScenarioButton(HWND box, const std::wstring& text, std::wstring& refused) const {
    for (const auto& known : texts_) {
        if (!Matches(text, known.text)) continue;
        if (IsPressable(box, known.button)) return known.button;
        refused = ButtonName(known.button);
        return 0;
    }
    return 0;
}

int HostBoxAnswerer::ChooseButton(HWND box, const std::wstring& text, std::wstring& refused) const {
    if (const int button = ScenarioButton(box, text, refused)) return button;
    if (!refused.empty()) return CautiousButton(box);
    if (default_answer_ && IsPressable(box, *default_answer_)) return *default_answer_;
    const LRESULT default_id = ::SendMessageW(box, DM_GETDEFID, 0, 0);
    if (HIWORD(default_id) == DC_HASDEFID && IsPressable(box, LOWORD(default_id))) return LOWORD(default_id);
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
    // The captions as the box shows them: the code that opened it may have renamed its buttons.
    // A text of several lines keeps them, indented under the box's line so the report reads on.
    if (print_)
        print_(L"  box \"" + title + L"\": " + IndentedLines(text) + L" " + ButtonCaptions(box) + L" -> " +
               ButtonCaption(box, button));
    // Posted: the box may still be being activated; its own message loop presses the button.
    PostClick(box, button);
}

}  // namespace vrp::sim
