/*
 * Boxes get their owner from a raw handle in the UI context; nested scopes save and restore it, so
 * they must end in reverse order.
 */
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

HWND ModalWindowOver(HWND owner) noexcept {
    if (!owner || ::IsWindowEnabled(owner)) return owner;
    HWND popup = ::GetLastActivePopup(owner);
    // With no popup open, GetLastActivePopup returns owner itself, so the disabled owner is the
    // answer.
    return popup && popup != owner && ::IsWindowVisible(popup) && ::IsWindowEnabled(popup) ? popup : owner;
}

}  // namespace vrp::ui
