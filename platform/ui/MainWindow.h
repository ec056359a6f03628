#pragma once
// The application's main window, as far as the add-in knows one. The add-in runs inside the
// host's process and owns no frame of its own, so there is none unless the host process
// declared one; boxes and dialogs then have no owner.
#include <windows.h>

namespace vrp::ui {

HWND ApplicationMainWindow() noexcept;
void SetApplicationMainWindow(HWND window) noexcept;

}  // namespace vrp::ui
