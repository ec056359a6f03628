// The look at a window against windows made for each fault it must see, and for the controls
// that look alike and are sound (a field that scrolls, a label that ends in an ellipsis, a
// hidden control). Geometry and texts are the same without a display, so this runs on the null
// driver with the other tests; what only a display shows is the visual tests' (look-at-windows).
#include "sim/ui/WindowCheck.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vrp::sim {
namespace {

using testing::AllOf;
using testing::Contains;
using testing::HasSubstr;
using testing::Not;

// A top-level dialog-class window with a caption and a client area of 300 x 200 pixels, and
// controls put into it at pixel positions, all in the GUI font.
class TestWindow {
public:
    explicit TestWindow(const wchar_t* title = L"Look test") {
        RECT frame{0, 0, 300, 200};
        ::AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
        window_ = ::CreateWindowExW(0, L"#32770", title, kStyle, 0, 0, frame.right - frame.left,
                                    frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
    }
    ~TestWindow() { ::DestroyWindow(window_); }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND Add(const wchar_t* window_class, const wchar_t* text, DWORD style, RECT at, int id = 100) {
        HWND control = ::CreateWindowExW(0, window_class, text, style | WS_CHILD, at.left, at.top, at.right - at.left,
                                         at.bottom - at.top, window_, reinterpret_cast<HMENU>(INT_PTR{id}), nullptr,
                                         nullptr);
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        return control;
    }
    std::vector<std::wstring> Faults(const std::wstring& language = L"english") const {
        return CheckWindow(window_, {language});
    }
    HWND get() const noexcept { return window_; }

private:
    // No system menu: the title bar's buttons are not what these windows are about.
    static constexpr DWORD kStyle = WS_POPUP | WS_CAPTION;
    HWND window_;
};

constexpr wchar_t kLongText[] = L"C:\\Jobs\\Customer orders\\2027\\Bracket-Mill3Axis.txvrpkg";

TEST(WindowCheck, SeesAShownControlOutsideItsParentsClientArea) {
    struct Case {
        const char* name;
        DWORD style;
        RECT at;
        bool fault;
    };
    const Case cases[] = {
        {"inside", WS_VISIBLE, {10, 10, 110, 30}, false},
        {"to the very edges", WS_VISIBLE, {0, 0, 300, 200}, false},
        {"past the right edge", WS_VISIBLE, {250, 10, 350, 30}, true},
        {"below the bottom", WS_VISIBLE, {10, 190, 110, 210}, true},
        {"hidden on purpose", 0, {250, 10, 350, 30}, false},
        {"without a size", WS_VISIBLE, {400, 10, 400, 30}, false},
    };
    for (const Case& c : cases) {
        TestWindow window;
        window.Add(L"Button", L"OK", BS_PUSHBUTTON | c.style, c.at);
        const auto faults = window.Faults();
        if (c.fault) EXPECT_THAT(faults, Contains(HasSubstr(L"lies outside its parent's client area"))) << c.name;
        else EXPECT_THAT(faults, Not(Contains(HasSubstr(L"outside")))) << c.name;
    }
}

// The frame's size grip is the corner itself; Wine puts it a pixel past the client area.
TEST(WindowCheck, LetsTheSizeGripSitOnTheCorner) {
    TestWindow window;
    window.Add(L"ScrollBar", L"", WS_VISIBLE | SBS_SIZEGRIP, {285, 185, 301, 201});
    EXPECT_THAT(window.Faults(), Not(Contains(HasSubstr(L"outside"))));
    TestWindow bar;
    bar.Add(L"ScrollBar", L"", WS_VISIBLE | SBS_VERT, {285, 185, 301, 201});
    EXPECT_THAT(bar.Faults(), Contains(HasSubstr(L"outside")));
}

// The controls of the frame and of a child dialog within it, as the system's file dialogs have.
TEST(WindowCheck, LooksIntoChildDialogsToo) {
    TestWindow window;
    HWND inner = window.Add(L"#32770", L"", WS_VISIBLE, {0, 0, 300, 200});
    HWND save = ::CreateWindowExW(0, L"Button", L"Save", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 280, 170, 60, 20,
                                  inner, reinterpret_cast<HMENU>(INT_PTR{IDOK}), nullptr, nullptr);
    ASSERT_TRUE(save);
    EXPECT_THAT(window.Faults(), Contains(AllOf(HasSubstr(L"control 1 (Button) \"Save\""), HasSubstr(L"outside"))));
}

TEST(WindowCheck, SeesATextThatDoesNotFitUnlessTheControlIsMadeForIt) {
    struct Case {
        const char* name;
        const wchar_t* window_class;
        DWORD style;
        bool fault;
    };
    const Case cases[] = {
        {"label", L"Static", SS_LEFTNOWORDWRAP, true},
        {"label ending in an ellipsis", L"Static", SS_LEFTNOWORDWRAP | SS_ENDELLIPSIS, false},
        {"label shortening a path", L"Static", SS_LEFTNOWORDWRAP | SS_PATHELLIPSIS, false},
        {"push button", L"Button", BS_PUSHBUTTON, true},
        {"check box", L"Button", BS_AUTOCHECKBOX, true},
        {"field that cannot scroll", L"Edit", WS_BORDER, true},
        {"field that scrolls", L"Edit", WS_BORDER | ES_AUTOHSCROLL, false},
    };
    for (const Case& c : cases) {
        TestWindow window;
        window.Add(c.window_class, kLongText, WS_VISIBLE | c.style, {10, 10, 110, 32});
        const auto faults = window.Faults();
        if (c.fault) EXPECT_THAT(faults, Contains(HasSubstr(L"is cut"))) << c.name;
        else EXPECT_THAT(faults, Not(Contains(HasSubstr(L"is cut")))) << c.name;
    }
    TestWindow roomy;
    roomy.Add(L"Static", L"Bracket-Mill3Axis.txvrpkg", WS_VISIBLE | SS_LEFTNOWORDWRAP, {10, 10, 290, 32});
    EXPECT_THAT(roomy.Faults(), Not(Contains(HasSubstr(L"is cut"))));
}

// A read-only field holding a path is read, not typed into: it must show the file name.
TEST(WindowCheck, SeesAReadOnlyFieldThatHidesTheEndOfItsText) {
    TestWindow window;
    HWND field = window.Add(L"Edit", kLongText, WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, {10, 10, 160, 32});
    EXPECT_THAT(window.Faults(), Contains(HasSubstr(L"hides the end of its text")));

    const auto end = static_cast<WPARAM>(std::wstring(kLongText).size());
    ::SendMessageW(field, EM_SETSEL, end, end);
    ::SendMessageW(field, EM_SCROLLCARET, 0, 0);
    EXPECT_THAT(window.Faults(), Not(Contains(HasSubstr(L"hides the end"))));
}

TEST(WindowCheck, SeesAListItemWiderThanItsList) {
    TestWindow window;
    HWND list = window.Add(L"ListBox", L"", WS_VISIBLE | WS_BORDER, {10, 10, 110, 110});
    ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Short.txt"));
    ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kLongText));
    EXPECT_THAT(window.Faults(), Contains(AllOf(HasSubstr(L"item \"C:\\Jobs"), HasSubstr(L"is cut"))));
    EXPECT_THAT(window.Faults(), Not(Contains(HasSubstr(L"Short.txt"))));

