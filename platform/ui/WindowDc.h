#pragma once
// A device context a window lends (GetDC, GetWindowDC), given back to that window when its
// owner goes. A null window lends the screen's.
#include <windows.h>

namespace vrp::ui {

class WindowDc {
public:
    // The client area's context; of the whole screen for a null window.
    static WindowDc Client(HWND window) noexcept { return WindowDc(window, ::GetDC(window)); }
    // The whole window's, frame and title bar included.
    static WindowDc Whole(HWND window) noexcept { return WindowDc(window, ::GetWindowDC(window)); }

    ~WindowDc() {
        if (dc_) ::ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;

    HDC get() const noexcept { return dc_; }

private:
    WindowDc(HWND window, HDC dc) noexcept : window_(window), dc_(dc) {}

    HWND window_;
    HDC dc_;
};

}  // namespace vrp::ui
