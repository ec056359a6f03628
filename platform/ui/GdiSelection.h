#pragma once
// An object selected into a device context for as long as this lives; the one it replaced is
// selected back, so the context can be released or deleted with its own objects in it.
#include <windows.h>

namespace vrp::ui {

class GdiSelection {
public:
    GdiSelection(HDC dc, HGDIOBJ object) noexcept : dc_(dc), old_(::SelectObject(dc, object)) {}
    ~GdiSelection() {
        if (old_) ::SelectObject(dc_, old_);
    }
    GdiSelection(const GdiSelection&) = delete;
    GdiSelection& operator=(const GdiSelection&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

}  // namespace vrp::ui
