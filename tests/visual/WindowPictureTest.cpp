// The robot's pictures on a real display: a picture is what the screen shows of the window, its
// frame, title bar and controls included. Run by scripts/visual-run (Xvfb, Wine's x11 driver).
#include "com/UniqueAny.h"
#include "sim/ui/WindowPicture.h"
#include "tests/support/UiRobot.h"
#include "ui/GdiSelection.h"
#include "ui/WindowDc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace vrp::test {
namespace {

// What the screen shows in the window's rectangle, rows as a WindowPicture holds them.
sim::WindowPicture ScreenAt(HWND window) {
    RECT bounds{};
    ::GetWindowRect(window, &bounds);
    sim::WindowPicture shown{bounds.right - bounds.left, bounds.bottom - bounds.top, {}};
    const ui::WindowDc screen = ui::WindowDc::Client(nullptr);
    const UniqueMemoryDc memory(::CreateCompatibleDC(screen.get()));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = shown.width;
    info.bmiHeader.biHeight = -shown.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    const UniqueHbitmap bitmap(::CreateDIBSection(memory.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!screen.get() || !memory || !bitmap || !bits) return {};
    {
        const ui::GdiSelection selected(memory.get(), bitmap.get());
        ::BitBlt(memory.get(), 0, 0, shown.width, shown.height, screen.get(), bounds.left, bounds.top, SRCCOPY);
    }
    ::GdiFlush();
    const size_t row = static_cast<size_t>(shown.width) * 3, stride = (row + 3) & ~size_t{3};
    shown.bgr.resize(row * shown.height);
    for (int y = 0; y < shown.height; ++y)
        std::memcpy(shown.bgr.data() + row * y, static_cast<const uint8_t*>(bits) + stride * y, row);
    return shown;
}

size_t Colours(const sim::WindowPicture& picture, int first_row, int rows) {
    std::set<uint32_t> colours;
    for (int y = first_row; y < first_row + rows && y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* p = &picture.bgr[(static_cast<size_t>(y) * picture.width + x) * 3];
            colours.insert(p[0] | p[1] << 8 | p[2] << 16);
        }
    return colours.size();
}

TEST(WindowPicture, IsWhatTheScreenShowsOfTheWholeWindow) {
    sim::WindowPicture picture, screen;
    UiRobot robot;
    robot.AnswerDialog({UiRobot::Inspect([&](HWND box) {
                            picture = sim::TakePicture(box);
                            screen = ScreenAt(box);
                        }),
                        {UiRobot::Press, IDOK}});
    ::MessageBoxW(nullptr, L"The package was published.", L"Picture test", MB_OK | MB_ICONINFORMATION);

    ASSERT_TRUE(picture);
    ASSERT_EQ(picture.width, screen.width);
    ASSERT_EQ(picture.height, screen.height);
    EXPECT_TRUE(picture.bgr == screen.bgr) << "the picture differs from the screen";
    // Drawn, not blank: the title bar holds its text, the client area the message and the button.
    const int caption = ::GetSystemMetrics(SM_CYCAPTION);
    EXPECT_GT(Colours(picture, 0, caption), 2u);
    EXPECT_GT(Colours(picture, caption + 4, picture.height - caption - 4), 2u);
}

}  // namespace
}  // namespace vrp::test
