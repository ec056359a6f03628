#include "MainWindow.h"

namespace vrp::ui {
namespace {
HWND g_main_window = nullptr;
}

HWND ApplicationMainWindow() noexcept { return g_main_window && ::IsWindow(g_main_window) ? g_main_window : nullptr; }

void SetApplicationMainWindow(HWND window) noexcept { g_main_window = window; }

}  // namespace vrp::ui
