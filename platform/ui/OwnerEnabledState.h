#pragma once
// Puts a modal window's owner back as the window found it. Closing a box or dialog enables its
// owner even when that owner was disabled before (by a box or dialog still open beneath, which
// a command run from its message loop sits on): the user could then reach the owner while that
// one is still up.
#include <windows.h>

namespace vrp::ui {

class OwnerEnabledState {
public:
    explicit OwnerEnabledState(HWND owner) noexcept
        : owner_(owner), was_enabled_(owner && ::IsWindowEnabled(owner)) {}
    ~OwnerEnabledState() {
        if (owner_ && ::IsWindow(owner_)) ::EnableWindow(owner_, was_enabled_ ? TRUE : FALSE);
    }
    OwnerEnabledState(const OwnerEnabledState&) = delete;
    OwnerEnabledState& operator=(const OwnerEnabledState&) = delete;

private:
    HWND owner_;
    bool was_enabled_;
};

}  // namespace vrp::ui
