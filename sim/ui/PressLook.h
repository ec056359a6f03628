#pragma once
// A look at a box at the moment a press the robot posted reaches it, before the box handles it:
// the box is up, active, and shows what the robot's answer wrote into it, which is what a user
// sees just before the click. The press is taken from the box's own message loop (a thread hook
// on retrieved messages), so nothing races with the box being drawn. All looks of a thread share
// one hook; each hears every press. A box pressed before its modal loop has shown it is shown
// first.
#include <windows.h>

#include <functional>

namespace vrp::sim {

class PressLook {
public:
    // box: the top-level dialog or message box of this thread; button: the id pressed.
    using Look = std::function<void(HWND box, int button)>;

    explicit PressLook(Look look);
    ~PressLook();
    PressLook(const PressLook&) = delete;
    PressLook& operator=(const PressLook&) = delete;

    bool Watching() const noexcept;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wparam, LPARAM lparam) noexcept;

    Look look_;
};

}  // namespace vrp::sim
