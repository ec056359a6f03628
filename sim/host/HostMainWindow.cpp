/*
 * Gives the simulated host a visible top-level frame for as long as the object lives. Failure is
 * not thrown: window_ then holds no window.
 */
#include "sim/host/HostMainWindow.h"

namespace vrp::sim {
namespace {

constexpr wchar_t kClassName[] = L"VerranoHostSimFrame";

// Registers on the first call only; a failure is remembered as 0 and not tried again.
ATOM FrameClass() {
    static const ATOM atom = [] {
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = ::DefWindowProcW;
        window_class.hInstance = ::GetModuleHandleW(nullptr);
        window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        // Windows expects a system colour index plus one here.
        window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        window_class.lpszClassName = kClassName;
        return ::RegisterClassExW(&window_class);
    }();
    return atom;
}

}  // namespace

HostMainWindow::HostMainWindow() {
    if (!FrameClass()) return;
    window_ = ::CreateWindowExW(0, kClassName, L"Verrano Host", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                800, 600, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (window_) ::ShowWindow(window_, SW_SHOWNORMAL);
}

HostMainWindow::~HostMainWindow() {
    // Windows lets only the thread that created a window destroy it, so this object must end on
    // the thread it began on.
    if (window_) ::DestroyWindow(window_);
}

}  // namespace vrp::sim