    TestWindow scrolling;
    HWND wide = scrolling.Add(L"ListBox", L"", WS_VISIBLE | WS_BORDER | WS_HSCROLL, {10, 10, 110, 110});
    ::SendMessageW(wide, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kLongText));
    ::SendMessageW(wide, LB_SETHORIZONTALEXTENT, 1000, 0);
    EXPECT_THAT(scrolling.Faults(), Not(Contains(HasSubstr(L"is cut"))));
}

// U+0378 is no character at all, so no font has a glyph for it: it is drawn as the box.
TEST(WindowCheck, SeesACharacterDrawnAsTheMissingGlyphBox) {
    TestWindow window(L"Title \u0378");
    window.Add(L"Static", L"Label \u0378", WS_VISIBLE | SS_LEFT, {10, 10, 200, 30});
    window.Add(L"Static", L"Label", WS_VISIBLE | SS_LEFT, {10, 40, 200, 60}, 101);
    HWND combo = window.Add(L"ComboBox", L"", WS_VISIBLE | CBS_DROPDOWNLIST, {10, 70, 200, 170}, 102);
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Plain"));
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Choice \u0378"));
    const auto faults = window.Faults();
    EXPECT_THAT(faults, Contains(AllOf(HasSubstr(L"the title"), HasSubstr(L"as boxes in the caption font"))));
    EXPECT_THAT(faults, Contains(AllOf(HasSubstr(L"control 100"), HasSubstr(L"\u0378 as boxes in its font"))));
    EXPECT_THAT(faults, Not(Contains(HasSubstr(L"control 101"))));
    EXPECT_THAT(faults, Contains(AllOf(HasSubstr(L"control 102"), HasSubstr(L"item \"Choice \u0378\""),
                                       HasSubstr(L"as boxes in its font"))));
    EXPECT_THAT(faults, Not(Contains(HasSubstr(L"\"Plain\""))));
}

TEST(WindowCheck, SeesSystemTextsInEnglishInAHostOfAnotherLanguage) {
    struct Case {
        const wchar_t* caption;
        const wchar_t* language;
        bool fault;
    };
    const Case cases[] = {
        {L"&Yes", L"german", true},   {L"Cancel", L"japanese", true}, {L"File &name:", L"french", true},
        {L"&No", L"german", true},    {L"&Yes", L"english", false},   {L"OK", L"german", false},
        {L"&Ja", L"german", false},   {L"&No", L"spanish", false},    {L"&No", L"italian", false},
        // The pseudo-language runs on an English system: its boxes' buttons are English.
        {L"&Yes", L"pseudo", false},  {L"Cancel", L"pseudo", false},
    };
    for (const Case& c : cases) {
        TestWindow window;
        window.Add(L"Button", c.caption, WS_VISIBLE | BS_PUSHBUTTON, {10, 10, 110, 34});
        const auto faults = window.Faults(c.language);
        if (c.fault) EXPECT_THAT(faults, Contains(HasSubstr(L"reads in English"))) << testing::PrintToString(std::wstring(c.caption));
        else EXPECT_THAT(faults, Not(Contains(HasSubstr(L"English")))) << testing::PrintToString(std::wstring(c.caption));
    }
    TestWindow save_as(L"Save As");
    EXPECT_THAT(save_as.Faults(L"italian"), Contains(HasSubstr(L"the title reads in English")));
}

}  // namespace
}  // namespace vrp::sim
