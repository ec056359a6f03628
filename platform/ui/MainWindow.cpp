#include "MainWindow.h"

#include "HostWindowFinder.h"

namespace vrp::ui {
namespace {

// Touched on the host's UI thread only, which runs the commands one inside the other.
HWND g_declared_window = nullptr;
HWND g_command_window = nullptr;

HWND IfAlive(HWND window) noexcept { return window && ::IsWindow(window) ? window : nullptr; }

}  // namespace

HWND ApplicationMainWindow() noexcept {
    if (HWND declared = IfAlive(g_declared_window)) return declared;
    return IfAlive(g_command_window);
}

void SetApplicationMainWindow(HWND window) noexcept { g_declared_window = window; }

OwnerWindowScope::OwnerWindowScope() noexcept : enclosing_(g_command_window) {
    if (HWND found = FindHostMainWindow()) g_command_window = found;
}

OwnerWindowScope::~OwnerWindowScope() { g_command_window = enclosing_; }

HWND ModalWindowOver(HWND owner) noexcept {
    if (!owner || ::IsWindowEnabled(owner)) return owner;
    HWND popup = ::GetLastActivePopup(owner);
    return popup && popup != owner && ::IsWindowVisible(popup) && ::IsWindowEnabled(popup) ? popup : owner;
}

}  // namespace vrp::ui
