// The tutorial and the help file, opened through the shell recording. Each test has a scratch
// add-in folder of its own (the add-in takes it for its folder), so creating and removing the
// documents below lang\ never touches build/bin or another test running in parallel.
#include "support/Help.h"
#include "support/Tutorial.h"

#include "support/ResourceLibraryScope.h"
#include "tests/support/ScratchAddinFolder.h"
#include "tests/support/ShellRecording.h"
#include "tests/support/UiRobot.h"
#include "ResourceIds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vrp {
namespace {

using test::BoxIcon;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using ui::ShellAction;
using ui::ShellRequest;

// These paths are relative to the add-in folder and start without a backslash, because PathOf only
// appends them to the folder's path.
const wchar_t kGermanTutorial[] = L"lang\\german\\Verrano_Publisher_Tutorial.pdf";
const wchar_t kEnglishTutorial[] = L"lang\\english\\Verrano_Publisher_Tutorial.pdf";
const wchar_t kEnglishHelp[] = L"lang\\english\\VRPublisher.chm";

class Documents : public testing::Test {
protected:
    void SetUp() override {
        // The error box takes its title and text from the English library, as in the product.
        ASSERT_TRUE(addin_.InstallLanguageLibrary(L"english"));
    }
    // Puts one document into the state a table row asks for. The rows of a test share one folder,
    // so an absent document has to be removed, or the file an earlier row wrote would still be
    // found. The document may never have been written: the first row of the help test already
    // removes a German file that was not there.
    void Place(const wchar_t* relative, bool present) {
        if (present)
            addin_.Folder().WriteFile(relative, "%PDF-1.4\n");
        else
            addin_.Folder().Remove(relative);
    }
    // Plain concatenation, so addin_.Path() has to end with a backslash.
    std::wstring PathOf(const wchar_t* relative) const { return addin_.Path() + relative; }

    // Declared first, so the folder exists before the recording and the robot start and is
    // destroyed after both.
    test::ScratchAddinFolder addin_;
    test::ShellRecording shell_;
    test::UiRobot robot_;
};

// The match is exact: "German" and "german " with a trailing space both give the English path. No
// tutorial is placed here, so the German path comes back without its file existing; the fallback
// for a missing file is seen only through OpenTutorial.
TEST_F(Documents, TutorialPathsFollowTheLanguageExactly) {
    const struct {
        const wchar_t* language;
        const wchar_t* file;
    } cases[] = {
        {L"german", kGermanTutorial}, {L"German", kEnglishTutorial}, {L"english", kEnglishTutorial},
        {L"french", kEnglishTutorial}, {L"", kEnglishTutorial},      {L"german ", kEnglishTutorial},
    };
    for (const auto& c : cases) EXPECT_EQ(GetTutorialPath(c.language), PathOf(c.file)) << c.language;
}

TEST_F(Documents, TheTutorialOfTheLanguageOrElseTheEnglishOneIsOpened) {
    const struct {
        const wchar_t* language;
        bool german_present;
        bool english_present;
        const wchar_t* opened;
    } cases[] = {
        {L"german", true, true, kGermanTutorial},
        {L"german", true, false, kGermanTutorial},
        {L"german", false, true, kEnglishTutorial},
        {L"German", true, true, kEnglishTutorial},
        {L"english", true, true, kEnglishTutorial},
        {L"", true, true, kEnglishTutorial},
    };
    for (const auto& c : cases) {
        // PrintToString turns the wide text into a narrow one for the trace and quotes it, so the
        // empty language stays visible.
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.language)) + (c.german_present ? " german" : "") +
                     (c.english_present ? " english" : ""));
        Place(kGermanTutorial, c.german_present);
        Place(kEnglishTutorial, c.english_present);
        // Requests add up over the rows, so each row is measured against the count before its own
        // call: exactly one more, and that one is the last.
        const size_t before = shell_.Requests().size();
        OpenTutorial(c.language);
        ASSERT_EQ(shell_.Requests().size(), before + 1);
        EXPECT_EQ(shell_.Requests().back(), (ShellRequest{ShellAction::Open, PathOf(c.opened), L""}));
    }
    EXPECT_THAT(robot_.Boxes(), IsEmpty());
}

