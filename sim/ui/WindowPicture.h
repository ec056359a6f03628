#pragma once
// A picture of a window as the screen shows it, frame and title bar included, taken from inside
// the process: the window is drawn anew at once and its window DC copied. Measured under Wine's
// x11 driver (Xvfb, no window manager, Wine drawing the frames): PrintWindow, with or without
// PW_RENDERFULLCONTENT, leaves the frame and the child controls out; the window DC holds both.
// Under the null driver the copy is blank, as nothing is drawn.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vrp::sim {

struct WindowPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgr;  // top-down rows of width * 3 bytes, blue first, no padding

    explicit operator bool() const noexcept { return width > 0 && height > 0; }
};

// Empty when the window is gone, hidden or has no size.
WindowPicture TakePicture(HWND window);

// Writes the picture as a PNG file (the system's WIC encoder; COM must be initialised on this
// thread). Empty on success, else why not.
std::wstring SavePng(const WindowPicture& picture, const std::wstring& path);

}  // namespace vrp::sim
