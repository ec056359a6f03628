#include "sim/ui/WindowCheck.h"

#include "sim/ui/ControlFit.h"
#include "sim/ui/DialogWindows.h"
#include "com/UniqueAny.h"
#include "ui/GdiSelection.h"
#include "ui/WindowFontDc.h"

#include "resources/DialogIds.h"
#include "ShippedLanguages.h"

#include <commdlg.h>
#include <dlgs.h>

#include <algorithm>
#include <cwchar>
#include <iterator>

namespace vrp::sim {
namespace {

DWORD StyleOf(HWND window) { return static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE)); }

std::wstring Quoted(const std::wstring& text) {
    constexpr size_t kLongest = 60;
    std::wstring shown = text.size() > kLongest ? text.substr(0, kLongest) + L"..." : text;
    std::replace(shown.begin(), shown.end(), L'\n', L' ');
    return L"\"" + shown + L"\"";
}

// The system's own texts come in the host's language on a Windows of a shipped language other
// than English. English, and a language the tests make (the pseudo-language: the platform's
// pseudo-locale has no Wine translation, so it runs in en_US, scripts/language-locale), get
// the system's English texts.
bool SystemSpeaksEnglish(const std::wstring& language) {
    if (::_wcsicmp(language.c_str(), L"english") == 0) return true;
    return std::none_of(std::begin(kShippedLanguages), std::end(kShippedLanguages),
                        [&](const wchar_t* shipped) { return ::_wcsicmp(language.c_str(), shipped) == 0; });
}

std::wstring Size(LONG cx, LONG cy) { return std::to_wstring(cx) + L"x" + std::to_wstring(cy); }

std::wstring Describe(HWND control) {
    std::wstring name = L"control " + std::to_wstring(::GetDlgCtrlID(control)) + L" (" + ClassOf(control) + L")";
    const std::wstring text = WindowText(control);
    return text.empty() ? name : name + L" " + Quoted(text);
}

