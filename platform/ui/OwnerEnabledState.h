#pragma once
// Puts a modal window's owner back as the window found it. Under Wine closing a box or dialog
// enables its owner even when that owner was disabled before: the user could then reach it while
// what disabled it is still up. ModalOwner keeps one only for an owner it finds disabled; an
// owner that is the modal window up is enabled, and the runtime's own enabling is right.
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
