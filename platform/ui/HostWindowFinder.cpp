#include "HostWindowFinder.h"

namespace vrp::ui {
namespace {

// A frame is shown and owned by nobody; palettes (tool windows) float over one and never are one.
// Hidden top-level windows (the thread's IME window, helpers of the host or of Windows) are left
// out: a box owned by a window nobody sees would disable nothing the user can reach.
bool CouldBeFrame(HWND window) {
    return ::IsWindowVisible(window) && !::GetWindow(window, GW_OWNER) &&
           !(::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
}

// GetAncestor's GA_ROOTOWNER follows only the owners of pop-up windows (GetParent); an owned
// overlapped window (a host's palette) has its owner one step further.
HWND RootOwner(HWND window) {
    HWND root = ::GetAncestor(window, GA_ROOT);
    for (HWND owner = root ? ::GetWindow(root, GW_OWNER) : nullptr; owner; owner = ::GetWindow(owner, GW_OWNER))
        root = owner;
    return root;
}

struct Search {
    DWORD process = 0;  // 0: the windows come from one thread already
    HWND enabled = nullptr;
    HWND first = nullptr;

    HWND Best() const noexcept { return enabled ? enabled : first; }
};

// In z-order, topmost first. A disabled frame is one under a modal window; an enabled one, when
// there is one, is what the user is working in.
BOOL CALLBACK Consider(HWND window, LPARAM search_address) {
    auto& search = *reinterpret_cast<Search*>(search_address);
    if (search.process) {
        DWORD process = 0;
        ::GetWindowThreadProcessId(window, &process);
        if (process != search.process) return TRUE;
    }
    if (!CouldBeFrame(window)) return TRUE;
    if (!search.first) search.first = window;
    if (!::IsWindowEnabled(window)) return TRUE;
    search.enabled = window;
    return FALSE;
}

}  // namespace

HWND FindHostMainWindow() noexcept {
    // The active window is the frame or something it owns (a box, a dialog, a palette): the
    // frame is at the end of the owner chain. A hidden one is no frame: a window being hidden
    // can stay the thread's active window when the activation finds nowhere else to go.
    if (HWND active = ::GetActiveWindow())
        if (HWND root = RootOwner(active); root && ::IsWindowVisible(root)) return root;

    // Nothing of this thread is active (another program has the foreground, or the host's
    // frame has not been activated yet).
    Search thread;
    ::EnumThreadWindows(::GetCurrentThreadId(), Consider, reinterpret_cast<LPARAM>(&thread));
    if (HWND found = thread.Best()) return found;

    // A host whose frame lives on another thread than the one that calls the add-in.
    Search process;
    process.process = ::GetCurrentProcessId();
    ::EnumWindows(Consider, reinterpret_cast<LPARAM>(&process));
    return process.Best();
}

}  // namespace vrp::ui