SIZE TextExtent(HWND control, const std::wstring& text) {
    const ui::WindowFontDc dc(control);
    SIZE size{};
    ::GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

// The messages a list box or a combo box answers about its items.
struct ItemMessages {
    UINT count;
    UINT length;
    UINT text;
};
constexpr ItemMessages kListItems{LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT};
constexpr ItemMessages kComboItems{CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT};

// The items that have a text, in the list's order.
std::vector<std::wstring> Items(HWND control, const ItemMessages& messages) {
    std::vector<std::wstring> items;
    const LRESULT count = ::SendMessageW(control, messages.count, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = ::SendMessageW(control, messages.length, i, 0);
        if (length <= 0) continue;
        std::wstring item(static_cast<size_t>(length) + 1, L'\0');
        const LRESULT got = ::SendMessageW(control, messages.text, i, reinterpret_cast<LPARAM>(item.data()));
        if (got <= 0) continue;  // gone meanwhile: an error is -1
        item.resize(static_cast<size_t>(got));
        items.push_back(std::move(item));
    }
    return items;
}

class Looker {
public:
    explicit Looker(const WindowCheckSettings& settings) : settings_(settings) {}

    std::vector<std::wstring> Look(HWND window) {
        system_dialog_ = WindowKind(window) == L"file-dialog";
        LookAtTitleBar(window);
        EnglishSystemText(window, L"the title");
        Walk(window);
        return std::move(faults_);
    }

private:
    void Fault(std::wstring text) { faults_.push_back(std::move(text)); }

    void LookAtTitleBar(HWND window) {
        const DWORD style = StyleOf(window);
        if ((style & WS_CAPTION) != WS_CAPTION) return;
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return;
        const bool tool = ::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW;
        const LOGFONTW& caption = tool ? metrics.lfSmCaptionFont : metrics.lfCaptionFont;
        const std::wstring title = WindowText(window);
        const UniqueHfont font(::CreateFontIndirectW(&caption));
        if (!font) return;
        const std::wstring missing = fit::MissingGlyphsInFont(font.get(), title);
        if (!missing.empty())
            Fault(L"the title " + Quoted(title) + L" draws " + missing + L" as boxes in the caption font (" +
                  caption.lfFaceName + L")");
        if (style & WS_SYSMENU) LookAtCaptionButtons();
    }

    // The close button and its kin are symbols of the Marlett font; without it they are letters.
    void LookAtCaptionButtons() {
        LOGFONTW symbols{};
        symbols.lfHeight = -12;
        symbols.lfCharSet = SYMBOL_CHARSET;
        std::wcscpy(symbols.lfFaceName, L"Marlett");
        const UniqueHfont font(::CreateFontIndirectW(&symbols));
        const UniqueMemoryDc dc(::CreateCompatibleDC(nullptr));
        wchar_t face[LF_FACESIZE] = {};
        if (font && dc) {
            const ui::GdiSelection selected(dc.get(), font.get());
            ::GetTextFaceW(dc.get(), LF_FACESIZE, face);
        }
        if (!fit::SameFace(face, L"Marlett"))
            Fault(std::wstring(L"the title bar's buttons draw letters: their symbol font Marlett is not installed (") +
                  (face[0] ? face : L"none") + L" stands in)");
    }

    void Walk(HWND parent) {
        RECT client{};
        ::GetClientRect(parent, &client);
        for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            if (!(StyleOf(child) & WS_VISIBLE)) continue;  // hidden on purpose, and all within it
            RECT bounds{};
            ::GetWindowRect(child, &bounds);
            ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&bounds), 2);
            if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) continue;  // shows nothing
            if (!IsSizeGrip(child) && (bounds.left < client.left || bounds.top < client.top || bounds.right > client.right ||
                bounds.bottom > client.bottom))
                Fault(Describe(child) + L" lies outside its parent's client area: (" + std::to_wstring(bounds.left) +
                      L"," + std::to_wstring(bounds.top) + L")-(" + std::to_wstring(bounds.right) + L"," +
                      std::to_wstring(bounds.bottom) + L") in " + Size(client.right, client.bottom));
            LookAtTexts(child);
            Walk(child);
        }
    }

    // The frame's corner, drawn over whatever is there. Measured: Wine puts the file dialogs'
    // grip one pixel past the client area's corner, at every size and resolution.
    static bool IsSizeGrip(HWND control) {
        return ::_wcsicmp(ClassOf(control).c_str(), L"ScrollBar") == 0 && (StyleOf(control) & SBS_SIZEGRIP);
    }

    void LookAtTexts(HWND control) {
        const std::wstring cls = ClassOf(control);
        if (::_wcsicmp(cls.c_str(), L"Static") == 0 || ::_wcsicmp(cls.c_str(), L"Button") == 0) LookAtCaption(control);
        else if (::_wcsicmp(cls.c_str(), L"Edit") == 0) LookAtField(control);
        else if (::_wcsicmp(cls.c_str(), L"ListBox") == 0) LookAtList(control);
        else if (::_wcsicmp(cls.c_str(), L"ComboBox") == 0) LookAtComboItems(control);
    }

    void Glyphs(HWND control, const std::wstring& text, const std::wstring& what) {
        const std::wstring missing = fit::MissingGlyphs(control, text);
        if (!missing.empty())
            Fault(what + L" draws " + missing + L" as boxes in its font (" + fit::SelectedFace(control) + L")");
    }

    void LookAtCaption(HWND control) {
        const std::optional<fit::CaptionFit> fit = fit::MeasureCaption(control);
        if (!fit) return;
        EnglishSystemText(control, Describe(control));
        Glyphs(control, fit->text, Describe(control));
        const bool ellipsis = ClassOf(control) == L"Static" && (StyleOf(control) & SS_ELLIPSISMASK);
        // The file dialogs' own labels are the system's texts in the system's layout: what Wine's
        // translations of them need is no fault of ours, nor one a Windows of that language has
        // (measured: Wine's German "Speichern in:" loses its "in:"). Ours are in the message boxes
        // and our own dialogs.
        if (!fit->Fits() && !ellipsis && !system_dialog_)
            Fault(Describe(control) + L" is cut: its text needs " + Size(fit->needed.cx, fit->needed.cy) +
                  L" pixels, the control has " + Size(fit->room.cx, fit->room.cy));
    }

    void LookAtField(HWND control) {
        const std::wstring text = WindowText(control);
        if (text.empty()) return;
        Glyphs(control, text, Describe(control));
        const DWORD style = StyleOf(control);
        if (style & ES_MULTILINE) return;  // it wraps, and scrolls
        RECT format{};
        ::SendMessageW(control, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        const LONG room = format.right - format.left;
        const LONG needed = TextExtent(control, text).cx;
        if (needed <= room) return;
        if (!(style & ES_AUTOHSCROLL)) {
            Fault(Describe(control) + L" is cut: its text needs " + std::to_wstring(needed) +
                  L" pixels, the field has " + std::to_wstring(room));
            return;
        }
        // A read-only field is read, not typed into: what it must show of a long path is its end.
        if (!(style & ES_READONLY)) return;
        const auto first_shown = static_cast<size_t>(::SendMessageW(control, EM_GETFIRSTVISIBLELINE, 0, 0));
        if (first_shown < text.size() && TextExtent(control, text.substr(first_shown)).cx > room)
            Fault(Describe(control) + L" hides the end of its text: it shows " +
                  Quoted(text.substr(first_shown, 12)) + L"... from character " + std::to_wstring(first_shown));
    }

    void LookAtList(HWND control) {
        const DWORD style = StyleOf(control);
        if ((style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) && !(style & LBS_HASSTRINGS)) return;
        RECT client{};
        ::GetClientRect(control, &client);
        LONG room = client.right - client.left;
        if (style & WS_HSCROLL) room = std::max<LONG>(room, ::SendMessageW(control, LB_GETHORIZONTALEXTENT, 0, 0));
        for (const std::wstring& item : Items(control, kListItems)) {
            const std::wstring what = Describe(control) + L" item " + Quoted(item);
            Glyphs(control, item, what);
            if (const LONG needed = TextExtent(control, item).cx; needed > room)
                Fault(what + L" is cut: it needs " + std::to_wstring(needed) + L" pixels, the list has " +
                      std::to_wstring(room));
        }
    }

    void LookAtComboItems(HWND control) {
        const DWORD style = StyleOf(control);
        if ((style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) && !(style & CBS_HASSTRINGS)) return;
        for (const std::wstring& item : Items(control, kComboItems))
            Glyphs(control, item, Describe(control) + L" item " + Quoted(item));
    }

    // The texts the system gives its own boxes and file dialogs, as an English Windows shows them.
    // "OK" is left out: it reads the same in every shipped language; so does "No" in Italian and
    // Spanish.
    void EnglishSystemText(HWND window, const std::wstring& what) {
        if (SystemSpeaksEnglish(settings_.language)) return;
        struct SameWord {
            const wchar_t* language;
            const wchar_t* text;
        };
        static const SameWord kSameInLanguage[] = {{L"italian", L"No"}, {L"spanish", L"No"}};
        static const wchar_t* const kEnglish[] = {
            L"Yes",      L"No",           L"Cancel",     L"Save",          L"Open",  L"Save As",
            L"Save in:", L"Look in:",     L"File name:", L"Save as type:", L"Files of type:",
            L"Abort",    L"Retry",        L"Ignore",     L"Try Again",     L"Continue",
            L"Help",     L"Open as read-only"};
        const std::wstring text = WithoutAccelerators(WindowText(window));
        for (const SameWord& same : kSameInLanguage)
            if (::_wcsicmp(settings_.language.c_str(), same.language) == 0 && text == same.text) return;
        for (const wchar_t* english : kEnglish)
            if (text == english) {
                Fault(what + L" reads in English (" + Quoted(text) + L") in a " + settings_.language + L" host");
                return;
            }
    }

    const WindowCheckSettings& settings_;
    bool system_dialog_ = false;  // a file dialog of the system's
    std::vector<std::wstring> faults_;
};

}  // namespace

std::vector<std::wstring> CheckWindow(HWND window, const WindowCheckSettings& settings) {
    return Looker(settings).Look(window);
}

std::wstring WindowKind(HWND window) {
    if (::GetDlgItem(window, IDC_ABOUT_BUILD_DATE)) return L"about";
    if (::GetDlgItem(window, IDC_REF_FILE_PATH) && ::GetDlgItem(window, IDC_REF_BROWSE)) return L"reference-file";
    if ((::GetDlgItem(window, cmb13) || ::GetDlgItem(window, edt1)) && ::GetDlgItem(window, IDOK)) return L"file-dialog";
    if (::GetDlgItem(window, kMessageBoxText)) return L"message-box";
    return L"dialog";
}

}  // namespace vrp::sim
