#pragma once
// The window that owns the add-in's boxes and dialogs. The add-in runs inside the host's process
// and owns no frame of its own, so each command finds the host's frame when it starts
// (OwnerWindowScope) and its boxes, dialogs and file dialogs are owned by that window: Windows
// keeps the host disabled while they are up. When no window is found they show without an owner.
#include <windows.h>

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

// The window a box meant for owner must be owned by: owner, or the modal dialog that is up over
// it (owner disabled, the dialog its last active popup). Owned by the disabled owner, the box
// would leave that dialog usable underneath it.
HWND ModalWindowOver(HWND owner) noexcept;

}  // namespace vrp::ui