TEST_F(Documents, WithNeitherTutorialOneErrorBoxNamesTheEnglishPath) {
    for (const wchar_t* language : {L"german", L"french"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(language)));
        // The answer is queued before the call, since OpenTutorial does not return until its modal
        // box is closed.
        robot_.Answer(IDOK);
        OpenTutorial(language);
    }
    EXPECT_THAT(shell_.Requests(), IsEmpty());
    ASSERT_EQ(robot_.Boxes().size(), 2u);
    // The title is loaded while the scope is alive and returned by value, so it stays usable after
    // the scope ends.
    const std::wstring title = [] {
        ResourceLibraryScope scope;  // reads the scratch folder's English library
        return LoadResourceString(IDS_TITLE);
    }();
    for (const auto& box : robot_.Boxes()) {
        EXPECT_EQ(box.icon, BoxIcon::Error);
        EXPECT_THAT(box.buttons, ElementsAre(test::BoxButton{IDOK, L"OK"}));
        EXPECT_EQ(box.title, title);
        EXPECT_THAT(box.text, HasSubstr(PathOf(kEnglishTutorial)));
        // Holds for the German request too: its box names only the English path, the last one
        // tried.
        EXPECT_THAT(box.text, Not(HasSubstr(L"german")));
        EXPECT_THAT(box.text, Not(HasSubstr(L"%s")));
    }
}

// An installation without any language library used to show nothing at all here (the error
// text was missing, and a missing text silently answered Yes).
TEST(TutorialWithoutLibrary, TheErrorBoxStillSpeaks) {
    test::ScratchAddinFolder addin;
    test::ShellRecording shell;
    test::UiRobot robot;
    robot.Answer(IDOK);
    OpenTutorial(L"german");
    EXPECT_THAT(shell.Requests(), IsEmpty());
    ASSERT_EQ(robot.Boxes().size(), 1u);
    EXPECT_EQ(robot.Boxes()[0].title, L"Verrano Publisher");
    EXPECT_THAT(robot.Boxes()[0].text, HasSubstr(L"The tutorial could not be found."));
    EXPECT_THAT(robot.Boxes()[0].text, HasSubstr(addin.Path() + kEnglishTutorial));
}

TEST_F(Documents, HelpOpensTheEnglishFileOnlyWhenItExists) {
    // Neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a write of either value to the flag
    // shows up.
    const VARIANT_BOOL kUntouched = 0x1234;
    const struct {
        const char* what;
        bool english_present;
        bool german_present;
        std::optional<VARIANT_BOOL> handled;  // nullopt: the caller passes no flag at all
        // Not compared when handled is nullopt; the 0 in that row only fills the field.
        VARIANT_BOOL expected_handled;
        bool opened;
    } cases[] = {
        {"present", true, false, kUntouched, VARIANT_TRUE, true},
        {"present, no flag to set", true, false, std::nullopt, 0, true},
        {"absent", false, false, kUntouched, kUntouched, false},
        {"absent, already handled", false, false, VARIANT_TRUE, VARIANT_TRUE, false},
        {"only a German one", false, true, VARIANT_FALSE, VARIANT_FALSE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Place(kEnglishHelp, c.english_present);
        Place(L"lang\\german\\VRPublisher.chm", c.german_present);
        const size_t before = shell_.Requests().size();
        VARIANT_BOOL handled = c.handled.value_or(0);
        // The result is S_OK whether or not the file was found; only the flag and the recorded
        // request tell the two apart.
        EXPECT_EQ(OpenHelp(c.handled ? &handled : nullptr), S_OK);
        if (c.handled) {
            EXPECT_EQ(handled, c.expected_handled);
        }
        if (c.opened) {
            ASSERT_EQ(shell_.Requests().size(), before + 1);
            EXPECT_EQ(shell_.Requests().back(), (ShellRequest{ShellAction::Open, PathOf(kEnglishHelp), L""}));
        } else {
            EXPECT_EQ(shell_.Requests().size(), before);
        }
    }
    EXPECT_THAT(robot_.Boxes(), IsEmpty()) << "a missing help file is not reported";
    // The last row removed the English help file, so this path is given without a check that the
    // file exists.
    EXPECT_EQ(GetHelpFilePath(L"english"), PathOf(kEnglishHelp));
}

}  // namespace
}  // namespace vrp
