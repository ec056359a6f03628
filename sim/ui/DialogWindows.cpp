/*
 * Turns window handles into what a user reads and can press, for the classes that answer dialogs.
 * Reading builds up from raw window text and class name to captions without accelerator marks and
 * check states; pressing picks a button that is shown and enabled, then posts its click. Nothing
 * is kept between calls, so each result reflects the window at that moment.
 */
#include "sim/ui/DialogWindows.h"

#include <cwchar>

namespace vrp::sim {

std::wstring WindowText(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    // One extra character holds the terminating null; the resize then cuts the string to the count
    // really copied, which leaves the null out.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

std::wstring WithoutAccelerators(const std::wstring& text) {
    std::wstring read;
    for (size_t i = 0; i < text.size(); ++i) {
        // Skipping the mark and taking the next character unseen turns "&&" into "&": "Save &&
        // E&xit" gives "Save & Exit". A lone mark at the very end stays.
        if (text[i] == L'&' && i + 1 < text.size()) ++i;
        read += text[i];
    }
    return read;
}

std::wstring Caption(HWND control) {
    const std::wstring class_name = ClassOf(control);
    const LONG style = ::GetWindowLongW(control, GWL_STYLE);
    const bool marks = ::_wcsicmp(class_name.c_str(), L"Button") == 0 ||
                       (::_wcsicmp(class_name.c_str(), L"Static") == 0 && !(style & SS_NOPREFIX));
    return marks ? WithoutAccelerators(WindowText(control)) : WindowText(control);
}

std::wstring ButtonCaption(HWND box, int id) {
    HWND button = ::GetDlgItem(box, id);
    const std::wstring caption = button ? Caption(button) : std::wstring();
    return caption.empty() ? ButtonName(id) : caption;
}

std::wstring CheckableState(HWND control) {
    if (::_wcsicmp(ClassOf(control).c_str(), L"Button") != 0) return {};
    // Button types are values within the mask, not separate flags, so they are compared whole.
    const LONG type = ::GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
    const wchar_t* kind = nullptr;
    switch (type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: kind = L"check"; break;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: kind = L"radio"; break;
    default: return {};
    }
    const LRESULT state = ::SendMessageW(control, BM_GETCHECK, 0, 0);
    const wchar_t* shown = state == BST_CHECKED ? L"on" : state == BST_INDETERMINATE ? L"mixed" : L"off";
    return std::wstring(kind) + L" \"" + Caption(control) + L"\" " + shown;
}

std::wstring ClassOf(HWND window) {
    // Zeroed, so a failed call yields an empty name, which matches no class.
    wchar_t name[256] = {};
    ::GetClassNameW(window, name, 256);
    return name;
}

bool IsOwnTopLevelDialog(HWND window, LONG style) {
    return window && ::GetWindowThreadProcessId(window, nullptr) == ::GetCurrentThreadId() && !(style & WS_CHILD) &&
           ClassOf(window) == L"#32770";
}

bool IsPressable(HWND box, int id) {
    HWND button = ::GetDlgItem(box, id);
    return button && (::GetWindowLongW(button, GWL_STYLE) & WS_VISIBLE) && ::IsWindowEnabled(button);
}

int CautiousButton(HWND box) {
    // An Abort/Retry/Ignore box has none of these ids and falls through to the child walk, which
    // takes the first pressable push button.
    for (int id : {IDCANCEL, IDNO, IDOK})
        if (IsPressable(box, id)) return id;
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const LONG type = ::GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK;
        if (::_wcsicmp(ClassOf(child).c_str(), L"Button") == 0 && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) &&
            IsPressable(box, ::GetDlgCtrlID(child)))
            return ::GetDlgCtrlID(child);
    }
    return IDCANCEL;
}

void PostClick(HWND box, int id) {
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(box, id)));
}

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

}  // namespace vrp::sim
