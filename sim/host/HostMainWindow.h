#pragma once
// The host's main frame: a real, hidden top-level window, so boxes and dialogs the add-in
// parents to it behave as they do inside the host.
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
