// NVMessageBox on real message boxes, read and answered by the UI robot: icons and buttons per
// kind, the renaming of Yes, No and Cancel, the owner, and texts loaded by id.
#include "support/NVMessageBox.h"

#include "support/ResourceLibraryScope.h"
#include "tests/messages/DefaultButton.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ReplacedContext.h"
#include "tests/support/ScratchAddinFolder.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UiRobot.h"
#include "ui/MainWindow.h"
#include "ui/WindowFontDc.h"
#include "ResourceIds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vrp {
namespace {

using test::BoxButton;
using test::BoxIcon;
using test::UiRobot;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;

// The captions Windows (and Wine) give the standard buttons.
const BoxButton kOk{IDOK, L"OK"};
const BoxButton kYes{IDYES, L"&Yes"};
const BoxButton kNo{IDNO, L"&No"};
const BoxButton kCancel{IDCANCEL, L"Cancel"};

// Run from build/bin, where no add-in module is loaded: the add-in folder is the program's, and
// the boxes read the English language library there.
class MessageBoxes : public testing::Test {
protected:
    void SetUp() override {
        title_ = LoadResourceString(IDS_TITLE);
        ASSERT_FALSE(title_.empty()) << "lang\\english\\VRPRes.dll beside the test program is needed";
    }

    static HWND MakeWindow() {
        return ::CreateWindowExW(0, L"STATIC", L"main window", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                 nullptr, nullptr);
    }

