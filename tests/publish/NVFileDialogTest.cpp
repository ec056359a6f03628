// The file dialog through the real save-as dialog of the system, driven by the UI robot: the
// frame's size against the one the system makes and the scaled one, its controls inside it, the
// sized flag, the chosen path, a cancel, and what the dialog starts with.
#include "publish/NVFileDialog.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/UiRobot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vrp {
namespace {

constexpr int kFileNameCombo = 0x47c;  // cmb13: the file name box of the Explorer-style dialog
constexpr int kTypeCombo = 0x470;      // cmb1: the file type list
constexpr DWORD kSaveFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;

struct Seen {
    SIZE frame{};
    std::wstring title;
    std::wstring file_name;
    std::vector<int> controls_outside;  // of the file name, type list and the two buttons
};

bool Inside(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

test::UiRobot::Step Look(Seen& seen) {
    return test::UiRobot::Inspect([&seen](HWND frame) {
        RECT rect{};
        ::GetWindowRect(frame, &rect);
        seen.frame = {rect.right - rect.left, rect.bottom - rect.top};
        RECT client{};
        ::GetClientRect(frame, &client);
        ::MapWindowPoints(frame, nullptr, reinterpret_cast<POINT*>(&client), 2);
        for (int id : {kFileNameCombo, kTypeCombo, IDOK, IDCANCEL}) {
            HWND control = ::GetDlgItem(frame, id);
            RECT place{};
            if (!control || !::IsWindowVisible(control) || !::GetWindowRect(control, &place) || !Inside(client, place))
                seen.controls_outside.push_back(id);
        }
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

SIZE ScaledFrame() {
    HDC screen = ::GetDC(nullptr);
    const SIZE size{static_cast<LONG>(440 * (::GetDeviceCaps(screen, LOGPIXELSX) / 94.0)),
                    static_cast<LONG>(300 * (::GetDeviceCaps(screen, LOGPIXELSY) / 96.0))};
    ::ReleaseDC(nullptr, screen);
    return size;
}

// The frame the system makes for the same save-as dialog without the add-in's sizing.
SIZE SystemFrame(HWND owner, const std::wstring& folder) {
    wchar_t file[MAX_PATH] = L"Bracket";
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = L"Verrano File (*.txvrpkg)\0*.txvrpkg\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = folder.c_str();
    ofn.lpstrDefExt = L"txvrpkg";
    ofn.Flags = kSaveFlags | OFN_EXPLORER | OFN_ENABLESIZING;
    Seen seen;
    test::UiRobot robot;
    robot.AnswerDialog({Look(seen), {test::UiRobot::Press, IDCANCEL}});
    EXPECT_FALSE(::GetSaveFileNameW(&ofn));
    EXPECT_TRUE(seen.controls_outside.empty()) << "the system's own layout";
    return seen.frame;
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

TEST_F(FileDialog, SavesAsTheChosenPathInAFrameThatShowsItsControls) {
    const SIZE system_frame = SystemFrame(owner_, folder_.Path());
    const std::wstring chosen = folder_.PathOf(L"Bracket-Mill.txvrpkg");
    NVFileDialog dialog(false, L".txvrpkg", L"Bracket", kSaveFlags, L"Verrano File (*.txvrpkg)|*.txvrpkg||", owner_);
    dialog.SetInitialFolder(folder_.Path());
    Seen seen;
    test::UiRobot robot;
    robot.AnswerDialog({Look(seen), Choose(folder_.PathOf(L"Bracket-Mill")), {test::UiRobot::Press, IDOK}});

    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathName(), chosen) << "the default extension is appended after one dot";
    // The larger of the two in each direction: the scaled size where the system's is smaller,
    // and never less than the system's.
    const SIZE scaled = ScaledFrame();
    EXPECT_EQ(seen.frame.cx, std::max(scaled.cx, system_frame.cx));
    EXPECT_EQ(seen.frame.cy, std::max(scaled.cy, system_frame.cy));
    EXPECT_TRUE(seen.controls_outside.empty()) << "the file name, the type list and the buttons are in the frame";
    EXPECT_TRUE(dialog.Sized()) << "the selection change ends the sizing";
    EXPECT_EQ(seen.file_name, L"Bracket");
    EXPECT_FALSE(seen.title.empty()) << "an empty title leaves the system's own";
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

TEST(FileDialogFrame, GrowsToTheScaledSizeOnlyWhereTheSystemsFrameIsSmaller) {
    struct Case {
        SIZE system_made;
        double horizontal, vertical;
        SIZE expected;
    };
    const Case cases[] = {
        {{565, 387}, 96 / 94.0, 1.0, {565, 387}},   // Wine's frame at 96 pixels per inch
        {{844, 561}, 144 / 94.0, 1.5, {844, 561}},  // and at 144
        {{300, 200}, 96 / 94.0, 1.0, {449, 300}},   // smaller both ways
        {{700, 250}, 144 / 94.0, 1.5, {700, 450}},  // wide enough, too low
        {{400, 500}, 96 / 94.0, 1.0, {449, 500}},   // high enough, too narrow
    };
    for (const Case& c : cases) {
        const SIZE size = NVFileDialog::FrameSize(c.system_made, c.horizontal, c.vertical);
        EXPECT_EQ(size.cx, c.expected.cx) << c.system_made.cx << " x " << c.system_made.cy;
        EXPECT_EQ(size.cy, c.expected.cy) << c.system_made.cx << " x " << c.system_made.cy;
    }
}

}  // namespace
}  // namespace vrp
