#pragma once
// A window's device context with the font the window draws its text in selected, for as long as
// the object lives: what a text measured for that window must be measured with. A window without
// a font of its own draws in the system font. Nothing here throws, so it may live in a hook.
#include <windows.h>

namespace vrp::ui {

class WindowFontDc {
public:
    explicit WindowFontDc(HWND window) noexcept : window_(window), dc_(::GetDC(window)) {
        if (!dc_) return;
        auto font = reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0));
        old_ = ::SelectObject(dc_, font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(SYSTEM_FONT));
    }
    ~WindowFontDc() {
        if (!dc_) return;
        ::SelectObject(dc_, old_);
        ::ReleaseDC(window_, dc_);
    }
    WindowFontDc(const WindowFontDc&) = delete;
    WindowFontDc& operator=(const WindowFontDc&) = delete;

    HDC get() const noexcept { return dc_; }

private:
    HWND window_;
    HDC dc_;
    HGDIOBJ old_ = nullptr;
};

}  // namespace vrp::ui
