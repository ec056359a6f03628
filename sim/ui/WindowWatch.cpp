/*
 * Feeds one thread's dialog events and timer ticks to WindowWatcher objects. Each watch joins the
 * thread's shared CBT hook and starts its own timer. Hook passes events through Dispatch to the
 * watchers, newest first, while Timer finds the one watch that owns the timer and runs its tick.
 * Exceptions are caught before they can reach the system's callback code.
 */
#include "sim/ui/WindowWatch.h"

#include "sim/ui/DialogWindows.h"
#include "sim/ui/ThreadHookList.h"

#include <vector>

namespace vrp::sim {
namespace {

using ThreadWatches = ThreadHookList<WindowWatch>;

}  // namespace

WindowWatch::WindowWatch(WindowWatcher& watcher, UINT tick_milliseconds, TickNesting nesting)
    : watcher_(watcher), nesting_(nesting) {
    ThreadWatches::Join(this, WH_CBT, &WindowWatch::Hook);
    // With no window, the system picks the timer's id, and Timer later finds this watch by it.
    timer_ = ::SetTimer(nullptr, 0, tick_milliseconds, &WindowWatch::Timer);
}

WindowWatch::~WindowWatch() {
    if (timer_) ::KillTimer(nullptr, timer_);
    ThreadWatches::Leave(this);
}

bool WindowWatch::Watching() const noexcept { return timer_ && ThreadWatches::Hooked(); }

LRESULT CALLBACK WindowWatch::Hook(int code, WPARAM wparam, LPARAM lparam) noexcept {
    if (code >= 0 && ThreadWatches::Hooked()) {
        try {
            // Returning 0 lets the activation proceed, but the next hook in the chain is not
            // called.
            if (Dispatch(code, wparam, lparam)) return 0;
        } catch (...) {
            // Out of memory: the window goes unseen here, and the robot answers it as unscripted.
        }
    }
    return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

bool WindowWatch::Dispatch(int code, WPARAM wparam, LPARAM lparam) {
    HWND window = reinterpret_cast<HWND>(wparam);
    const std::vector<WindowWatch*> watches = ThreadWatches::Members();
    for (auto it = watches.rbegin(); it != watches.rend(); ++it) {
        if (!ThreadWatches::Present(*it)) continue;
        WindowWatcher& watcher = (*it)->watcher_;
        if (code == HCBT_CREATEWND) {
            // The creation parameters carry the style the window is being made with.
            if (IsOwnTopLevelDialog(window, reinterpret_cast<CBT_CREATEWNDW*>(lparam)->lpcs->style))
                watcher.DialogCreated(window);
        } else if (code == HCBT_ACTIVATE) {
            // A watcher that returns true claims the activation, and older watches don't hear of
            // it.
            if (IsOwnTopLevelDialog(window, ::GetWindowLongW(window, GWL_STYLE)) && watcher.DialogActivated(window))
                return true;
        } else if (code == HCBT_DESTROYWND) {
            // Reported without a dialog check, so watchers must expect windows they never tracked.
            watcher.WindowDestroyed(window);
        }
    }
    return false;
}

void CALLBACK WindowWatch::Timer(HWND, UINT, UINT_PTR timer, DWORD) noexcept {
    if (WindowWatch* watch = ThreadWatches::Find([timer](const WindowWatch& w) { return w.timer_ == timer; }))
        watch->RunTick();
}

void WindowWatch::RunTick() {
    // A tick whose work pumps messages can be re-entered by its own timer. Refused drops that
    // inner tick; otherwise it runs, and only the outermost call clears ticking_.
    if (ticking_ && nesting_ == TickNesting::Refused) return;
    const bool outer = !ticking_;
    ticking_ = true;
    try {
        watcher_.Tick();
    } catch (...) {
        // Out of memory: the next tick tries again.
    }
    if (outer) ticking_ = false;
}

}  // namespace vrp::sim
