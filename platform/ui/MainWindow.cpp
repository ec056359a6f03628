#include "MainWindow.h"

#include "HostWindowFinder.h"
#include "ui/UiContext.h"

namespace vrp::ui {
namespace {

HWND IfAlive(HWND window) noexcept { return window && ::IsWindow(window) ? window : nullptr; }

}  // namespace

HWND ApplicationMainWindow() noexcept {
    const UiContext& context = CurrentUiContext();
    // A handle can outlive its window: a destroyed declared window falls through to the command's.
    if (HWND declared = IfAlive(context.declared_main_window)) return declared;
    return IfAlive(context.command_window);
}

// The host's UI thread runs the commands one inside the other.
OwnerWindowScope::OwnerWindowScope() noexcept
    : context_(CurrentUiContext()), enclosing_(context_.command_window) {
    if (HWND found = FindHostMainWindow()) context_.command_window = found;
}

OwnerWindowScope::~OwnerWindowScope() { context_.command_window = enclosing_; }

// A few steps at most: a box over a dialog over a box. The bound only guards against a cycle.
HWND ModalWindowOver(HWND owner) noexcept {
    HWND window = owner;
    for (int depth = 0; depth < 16 && window && !::IsWindowEnabled(window); ++depth) {
        HWND popup = ::GetLastActivePopup(window);
        // Not asked to be visible: Wine activates a box before it first shows it, and a command
        // can run from the box's loop in between.
        if (!popup || popup == window) break;
        window = popup;
    }
    return window && ::IsWindowEnabled(window) ? window : owner;
}

ModalOwner::ModalOwner(HWND parent) noexcept
    : window_(parent ? parent : ModalWindowOver(ApplicationMainWindow())) {
    if (window_ && !::IsWindowEnabled(window_)) disabled_owner_.emplace(window_);
}

}  // namespace vrp::ui
