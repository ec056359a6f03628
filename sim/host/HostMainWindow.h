#pragma once
// The host's main frame: a real top-level window, shown and activated as a host's frame is, so
// the add-in finds it as it finds the real host's and the boxes and dialogs it owns disable it.
// (Under Wine's null graphics driver a shown window draws nowhere, and it becomes the thread's
// active and the foreground window.)
#include <windows.h>

namespace vrp::sim {

class HostMainWindow {
public:
    HostMainWindow();
    ~HostMainWindow();
    HostMainWindow(const HostMainWindow&) = delete;
    HostMainWindow& operator=(const HostMainWindow&) = delete;

    // Null when the window could not be made.
    HWND Handle() const noexcept { return window_; }

private:
    HWND window_ = nullptr;
};

}  // namespace vrp::sim
