// The fit check of every language library the build ships, and of the pseudo-language: both dialogs created from the
// library as the add-in creates them (hidden here), every caption measured in the font its
// control got against the room the control gives it; the box buttons the add-in renames
// measured in the box the add-in shows; the dialogs' fonts installed and holding every glyph;
// no mnemonic twice in one dialog or box; the path fields of the English texts in every language.
// FitTable prints the measurements, language by language.
#include "sim/ui/ControlFit.h"
#include "FitFixtures.h"
#include "ShippedLanguages.h"

#include "com/Strings.h"
#include "com/UniqueAny.h"
#include "support/AboutDlg.h"
#include "support/MessageFormat.h"
#include "support/NVMessageBox.h"
#include "tests/support/DialogProbe.h"
#include "tests/support/ReplacedContext.h"
#include "tests/support/UiRobot.h"
#include "ResourceIds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace vrp::fit {
namespace {

using test::ChildWindows;
using test::LibraryText;
using test::OpenQuietDialog;
using test::UiRobot;
using test::UniqueDialog;
using testing::ElementsAre;
using testing::IsEmpty;

struct DialogUnderTest {
    const char* name;
    UINT id;
};
const DialogUnderTest kDialogs[] = {{"About", IDD_ABOUT}, {"Reference file", IDD_REFERENCE_FILE}};

// The boxes whose buttons the add-in gives captions of its own, and with which texts: the
// question after a publish (with a viewer installed, and without), and the one while the CAM
// application does not answer.
struct RenamedButton {
    int button;
    UINT text;
};
struct RenamedBox {
    const char* name;
    MessageBoxKind kind;
    UINT message;
    std::vector<RenamedButton> buttons;
};
const RenamedBox kRenamedBoxes[] = {
    {"Viewer question",
     MessageBoxKind::InformationYesNoCancel,
     IDS_ASK_OPEN_RESULT,
     {{IDYES, IDS_BTN_OPEN_IN_VIEWER}, {IDNO, IDS_BTN_SHOW_IN_FOLDER}, {IDCANCEL, IDS_BTN_CLOSE}}},
    {"Folder question",
     MessageBoxKind::InformationYesNo,
     IDS_ASK_OPEN_RESULT,
     {{IDYES, IDS_BTN_SHOW_IN_FOLDER}, {IDNO, IDS_BTN_CLOSE}}},
    {"CAM wait question",
     MessageBoxKind::WarningYesNo,
     IDS_ASK_CAM_NOT_RESPONDING,
     {{IDYES, IDS_BTN_WAIT}, {IDNO, IDS_BTN_CANCEL_CALL}}},
};

std::wstring LibraryPath(const std::wstring& language) {
    wchar_t full[MAX_PATH];
    ::GetFullPathNameW((L"lang\\" + language + L"\\VRPRes.dll").c_str(), MAX_PATH, full, nullptr);
    return full;
}

UniqueHmodule OpenLibrary(const std::wstring& language) {
    return UniqueHmodule(::LoadLibraryExW(LibraryPath(language).c_str(), nullptr,
                                          LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
}


std::vector<CaptionFit> MeasureDialog(HWND dialog) {
    std::vector<CaptionFit> fits;
    for (HWND child : ChildWindows(dialog))
        if (auto fit = MeasureCaption(child)) fits.push_back(*fit);
    return fits;
}

std::string Describe(const CaptionFit& fit) {
    char sizes[96];
    std::snprintf(sizes, sizeof sizes, " (control %d) needs %ldx%ld px, has %ldx%ld", fit.id, fit.needed.cx,
                  fit.needed.cy, fit.room.cx, fit.room.cy);
    return "\"" + ToUtf8(fit.text) + "\"" + sizes;
}

// The mnemonics used more than once among these captions, and the captions with more than one.
std::vector<std::string> MnemonicClashes(const std::vector<std::wstring>& captions) {
    std::map<wchar_t, std::vector<std::wstring>> owners;
    std::vector<std::string> clashes;
    for (const std::wstring& caption : captions) {
        const std::vector<wchar_t> letters = Mnemonics(caption);
        if (letters.size() > 1) clashes.push_back("\"" + ToUtf8(caption) + "\" has more than one mnemonic");
        for (wchar_t letter : letters) owners[letter].push_back(caption);
    }
    for (const auto& [letter, users] : owners) {
        if (users.size() < 2) continue;
        std::string clash = "&" + ToUtf8(std::wstring(1, letter)) + " in";
        for (const std::wstring& user : users) clash += " \"" + ToUtf8(user) + "\"";
        clashes.push_back(clash);
    }
    return clashes;
}

// A box the add-in shows with renamed buttons, as one language fills it: each renamed button's
// text measured against that button, in the box's own font.
struct BoxMeasurement {
    bool shown = false;
    std::wstring face;
    int points = 0;
    std::vector<CaptionFit> fits;
    std::vector<std::wstring> captions;  // every shown button's
    std::vector<RECT> places;            // the renamed buttons', in the box's client area
    RECT client{};
};

BoxMeasurement MeasureBox(HMODULE library, const RenamedBox& box) {
    test::ReplacedContext context;  // no main window: the box has no owner
    UiRobot robot;
    BoxMeasurement measured;
    robot.AnswerDialog({UiRobot::Inspect([&](HWND window) {
                            measured.shown = true;
                            for (const RenamedButton& renamed : box.buttons) {
                                HWND button = ::GetDlgItem(window, renamed.button);
                                if (!button) continue;
                                if (measured.face.empty()) {
                                    measured.face = SelectedFace(button);
                                    measured.points = SelectedPoints(button);
                                }
                                measured.fits.push_back(MeasureAsButtonCaption(button, WindowText(button)));
                                RECT place{};
                                ::GetWindowRect(button, &place);
                                ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
                                measured.places.push_back(place);
                            }
                            ::GetClientRect(window, &measured.client);
                            // The box's template holds every standard button; it hides those it does not use.
                            for (HWND child : ChildWindows(window))
                                if (ClassOf(child) == L"Button" && (::GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE))
                                    measured.captions.push_back(WindowText(child));
                        }),
                        {UiRobot::Press, IDNO}});
    NVMessageBox shown(box.kind);
    if (box.buttons.size() == 3)
        shown.SetButtonTexts(LibraryText(library, box.buttons[0].text), LibraryText(library, box.buttons[1].text),
                             LibraryText(library, box.buttons[2].text));
    else
        shown.SetButtonTexts(LibraryText(library, box.buttons[0].text), LibraryText(library, box.buttons[1].text));
    const int answer = shown.ShowMessageBox(FormatResourceText(LibraryText(library, box.message), {L"C:\\Jobs\\Bracket.txvrpkg"}));
    if (answer != IDNO) measured.shown = false;
    return measured;
}

// The format fields of a text in order: "%s", and any other that a translator may have typed.
std::vector<std::wstring> FormatFields(const std::wstring& text) {
    std::vector<std::wstring> fields;
    for (size_t at = text.find(L'%'); at != std::wstring::npos && at + 1 < text.size(); at = text.find(L'%', at + 2))
        fields.push_back(text.substr(at, 2));
    return fields;
}

// Every string id of a library, from its string table's blocks of sixteen.
std::vector<UINT> StringIds(HMODULE module) {
    std::vector<UINT> ids;
    ::EnumResourceNamesW(
        module, RT_STRING,
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR list) -> BOOL {
            if (IS_INTRESOURCE(name)) {
                const UINT block = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
                for (UINT i = 0; i < 16; ++i) reinterpret_cast<std::vector<UINT>*>(list)->push_back((block - 1) * 16 + i);
            }
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&ids));
    return ids;
}

// ---- The measuring itself, on fixtures that show each fault ----

TEST(ControlFit, MnemonicsAreTheMarkedLettersUpperCased) {
    const struct {
        const wchar_t* caption;
        std::vector<wchar_t> letters;
    } cases[] = {
        {L"&Help", {L'H'}},
        {L"Nur als &Referenz", {L'R'}},
        {L"&über", {L'Ü'}},
        {L"\u30D8\u30EB\u30D7(&h)", {L'H'}},  // the CJK way: the Latin letter in brackets
        {L"Save && close", {}},
        {L"A&&&b", {L'B'}},
        {L"Trailing&", {}},
        {L"&One &two", {L'O', L'T'}},
        {L"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Mnemonics(c.caption), c.letters) << ToUtf8(c.caption);

    EXPECT_THAT(MnemonicClashes({L"&Help", L"&Reference", L"\u30D8\u30EB\u30D7(&h)", L"&One &two"}),
                ElementsAre("\"&One &two\" has more than one mnemonic", "&H in \"&Help\" \"\u30D8\u30EB\u30D7(&h)\""));
    EXPECT_THAT(MnemonicClashes({L"&Help", L"Save && close", L"&Include"}), IsEmpty());
}

TEST(ControlFit, FindsEachCaptionThatIsCutOff) {
    UniqueDialog dialog = OpenQuietDialog(::GetModuleHandleW(nullptr), IDD_FIT_FIXTURE);
    ASSERT_TRUE(dialog) << "error " << ::GetLastError();
    ::SetDlgItemTextW(dialog.get(), IDC_FIT_EDIT, L"A text far longer than the field is wide");
    std::map<int, CaptionFit> fits;
    for (const CaptionFit& fit : MeasureDialog(dialog.get())) fits[fit.id] = fit;

    const struct {
        int id;
        bool fits;
    } cases[] = {
        {IDC_FIT_WIDE_LABEL, true},     {IDC_FIT_NARROW_LABEL, false},
        {IDC_FIT_WRAPPED_LABEL, true},  {IDC_FIT_OVERFULL_LABEL, false},
        {IDC_FIT_WIDE_BUTTON, true},    {IDC_FIT_NARROW_BUTTON, false},
        {IDC_FIT_WIDE_CHECK, true},     {IDC_FIT_NARROW_CHECK, false},
        {IDC_FIT_NARROW_RADIO, false},  {IDC_FIT_NARROW_GROUP, false},
        // The same short word in the same width: the check box's own box leaves too little.
        {IDC_FIT_SHORT_LABEL, true},    {IDC_FIT_SHORT_CHECK, false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(fits.count(c.id)) << "control " << c.id << " was not measured";
        EXPECT_EQ(fits[c.id].Fits(), c.fits) << Describe(fits[c.id]);
    }
    EXPECT_FALSE(fits.count(IDC_FIT_EDIT)) << "an edit field scrolls its text";

    // The mark of the mnemonic takes no room; the label without prefixes draws its '&'.
    EXPECT_LT(fits[IDC_FIT_WIDE_BUTTON].needed.cx, fits[IDC_FIT_WIDE_LABEL].needed.cx);
}

TEST(ControlFit, SeesThatADialogsFontIsNotInstalled) {
    const auto font = DialogTemplateFont(::GetModuleHandleW(nullptr), IDD_FIT_MISSING_FONT);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->face, L"Verrano Missing Face");
    EXPECT_EQ(font->points, 9);

    UniqueDialog dialog = OpenQuietDialog(::GetModuleHandleW(nullptr), IDD_FIT_MISSING_FONT);
    ASSERT_TRUE(dialog);
    const std::wstring got = SelectedFace(::GetDlgItem(dialog.get(), IDC_FIT_WIDE_LABEL));
    EXPECT_FALSE(got.empty());
    for (const std::wstring& face : FacesStandingFor(font->face)) EXPECT_FALSE(SameFace(got, face)) << ToUtf8(got);
}

// ---- Every language ----

class LanguageFit : public testing::TestWithParam<const wchar_t*> {
protected:
    void SetUp() override {
        library_ = OpenLibrary(GetParam());
        ASSERT_TRUE(library_) << "cannot open " << ToUtf8(LibraryPath(GetParam())) << ", error " << ::GetLastError();
    }

    UniqueHmodule library_;
};

TEST_P(LanguageFit, DialogCaptionsFitTheirControls) {
    for (const DialogUnderTest& d : kDialogs) {
        SCOPED_TRACE(d.name);
        UniqueDialog dialog = OpenQuietDialog(library_.get(), d.id);
        ASSERT_TRUE(dialog) << "error " << ::GetLastError();
        const std::vector<CaptionFit> fits = MeasureDialog(dialog.get());
        EXPECT_FALSE(fits.empty());
        for (const CaptionFit& fit : fits) EXPECT_TRUE(fit.Fits()) << "cut off: " << Describe(fit);
    }
}

// The font must be the one the template names (or the one the system puts in its place, as
// "MS Shell Dlg" becomes Tahoma): were it missing, GDI would quietly measure and draw in some
// other face, and a text that fits here could be cut off, or not drawn at all, on the user's.
TEST_P(LanguageFit, DialogsGetTheFontTheirTemplateNamesWithEveryGlyph) {
    for (const DialogUnderTest& d : kDialogs) {
        SCOPED_TRACE(d.name);
        const auto font = DialogTemplateFont(library_.get(), d.id);
        ASSERT_TRUE(font) << "the template names no font";
        const std::vector<std::wstring> accepted = FacesStandingFor(font->face);
        UniqueDialog dialog = OpenQuietDialog(library_.get(), d.id);
        ASSERT_TRUE(dialog);
        for (HWND child : ChildWindows(dialog.get())) {
            const std::wstring text = WindowText(child);
            if (!MeasureCaption(child)) continue;
            const std::wstring got = SelectedFace(child);
            EXPECT_TRUE(std::any_of(accepted.begin(), accepted.end(),
                                    [&](const std::wstring& face) { return SameFace(face, got); }))
                << "the template names \"" << ToUtf8(font->face) << "\", the control got \"" << ToUtf8(got)
                << "\": that font is not installed";
            EXPECT_EQ(ToUtf8(MissingGlyphs(child, text)), "") << "no glyph in " << ToUtf8(got) << " for these, in \""
                                                            << ToUtf8(text) << "\"";
        }
    }
}

TEST_P(LanguageFit, NoMnemonicTwiceInADialogOrBox) {
    for (const DialogUnderTest& d : kDialogs) {
        SCOPED_TRACE(d.name);
        UniqueDialog dialog = OpenQuietDialog(library_.get(), d.id);
        ASSERT_TRUE(dialog);
        std::vector<std::wstring> captions;
        for (HWND child : ChildWindows(dialog.get()))
            if (!ControlMnemonics(child).empty()) captions.push_back(WindowText(child));
        EXPECT_THAT(MnemonicClashes(captions), IsEmpty());
    }
    for (const RenamedBox& box : kRenamedBoxes) {
        SCOPED_TRACE(box.name);
        const BoxMeasurement measured = MeasureBox(library_.get(), box);
        ASSERT_TRUE(measured.shown);
        EXPECT_EQ(measured.captions.size(), box.buttons.size()) << "the box shows only the buttons renamed";
        EXPECT_THAT(MnemonicClashes(measured.captions), IsEmpty());
    }
}

// The box sized its buttons for its standard captions; the add-in widens them (and the box) for
// longer ones, and the buttons must still sit side by side inside the box.
TEST_P(LanguageFit, RenamedBoxButtonsFitTheBoxesButtons) {
    for (const RenamedBox& box : kRenamedBoxes) {
        SCOPED_TRACE(box.name);
        const BoxMeasurement measured = MeasureBox(library_.get(), box);
        ASSERT_TRUE(measured.shown) << "the box was not shown, or not answered as the test answered it";
        ASSERT_EQ(measured.fits.size(), box.buttons.size()) << "a button the add-in renames is missing";
        for (size_t i = 0; i < box.buttons.size(); ++i) {
            EXPECT_EQ(measured.fits[i].text, LibraryText(library_.get(), box.buttons[i].text)) << "not renamed";
            EXPECT_TRUE(measured.fits[i].Fits()) << "cut off: " << Describe(measured.fits[i]);
            const RECT& place = measured.places[i];
            EXPECT_TRUE(place.left >= 0 && place.top >= 0 && place.right <= measured.client.right &&
                        place.bottom <= measured.client.bottom)
                << ToUtf8(measured.fits[i].text) << " reaches outside the box";
            for (size_t j = 0; j < i; ++j) {
                RECT overlap{};
                EXPECT_FALSE(::IntersectRect(&overlap, &place, &measured.places[j]))
                    << ToUtf8(measured.fits[i].text) << " lies over " << ToUtf8(measured.fits[j].text);
            }
        }
    }
}

// The About box's fields hold what the add-in puts in at run time: the version, the service
// pack, the build date in each month's spelling, the years.
TEST_P(LanguageFit, AboutFieldsHoldTheirRunTimeTexts) {
    UniqueDialog dialog = OpenQuietDialog(library_.get(), IDD_ABOUT);
    ASSERT_TRUE(dialog);
    std::vector<std::pair<int, std::wstring>> values = {
        {IDC_ABOUT_VERSION, L"2026"}, {IDC_ABOUT_SERVICE_PACK, L"SP10"}, {IDC_ABOUT_YEARS, L"2025/2026"}};
    for (const char* month : {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"})
        values.emplace_back(IDC_ABOUT_BUILD_DATE, FormatBuildDate((std::string(month) + " 28 2027").c_str()));
    for (const auto& [id, text] : values) {
        HWND field = ::GetDlgItem(dialog.get(), id);
        ASSERT_TRUE(field) << id;
        ::SetWindowTextW(field, text.c_str());
        const std::optional<CaptionFit> fit = MeasureCaption(field);
        ASSERT_TRUE(fit) << id;
        EXPECT_TRUE(fit->Fits()) << "cut off: " << Describe(*fit);
    }
}

// A text that names a path in English names it exactly once in every language, with the same
// field; a text without one in English has none elsewhere either.
TEST_P(LanguageFit, TextsHaveTheFormatFieldsOfTheEnglishText) {
    UniqueHmodule english = OpenLibrary(kShippedLanguages[0]);
    ASSERT_TRUE(english);
    int with_a_path = 0;
    for (UINT id : StringIds(english.get())) {
        const std::wstring reference = LibraryText(english.get(), id);
        if (reference.empty()) continue;
        const std::vector<std::wstring> fields = FormatFields(reference);
        if (fields == std::vector<std::wstring>{L"%s"}) ++with_a_path;
        EXPECT_EQ(FormatFields(LibraryText(library_.get(), id)), fields)
            << "text " << id << ": \"" << ToUtf8(LibraryText(library_.get(), id)) << "\"";
    }
    EXPECT_GE(with_a_path, 1) << "no English text names a path: the check would check nothing";
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageFit, testing::ValuesIn(kTestedLanguages),
                         [](const testing::TestParamInfo<const wchar_t*>& info) {
                             std::string name = ToUtf8(info.param);
                             std::replace(name.begin(), name.end(), '-', '_');  // gtest names: letters, digits, _
                             return name;
                         });

// ---- The table ----

// The widest caption of a dialog or box, and the one closest to being cut off.
struct Extremes {
    const CaptionFit* widest = nullptr;
    const CaptionFit* tightest = nullptr;
};

Extremes ExtremesOf(const std::vector<CaptionFit>& fits) {
    Extremes e;
    for (const CaptionFit& fit : fits) {
        if (!e.widest || fit.needed.cx > e.widest->needed.cx) e.widest = &fit;
        // Compared as needed / room, multiplied out.
        if (!e.tightest || static_cast<long long>(fit.needed.cx) * e.tightest->room.cx >
                               static_cast<long long>(e.tightest->needed.cx) * fit.room.cx)
            e.tightest = &fit;
    }
    return e;
}

std::string Cell(const CaptionFit* fit) {
    if (!fit) return "-";
    char sizes[48];
    std::snprintf(sizes, sizeof sizes, " %ld/%ld%s", fit->needed.cx, fit->room.cx, fit->Fits() ? "" : " CUT OFF");
    return "\"" + ToUtf8(fit->text) + "\"" + sizes;
}

void PrintRow(const std::wstring& language, const char* what, const std::wstring& face, int points,
              const std::vector<CaptionFit>& fits) {
    const Extremes e = ExtremesOf(fits);
    std::printf("%-20s %-18s %-24s widest %-42s tightest %s\n", ToUtf8(language).c_str(), what,
                (ToUtf8(face) + " " + std::to_string(points) + "pt").c_str(), Cell(e.widest).c_str(),
                Cell(e.tightest).c_str());
}

// Width needed / width there, in pixels, for the widest caption of each dialog and box in each
// language and for the one with the least room to spare; the other tests fail on a cut-off.
TEST(FitTable, ShowsTheWidestCaptionPerDialogAndLanguage) {
    std::printf("Fit check: width needed / width there in pixels, in the font each dialog and box got\n");
    for (const wchar_t* language : kTestedLanguages) {
        UniqueHmodule library = OpenLibrary(language);
        ASSERT_TRUE(library) << ToUtf8(language);
        for (const DialogUnderTest& d : kDialogs) {
            UniqueDialog dialog = OpenQuietDialog(library.get(), d.id);
            ASSERT_TRUE(dialog) << ToUtf8(language) << ", " << d.name;
            const std::vector<CaptionFit> fits = MeasureDialog(dialog.get());
            ASSERT_FALSE(fits.empty()) << ToUtf8(language) << ", " << d.name;
            HWND measured = ::GetDlgItem(dialog.get(), fits.front().id);
            PrintRow(language, d.name, SelectedFace(measured), SelectedPoints(measured), fits);
        }
        for (const RenamedBox& box : kRenamedBoxes) {
            const BoxMeasurement measured = MeasureBox(library.get(), box);
            EXPECT_TRUE(measured.shown) << ToUtf8(language) << ", " << box.name;
            PrintRow(language, box.name, measured.face, measured.points, measured.fits);
        }
    }
    std::fflush(stdout);
}

}  // namespace
}  // namespace vrp::fit
