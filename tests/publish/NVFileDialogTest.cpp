// The file dialog through the real save-as dialog of the system, driven by the UI robot: the
// frame's size, the sized flag, the chosen path, a cancel, and what the dialog starts with.
#include "publish/NVFileDialog.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/UiRobot.h"

#include <gtest/gtest.h>

#include <string>

namespace vrp {
namespace {

constexpr int kFileNameCombo = 0x47c;  // cmb13: the file name box of the Explorer-style dialog

// Filled by a robot step while the dialog is up and read by the test once DoModal has returned.
struct Seen {
    SIZE frame{};
    std::wstring title;
    std::wstring file_name;
};

// The step keeps a reference to the caller's Seen, which must therefore outlive the dialog's run.
test::UiRobot::Step Look(Seen& seen) {
    return test::UiRobot::Inspect([&seen](HWND frame) {
        RECT rect{};
        ::GetWindowRect(frame, &rect);
        seen.frame = {rect.right - rect.left, rect.bottom - rect.top};
        wchar_t text[512] = {};
        ::GetWindowTextW(frame, text, 512);
        seen.title = text;
        ::SendMessageW(frame, CDM_GETSPEC, 512, reinterpret_cast<LPARAM>(text));
        seen.file_name = text;
    });
}

// The path is captured by value: callers pass temporaries that are gone by the time the dialog
// opens and the step runs.
test::UiRobot::Step Choose(const std::wstring& path) {
    return test::UiRobot::Inspect([path](HWND frame) {
        ::SendMessageW(frame, CDM_SETCONTROLTEXT, kFileNameCombo, reinterpret_cast<LPARAM>(path.c_str()));
    });
}

// Repeats the dialog's scaling with its two different divisors, truncating to whole pixels. At 96
// dpi the width is 440 * 96 / 94 = 449 and the height 300; at 144 dpi they are 674 and 450.
SIZE ExpectedFrame() {
    HDC screen = ::GetDC(nullptr);
    const SIZE size{static_cast<LONG>(440 * (::GetDeviceCaps(screen, LOGPIXELSX) / 94.0)),
                    static_cast<LONG>(300 * (::GetDeviceCaps(screen, LOGPIXELSY) / 96.0))};
    ::ReleaseDC(nullptr, screen);
    return size;
}

class FileDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // STATIC is a system window class, so nothing has to be registered, and without WS_VISIBLE
        // the owner never shows on screen.
        owner_ = ::CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr,
                                   nullptr, nullptr);
        ASSERT_TRUE(owner_);
    }
    void TearDown() override { ::DestroyWindow(owner_); }

    test::ScratchFolder folder_{L"vrp-dialog"};
    HWND owner_ = nullptr;
};

TEST_F(FileDialog, SavesAsTheChosenPathAtTheScaledSize) {
    const std::wstring chosen = folder_.PathOf(L"Bracket-Mill.txvrpkg");
    NVFileDialog dialog(false, L".txvrpkg", L"Bracket", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                        L"Verrano File (*.txvrpkg)|*.txvrpkg||", owner_);
    dialog.SetInitialFolder(folder_.Path());
    Seen seen;
    test::UiRobot robot;
    // Look comes before Choose, so it reads the name the dialog started with and not the typed
    // one. The typed name has no extension; the expected path does.
    robot.AnswerDialog({Look(seen), Choose(folder_.PathOf(L"Bracket-Mill")), {test::UiRobot::Press, IDOK}});

    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathName(), chosen) << "the default extension is appended after one dot";
    const SIZE expected = ExpectedFrame();
    EXPECT_EQ(seen.frame.cx, expected.cx);
    EXPECT_EQ(seen.frame.cy, expected.cy);
    EXPECT_TRUE(dialog.Sized()) << "the selection change ends the sizing";
    EXPECT_EQ(seen.file_name, L"Bracket");
    EXPECT_FALSE(seen.title.empty()) << "an empty title leaves the system's own";
    // Fatal, because the next line indexes the first box.
    ASSERT_EQ(robot.Boxes().size(), 1u);
    EXPECT_EQ(robot.Boxes()[0].owner, owner_);
}

TEST_F(FileDialog, CancelChoosesNothing) {
    // Extension, name and filter are all empty here, so the path expected after the cancel is
    // empty as well.
    NVFileDialog dialog(false, L"", L"", 0x1008, L"", owner_);
    dialog.SetTitle(L"Reference file");
    Seen seen;
    test::UiRobot robot;
    robot.AnswerDialog({Look(seen), {test::UiRobot::Press, IDCANCEL}});
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.GetPathName(), L"");
    EXPECT_EQ(seen.title, L"Reference file");
}

}  // namespace
}  // namespace vrp
