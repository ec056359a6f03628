#pragma once
// The window that owns the add-in's boxes and dialogs. The add-in runs inside the host's process
// and owns no frame of its own, so each command finds the host's frame when it starts
// (OwnerWindowScope). Every box, dialog and file dialog is owned by the modal window that is up
// over that frame (a box, or a dialog of ours or the host's), else by the frame: the runtime
// then disables exactly the window under it and enables it again when it closes. When no frame
// is found they show without an owner.
#include "ui/OwnerEnabledState.h"

#include <windows.h>

#include <optional>

namespace vrp::ui {

struct UiContext;

// The main window declared in the UI context when there is one (tests do, to know the owner
// beforehand), else the window of the command that runs; null outside a command and when none
// was found.
HWND ApplicationMainWindow() noexcept;

// Made at the start of each command and page notification that may show a box or dialog: finds
// the host's frame and makes it the owner until it goes, when the owner of an enclosing command
// comes back (a command run from a box's message loop is nested in the one that showed it). A
// nested command that finds no window keeps the enclosing command's.
class OwnerWindowScope {
public:
    OwnerWindowScope() noexcept;
    ~OwnerWindowScope();
    OwnerWindowScope(const OwnerWindowScope&) = delete;
    OwnerWindowScope& operator=(const OwnerWindowScope&) = delete;

private:
    UiContext& context_;  // the one whose owner it changed, which gets the enclosing owner back
    HWND enclosing_;
};

// The window a box meant for owner must be owned by: owner, or the modal window that is up over
// it (owner disabled, the window its last active popup, followed up while that one is disabled
// in turn, and enabled itself). Owned by the disabled owner, the box would leave that window
// usable underneath it.
HWND ModalWindowOver(HWND owner) noexcept;

// The owner of one box or dialog for as long as it is up: the caller's parent when it has one,
// else the modal window over the application's main window, else that window.
class ModalOwner {
public:
    explicit ModalOwner(HWND parent = nullptr) noexcept;
    ModalOwner(const ModalOwner&) = delete;
    ModalOwner& operator=(const ModalOwner&) = delete;

    HWND get() const noexcept { return window_; }

private:
    HWND window_;
    // Only for an owner that is disabled already, with no window of this thread over it (the
    // host's own doing): Wine enables a modal window's owner when it closes whatever state it
    // found it in.
    std::optional<OwnerEnabledState> disabled_owner_;
};

}  // namespace vrp::ui