    test::ReplacedContext context_;  // where a test declares its main window
    std::wstring title_;
    UiRobot robot_;
};

TEST_F(MessageBoxes, EachKindHasItsIconAndButtonsAndAnswersWithTheButtonPressed) {
    const struct {
        MessageBoxKind kind;
        BoxIcon icon;
        std::vector<BoxButton> buttons;
        int press;
    } cases[] = {
        {MessageBoxKind::Error, BoxIcon::Error, {kOk}, IDOK},
        {MessageBoxKind::WarningYesNo, BoxIcon::Warning, {kYes, kNo}, IDNO},
        {MessageBoxKind::WarningYesNoCancel, BoxIcon::Warning, {kYes, kNo, kCancel}, IDCANCEL},
        {MessageBoxKind::Information, BoxIcon::Information, {kOk}, IDOK},
        {MessageBoxKind::InformationYesNo, BoxIcon::Information, {kYes, kNo}, IDYES},
        {MessageBoxKind::InformationYesNoCancel, BoxIcon::Information, {kYes, kNo, kCancel}, IDNO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        HHOOK hook_meanwhile = reinterpret_cast<HHOOK>(1);
        robot_.AnswerDialog({UiRobot::Inspect([&](HWND) { hook_meanwhile = MessageBoxRenamingHook(); }),
                             {UiRobot::Press, c.press}});
        EXPECT_EQ(NVMessageBox(c.kind).ShowMessageBox(L"Something to say"), c.press);

        ASSERT_FALSE(robot_.Boxes().empty());
        const auto& box = robot_.Boxes().back();
        EXPECT_EQ(box.title, title_);
        EXPECT_EQ(box.text, L"Something to say");
        EXPECT_EQ(box.icon, c.icon);
        EXPECT_THAT(box.buttons, ElementsAreArray(c.buttons));
        EXPECT_EQ(box.owner, nullptr) << "no main window was declared";
        EXPECT_EQ(hook_meanwhile, nullptr) << "a box without renaming installs no hook";
    }
    EXPECT_EQ(robot_.Boxes().size(), std::size(cases));
}

// Enter presses the first button of every kind (Yes of the questions, whose callers ask
// before anything is lost); renamed captions change nothing.
TEST_F(MessageBoxes, EnterPressesTheFirstButton) {
    const struct {
        MessageBoxKind kind;
        int first;
    } cases[] = {
        {MessageBoxKind::Error, IDOK},
        {MessageBoxKind::WarningYesNo, IDYES},
        {MessageBoxKind::WarningYesNoCancel, IDYES},
        {MessageBoxKind::Information, IDOK},
        {MessageBoxKind::InformationYesNo, IDYES},
        {MessageBoxKind::InformationYesNoCancel, IDYES},
    };
    for (const auto& c : cases) {
        for (bool renamed : {false, true}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << (renamed ? ", renamed" : ""));
            NVMessageBox box(c.kind);
            if (renamed) box.SetButtonTexts(L"Wait", L"Cancel the call", L"Later");
            int enter = 0;
            robot_.AnswerDialog(
                {UiRobot::Inspect([&](HWND shown) { enter = test::EnterButtonOf(shown); }), {UiRobot::Press, c.first}});
            EXPECT_EQ(box.ShowMessageBox(L"Which one does Enter press?"), c.first);
            EXPECT_EQ(enter, c.first);
        }
    }
}

TEST_F(MessageBoxes, AnUnknownKindShowsNothing) {
    for (int kind : {-1, 6, 100}) {
        NVMessageBox box(static_cast<MessageBoxKind>(kind));
        box.SetButtonTexts(L"A", L"B", L"C");
        EXPECT_EQ(box.ShowMessageBox(L"never shown"), kUnknownMessageBoxKind) << kind;
    }
    EXPECT_THAT(robot_.Boxes(), IsEmpty());
    EXPECT_EQ(MessageBoxRenamingHook(), nullptr);
}

// The publish follow-up's question: three new captions, and each button still answers with its id.
TEST_F(MessageBoxes, RenamedButtonsKeepTheirIds) {
    for (int press : {IDYES, IDNO, IDCANCEL}) {
        SCOPED_TRACE(press);
        HHOOK hook_meanwhile = nullptr;
        robot_.AnswerDialog({UiRobot::Inspect([&](HWND) { hook_meanwhile = MessageBoxRenamingHook(); }),
                             {UiRobot::Press, press}});
        NVMessageBox box(MessageBoxKind::InformationYesNoCancel);
        box.SetButtonTexts(L"Open in viewer", L"Show in folder", L"Close");
        EXPECT_EQ(box.ShowMessageBox(L"Published"), press);

        EXPECT_THAT(robot_.Boxes().back().buttons,
                    ElementsAre(BoxButton{IDYES, L"Open in viewer"}, BoxButton{IDNO, L"Show in folder"},
                                BoxButton{IDCANCEL, L"Close"}));
        EXPECT_NE(hook_meanwhile, nullptr) << "the renaming hook is held while the box is up";
        EXPECT_EQ(MessageBoxRenamingHook(), nullptr) << "and let go of afterwards";
    }

    robot_.Answer(IDYES);
    NVMessageBox two(MessageBoxKind::InformationYesNo);
    two.SetButtonTexts(L"Show in folder", L"Close");
    EXPECT_EQ(two.ShowMessageBox(L"Published"), IDYES);
    EXPECT_THAT(robot_.Boxes().back().buttons,
                ElementsAre(BoxButton{IDYES, L"Show in folder"}, BoxButton{IDNO, L"Close"}));
}

// Which buttons a box renames follows the last SetButtonTexts of its own object, not its kind
// and not what earlier boxes asked for.
TEST_F(MessageBoxes, RenamingCoversOnlyTheButtonsAskedFor) {
    const struct {
        const char* what;
        MessageBoxKind kind;
        bool two_last;  // the two-caption SetButtonTexts came last
        std::vector<BoxButton> buttons;
    } cases[] = {
        {"two captions on a three-button box", MessageBoxKind::WarningYesNoCancel, true,
         {{IDYES, L"Keep"}, {IDNO, L"Drop"}, kCancel}},
        {"three captions on a two-button box", MessageBoxKind::WarningYesNo, false,
         {{IDYES, L"First"}, {IDNO, L"Second"}}},
        {"three captions on a three-button box", MessageBoxKind::InformationYesNoCancel, false,
         {{IDYES, L"First"}, {IDNO, L"Second"}, {IDCANCEL, L"Third"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        robot_.Answer(IDYES);
        NVMessageBox box(c.kind);
        if (c.two_last) {
            box.SetButtonTexts(L"First", L"Second", L"Third");
            box.SetButtonTexts(L"Keep", L"Drop");
        } else {
            box.SetButtonTexts(L"Keep", L"Drop");
            box.SetButtonTexts(L"First", L"Second", L"Third");
        }
        EXPECT_EQ(box.ShowMessageBox(L"Choose"), IDYES);
        EXPECT_THAT(robot_.Boxes().back().buttons, ElementsAreArray(c.buttons));
    }
}

// The captions belong to their box: one renamed in between leaves another's as they were.
TEST_F(MessageBoxes, EachBoxKeepsItsOwnCaptions) {
    NVMessageBox three(MessageBoxKind::InformationYesNoCancel);
    three.SetButtonTexts(L"Open in viewer", L"Show in folder", L"Close");
    NVMessageBox two(MessageBoxKind::InformationYesNo);
    two.SetButtonTexts(L"Keep", L"Drop");

    robot_.Answer(IDYES);
    EXPECT_EQ(two.ShowMessageBox(L"second asked, first shown"), IDYES);
    robot_.Answer(IDYES);
    EXPECT_EQ(three.ShowMessageBox(L"first asked, second shown"), IDYES);
    ASSERT_EQ(robot_.Boxes().size(), 2u);
    EXPECT_THAT(robot_.Boxes()[0].buttons, ElementsAre(BoxButton{IDYES, L"Keep"}, BoxButton{IDNO, L"Drop"}));
    EXPECT_THAT(robot_.Boxes()[1].buttons,
                ElementsAre(BoxButton{IDYES, L"Open in viewer"}, BoxButton{IDNO, L"Show in folder"},
                            BoxButton{IDCANCEL, L"Close"}));
}

// The box sizes its buttons for the standard captions before they are renamed. A longer caption
// widens every button to one width, with the box around them; short captions leave the buttons
// as the box made them.
TEST_F(MessageBoxes, RenamedButtonsWidenForLongerCaptionsOnly) {
    struct Placed {
        std::vector<RECT> buttons;  // Yes, No, Cancel as shown, in the box's client area
        RECT client{};
        std::vector<int> text_widths;  // each caption drawn in its button's font
    };
    const auto show = [&](const std::vector<std::wstring>& captions) {
        Placed placed;
        robot_.AnswerDialog({UiRobot::Inspect([&](HWND box) {
                                 ::GetClientRect(box, &placed.client);
                                 for (int id : {IDYES, IDNO, IDCANCEL}) {
                                     HWND button = ::GetDlgItem(box, id);
                                     RECT r{};
                                     ::GetWindowRect(button, &r);
                                     ::MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&r), 2);
                                     placed.buttons.push_back(r);
                                     const ui::WindowFontDc dc(button);
                                     SIZE text{};
                                     wchar_t shown[128] = {};
                                     ::GetWindowTextW(button, shown, 128);
                                     ::GetTextExtentPoint32W(dc.get(), shown, ::lstrlenW(shown), &text);
                                     placed.text_widths.push_back(text.cx);
                                 }
                             }),
                             {UiRobot::Press, IDCANCEL}});
        NVMessageBox box(MessageBoxKind::InformationYesNoCancel);
        if (!captions.empty()) box.SetButtonTexts(captions[0], captions[1], captions[2]);
        EXPECT_EQ(box.ShowMessageBox(L"Published"), IDCANCEL);
        return placed;
    };
    const auto width = [](const RECT& r) { return r.right - r.left; };

    const Placed standard = show({});
    const Placed short_ones = show({L"A", L"B", L"C"});
    ASSERT_EQ(short_ones.buttons.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(::EqualRect(&short_ones.buttons[i], &standard.buttons[i])) << i;

    const Placed long_ones =
        show({L"Open the package in the viewer", L"Show the package in its folder", L"Close this question"});
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const RECT& r = long_ones.buttons[i];
        EXPECT_GT(width(r), width(standard.buttons[i]));
        EXPECT_EQ(width(r), width(long_ones.buttons[0])) << "one width for every button";
        EXPECT_GE(width(r), long_ones.text_widths[i] + 2 * ::GetSystemMetrics(SM_CXEDGE));
        EXPECT_TRUE(r.left >= 0 && r.right <= long_ones.client.right) << "inside the box";
        if (i > 0) {
            EXPECT_GT(r.left, long_ones.buttons[i - 1].right) << "side by side, in their order";
        }
    }
    EXPECT_GT(long_ones.client.right, standard.client.right) << "the box widened for the row";
}

TEST_F(MessageBoxes, TheNextBoxShowsTheStandardCaptionsAgain) {
    robot_.Answer(IDCANCEL);
    NVMessageBox renamed(MessageBoxKind::WarningYesNoCancel);
    renamed.SetButtonTexts(L"Open in viewer", L"Show in folder", L"Close");
    EXPECT_EQ(renamed.ShowMessageBox(L"first"), IDCANCEL);

    robot_.Answer(IDYES);
    EXPECT_EQ(NVMessageBox(MessageBoxKind::WarningYesNoCancel).ShowMessageBox(L"second"), IDYES);
    ASSERT_EQ(robot_.Boxes().size(), 2u);
    EXPECT_THAT(robot_.Boxes()[1].buttons, ElementsAre(kYes, kNo, kCancel));
}

TEST_F(MessageBoxes, TheMainWindowOwnsTheBoxAndIsEnabledAfterwards) {
    HWND main_window = MakeWindow();
    ASSERT_NE(main_window, nullptr);
    context_.Ui().declared_main_window = main_window;

    robot_.Answer(IDOK);
    EXPECT_EQ(NVMessageBox(MessageBoxKind::Information).ShowMessageBox(L"owned"), IDOK);
    ASSERT_EQ(robot_.Boxes().size(), 1u);
    EXPECT_EQ(robot_.Boxes()[0].owner, main_window);
    EXPECT_FALSE(robot_.Boxes()[0].owner_enabled) << "the box is modal to its owner";
    EXPECT_TRUE(::IsWindowEnabled(main_window));

    // A parent passed by the caller comes before the main window.
    HWND parent = MakeWindow();
    robot_.Answer(IDOK);
    EXPECT_EQ(NVMessageBox(MessageBoxKind::Error, parent).ShowMessageBox(L"parented"), IDOK);
    EXPECT_EQ(robot_.Boxes()[1].owner, parent);
    EXPECT_TRUE(::IsWindowEnabled(parent));
    ::DestroyWindow(parent);
    ::DestroyWindow(main_window);
}

// A main window that a modal dialog has disabled (the box comes from inside that dialog) must not
// be enabled by the box: the user could then reach it while the dialog is still open.
TEST_F(MessageBoxes, AMainWindowDisabledBeforeTheBoxStaysDisabled) {
    HWND main_window = MakeWindow();
    ASSERT_NE(main_window, nullptr);
    context_.Ui().declared_main_window = main_window;
    ::EnableWindow(main_window, FALSE);

    robot_.Answer(IDYES);
    EXPECT_EQ(NVMessageBox(MessageBoxKind::WarningYesNo).ShowMessageBox(L"from a dialog"), IDYES);
    EXPECT_EQ(robot_.Boxes()[0].owner, main_window);
    EXPECT_FALSE(::IsWindowEnabled(main_window));
    ::DestroyWindow(main_window);
}

// A renamed box shown from inside another's loop (a command run while a question is up) is owned
// by the one up, has its own captions and widens for them; the outer one keeps its own, and both
// answer with what was pressed on them.
TEST_F(MessageBoxes, ABoxShownFromAnotherBoxsLoopKeepsEachOnesCaptions) {
    HWND main_window = MakeWindow();
    ASSERT_NE(main_window, nullptr);
    context_.Ui().declared_main_window = main_window;
    HWND outer = nullptr, inner_owner = nullptr;
    int inner_answer = 0;
    LONG inner_width = 0, inner_text_width = 0;
    robot_.AnswerDialog({UiRobot::Inspect([&](HWND box) {
                             outer = box;
                             NVMessageBox inner(MessageBoxKind::WarningYesNo);
                             inner.SetButtonTexts(L"Wait for the CAM application to answer", L"Cancel the call");
                             inner_answer = inner.ShowMessageBox(L"The CAM application is not responding.");
                         }),
                         {UiRobot::Press, IDNO}});
    robot_.AnswerDialog({UiRobot::Inspect([&](HWND box) {
                             inner_owner = ::GetWindow(box, GW_OWNER);
                             HWND yes = ::GetDlgItem(box, IDYES);
                             RECT r{};
                             ::GetWindowRect(yes, &r);
                             inner_width = r.right - r.left;
                             const ui::WindowFontDc dc(yes);
                             SIZE text{};
                             ::GetTextExtentPoint32W(dc.get(), L"Wait for the CAM application to answer", 38, &text);
                             inner_text_width = text.cx;
                         }),
                         {UiRobot::Press, IDYES}});
    NVMessageBox box(MessageBoxKind::InformationYesNoCancel);
    box.SetButtonTexts(L"Open in viewer", L"Show in folder", L"Close");
    EXPECT_EQ(box.ShowMessageBox(L"Published"), IDNO);

    EXPECT_EQ(inner_answer, IDYES);
    EXPECT_EQ(inner_owner, outer) << "the box up owns the one shown from its loop";
    EXPECT_GE(inner_width, inner_text_width) << "the inner box widened for its own captions";
    ASSERT_EQ(robot_.Boxes().size(), 2u);
    EXPECT_THAT(robot_.Boxes()[0].buttons,
                ElementsAre(BoxButton{IDYES, L"Open in viewer"}, BoxButton{IDNO, L"Show in folder"},
                            BoxButton{IDCANCEL, L"Close"}));
    EXPECT_THAT(robot_.Boxes()[1].buttons,
                ElementsAre(BoxButton{IDYES, L"Wait for the CAM application to answer"},
                            BoxButton{IDNO, L"Cancel the call"}));
    EXPECT_EQ(MessageBoxRenamingHook(), nullptr);
    EXPECT_TRUE(::IsWindowEnabled(main_window));
    ::DestroyWindow(main_window);
}

TEST_F(MessageBoxes, TextsByIdAreFormattedOrSkipped) {
    robot_.Answer(IDNO);
    const std::wstring path = L"C:\\jobs\\flange-Mill 3 axis.txvrpkg";
    EXPECT_EQ(NVMessageBox(MessageBoxKind::WarningYesNo).ShowMessageBoxById(IDS_ASK_OVERWRITE, {path}), IDNO);
    ASSERT_EQ(robot_.Boxes().size(), 1u);
    EXPECT_THAT(robot_.Boxes()[0].text, HasSubstr(L"\n" + path + L"\n"));
    EXPECT_THAT(robot_.Boxes()[0].text, testing::Not(HasSubstr(L"%")));

    // A text no table has: the box still comes, with the message's number and its argument, and
    // the answer is the user's (it used to be a Yes nobody gave, with nothing shown).
    robot_.Answer(IDOK);
    EXPECT_EQ(NVMessageBox(MessageBoxKind::Error).ShowMessageBoxById(4000), IDOK);
    robot_.Answer(IDNO);
    EXPECT_EQ(NVMessageBox(MessageBoxKind::InformationYesNo).ShowMessageBoxById(4000, {path}), IDNO);
    ASSERT_EQ(robot_.Boxes().size(), 3u);
    EXPECT_EQ(robot_.Boxes()[1].text, L"Verrano Publisher message 4000");
    EXPECT_EQ(robot_.Boxes()[2].text, L"Verrano Publisher message 4000\n" + path);
    EXPECT_THAT(robot_.Boxes()[2].buttons, ElementsAre(kYes, kNo));
    EXPECT_EQ(robot_.Boxes()[2].title, title_);
}

// A broken installation (no library can be used): every box still speaks, in the English of
// the add-in's own string table, under the product's title.
TEST(MessageBoxWithoutLibrary, ShowsTheAddinsOwnTexts) {
    test::ScratchAddinFolder addin;
    addin.Folder().WriteFile(L"lang\\english\\VRPRes.dll", "");  // zero bytes
    test::UiRobot robot;
    robot.Answer(IDNO);
    EXPECT_EQ(NVMessageBox(MessageBoxKind::WarningYesNo).ShowMessageBoxById(IDS_ASK_OVERWRITE, {L"C:\\a.txvrpkg"}),
              IDNO);
    ASSERT_EQ(robot.Boxes().size(), 1u);
    EXPECT_EQ(robot.Boxes()[0].title, L"Verrano Publisher");
    EXPECT_EQ(robot.Boxes()[0].text, L"The file\nC:\\a.txvrpkg\nalready exists.\n\nDo you want to overwrite it?");
}

// With no language library to load, the texts come from this program's own string table: its
// text 900 carries fields nobody passes arguments for.
TEST(MessageBoxFormat, StrayFieldsInALoadedTextAreShownAsWritten) {
    test::ScratchAddinFolder addin;  // without lang\: no library loads
    test::UiRobot robot;
    robot.Answer(IDOK);
    EXPECT_EQ(NVMessageBox(MessageBoxKind::Information).ShowMessageBoxById(900, {L"a.txt"}), IDOK);
    ASSERT_EQ(robot.Boxes().size(), 1u);
    EXPECT_EQ(robot.Boxes()[0].text, L"Copied a.txt to %s (100% done, %d files%n, %ls)");
}

// Every box leaves a detail line once it has gone: its text id, its kind, the text as the user
// read it on one line, and for a question the caption of the button pressed as it was shown.
TEST(MessageBoxLog, EveryBoxSaysWhatTheUserReadAndAnswered) {
    test::TestEnvironment env;
    test::LogCapture log(env.AppData());
    const std::wstring path = L"C:\\Jobs\\Bracket-Mill 1.txvrpkg";
    const struct {
        const char* what;
        MessageBoxKind kind;
        UINT id;                          // 0: a text of no table
        std::vector<std::wstring> names;  // the captions of Yes, No (and Cancel); none: standard
        int press;
        std::string line;
    } cases[] = {
        {"an error, its paragraphs on one line", MessageBoxKind::Error, IDS_ASK_OVERWRITE, {}, IDOK,
         "Detail: box 227 (error): The file C:\\Jobs\\Bracket-Mill 1.txvrpkg already exists. Do you want to overwrite "
         "it?"},
        {"information", MessageBoxKind::Information, IDS_ERR_NO_CAM, {}, IDOK, ""},
        {"a warning question answered with a standard button", MessageBoxKind::WarningYesNo, IDS_ASK_OVERWRITE, {},
         IDNO, "Detail: box 227 (warning question): The file C:\\Jobs\\Bracket-Mill 1.txvrpkg already exists. Do you "
               "want to overwrite it? -> No"},
        {"a question with captions of its own", MessageBoxKind::InformationYesNoCancel, IDS_ASK_OPEN_RESULT,
         {L"Open in &viewer", L"Show in folder", L"Close"}, IDNO,
         "Detail: box 217 (question): The package was published to C:\\Jobs\\Bracket-Mill 1.txvrpkg What would you "
         "like to do next? -> Show in folder"},
        {"the caption as drawn, without its mnemonic", MessageBoxKind::WarningYesNo, IDS_ASK_OVERWRITE,
         {L"&Wait", L"Cancel && go"}, IDNO, ""},
        {"a text without an id", MessageBoxKind::InformationYesNo, 0, {}, IDYES,
         "Detail: box (question): Go on? -> Yes"},
        {"an id no table holds", MessageBoxKind::Error, 4000, {}, IDOK,
         "Detail: box 4000 (error): Verrano Publisher message 4000 C:\\Jobs\\Bracket-Mill 1.txvrpkg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.TakeWithDetails();
        UiRobot robot;
        robot.Answer(c.press);
        NVMessageBox box(c.kind);
        if (c.names.size() == 2) box.SetButtonTexts(c.names[0], c.names[1]);
        if (c.names.size() == 3) box.SetButtonTexts(c.names[0], c.names[1], c.names[2]);
        const int answer = c.id == 0 ? box.ShowMessageBox(L"Go on?") : box.ShowMessageBoxById(c.id, {path});
        EXPECT_EQ(answer, c.press);
        const std::vector<std::string> lines = log.TakeWithDetails();
        ASSERT_EQ(lines.size(), 1u) << "one line for one box";
        if (!c.line.empty()) {
            EXPECT_EQ(lines[0], c.line);
        }
        if (c.kind == MessageBoxKind::Information) {
            EXPECT_THAT(lines[0], testing::StartsWith("Detail: box 250 (information): "));
            EXPECT_THAT(lines[0], testing::Not(HasSubstr(" -> "))) << "a box with OK alone asks nothing";
        }
        if (c.names.size() == 2) {
            EXPECT_THAT(lines[0], testing::EndsWith(" -> Cancel & go"));
        }
    }

    // No box, no line.
    EXPECT_EQ(NVMessageBox(static_cast<MessageBoxKind>(17)).ShowMessageBox(L"never shown"), kUnknownMessageBoxKind);
    EXPECT_THAT(log.TakeWithDetails(), IsEmpty());
}

}  // namespace
}  // namespace vrp
