#pragma once
// Finds the host's main frame from inside the host's process. The add-in has no framework that
// knows the frame, so it takes what Windows knows about the calling thread: the frame is the
// root owner of the thread's active window, or else the first shown, unowned top-level window
// of the thread, or else of the process (one that is enabled before one that is not).
#include <windows.h>

namespace vrp::ui {

// Null when the thread and the process show no window that could be the frame.
HWND FindHostMainWindow() noexcept;

}  // namespace vrp::ui
