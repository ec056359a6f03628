// The About dialog as the About command shows it, read back by the UI robot, and the build date
// it shows.
#include "support/AboutDlg.h"

#include "tests/support/ReplacedContext.h"
#include "tests/support/ScratchAddinFolder.h"
#include "tests/support/UiRobot.h"
#include "ui/MainWindow.h"
#include "ResourceIds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace vrp {
namespace {

using test::UiRobot;
using testing::IsEmpty;

TEST(FormatBuildDate, WritesYearMonthDayAndTheDateSpelledOut) {
    const struct {
        const char* date;
        const wchar_t* expected;
    } cases[] = {
        {"Nov 13 2025", L"2025/1113 (13-Nov-2025)"},
        {"Jan  5 2026", L"2026/0105 (05-Jan-2026)"},  // the compiler pads a day below 10 with a space
        {"Mar  3 2026", L"2026/0303 (03-Mar-2026)"},
        {"Dec 31 2029", L"2029/1231 (31-Dec-2029)"},
        {"Foo 13 2025", L"2025/0013 (13-Foo-2025)"},  // a month not in the list counts as 0
        {"", L"0000/0000 (00--0000)"},
        {nullptr, L"0000/0000 (00--0000)"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatBuildDate(c.date), c.expected) << (c.date ? c.date : "null");
}

TEST(GetMonthNumber, CountsFromJanuaryAndKnowsOnlyTheExactAbbreviations) {
    const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(GetMonthNumber(months[i]), i + 1) << months[i];
    for (const char* other : {"jan", "JAN", "January", "Ja", "", "Mär", "Jan "}) EXPECT_EQ(GetMonthNumber(other), 0) << other;
}

// Run from build/bin: the dialog, its texts and the logo come from the English language library.
class AboutDialog : public testing::Test {
protected:
    test::ReplacedContext context_;  // where a test declares its main window
    UiRobot robot_;
};

TEST_F(AboutDialog, ShowsVersionServicePackBuildDateYearsAndTheLogo) {
    robot_.Answer(IDOK);
    ShowAboutDialog();

    ASSERT_EQ(robot_.Boxes().size(), 1u);
    const auto& box = robot_.Boxes()[0];
    EXPECT_FALSE(box.message_box);
    EXPECT_EQ(box.owner, nullptr) << "no main window was declared";
    EXPECT_EQ(box.ControlText(IDC_ABOUT_VERSION), L"2026");
    EXPECT_EQ(box.ControlText(IDC_ABOUT_SERVICE_PACK), L"SP0");
    EXPECT_EQ(box.ControlText(IDC_ABOUT_YEARS), L"2025/2026");

    // The build date is the day the add-in's code was compiled: check its shape and that its
    // two halves tell the same date.
    const std::wstring date = box.ControlText(IDC_ABOUT_BUILD_DATE);
    int year = 0, month = 0, day = 0, day_again = 0, year_again = 0;
    wchar_t month_name[4] = {};
    ASSERT_EQ(std::swscanf(date.c_str(), L"%4d/%2d%2d (%2d-%3l[A-Za-z]-%4d)", &year, &month, &day, &day_again,
                           month_name, &year_again),
              6)
        << testing::PrintToString(date);
    EXPECT_EQ(date.size(), 23u);
    EXPECT_GE(year, 2025);
    EXPECT_EQ(year_again, year);
    EXPECT_EQ(day_again, day);
    EXPECT_EQ(GetMonthNumber(std::string(month_name, month_name + 3)), month);
    EXPECT_EQ(FormatBuildDate((std::string(month_name, month_name + 3) + " " + std::to_string(day) + " " +
                               std::to_string(year)).c_str()),
              date);

    const test::BoxControl* logo = box.Control(IDC_ABOUT_LOGO);
    ASSERT_NE(logo, nullptr);
    EXPECT_TRUE(logo->has_image);
    EXPECT_EQ(logo->image_size.cx, 109);
    EXPECT_EQ(logo->image_size.cy, 66);
    EXPECT_FALSE(box.buttons.empty());
}

TEST_F(AboutDialog, IsModalToTheMainWindow) {
    HWND main_window = ::CreateWindowExW(0, L"STATIC", L"main window", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                         nullptr, nullptr, nullptr);
    ASSERT_NE(main_window, nullptr);
    context_.Ui().declared_main_window = main_window;
    robot_.Answer(IDCANCEL);  // the Escape key
    ShowAboutDialog();
    ASSERT_EQ(robot_.Boxes().size(), 1u);
    EXPECT_EQ(robot_.Boxes()[0].owner, main_window);
    EXPECT_FALSE(robot_.Boxes()[0].owner_enabled);
    EXPECT_TRUE(::IsWindowEnabled(main_window));
    ::DestroyWindow(main_window);
}

// A main window the host disabled itself, with nothing of ours over it, owns the dialog and is
// left disabled by it.
TEST_F(AboutDialog, LeavesAMainWindowDisabledBeforeItDisabled) {
    HWND main_window = ::CreateWindowExW(0, L"STATIC", L"main window", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                         nullptr, nullptr, nullptr);
    ASSERT_NE(main_window, nullptr);
    context_.Ui().declared_main_window = main_window;
    ::EnableWindow(main_window, FALSE);
    robot_.Answer(IDOK);
    ShowAboutDialog();
    ASSERT_EQ(robot_.Boxes().size(), 1u);
    EXPECT_EQ(robot_.Boxes()[0].owner, main_window);
    EXPECT_FALSE(::IsWindowEnabled(main_window));
    ::DestroyWindow(main_window);
}

// It used to do nothing at all, and the user could not tell the command from a dead button.
TEST(AboutDialogWithoutLibrary, SaysSoWhenTheTemplateIsMissing) {
    test::ScratchAddinFolder addin;  // no lang\: the dialog template is nowhere
    UiRobot robot;
    EXPECT_EQ(AboutDlg(nullptr).DoModal(), -1);
    EXPECT_THAT(robot.Boxes(), IsEmpty());
    robot.Answer(IDOK);
    ShowAboutDialog();
    ASSERT_EQ(robot.Boxes().size(), 1u);
    EXPECT_EQ(robot.Boxes()[0].icon, test::BoxIcon::Error);
    EXPECT_EQ(robot.Boxes()[0].title, L"Verrano Publisher");
    EXPECT_THAT(robot.Boxes()[0].text, testing::HasSubstr(L"language files are missing or damaged"));
}

}  // namespace
}  // namespace vrp
