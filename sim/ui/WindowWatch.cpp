#include "sim/ui/WindowWatch.h"

#include "com/UniqueAny.h"
#include "sim/ui/DialogWindows.h"

#include <vector>

namespace vrp::sim {
namespace {

// The watchers of one thread, oldest first, and the hook they share. Made with the first watcher
// and gone with the last, so the thread keeps nothing once no robot watches it.
struct ThreadWatches {
    std::vector<WindowWatch*> watches;
    UniqueHhook hook;
};

thread_local ThreadWatches* t_watches = nullptr;

}  // namespace

WindowWatch::WindowWatch(WindowWatcher& watcher, UINT tick_milliseconds, TickNesting nesting)
    : watcher_(watcher), nesting_(nesting) {
    if (!t_watches) {
        t_watches = new ThreadWatches;
        t_watches->hook.reset(::SetWindowsHookExW(WH_CBT, &WindowWatch::Hook, nullptr, ::GetCurrentThreadId()));
    }
    t_watches->watches.push_back(this);
    timer_ = ::SetTimer(nullptr, 0, tick_milliseconds, &WindowWatch::Timer);
}

WindowWatch::~WindowWatch() {
    if (timer_) ::KillTimer(nullptr, timer_);
    std::erase(t_watches->watches, this);
    if (t_watches->watches.empty()) {
        delete t_watches;
        t_watches = nullptr;
    }
}

bool WindowWatch::Watching() const noexcept { return timer_ && t_watches && t_watches->hook; }

LRESULT CALLBACK WindowWatch::Hook(int code, WPARAM wparam, LPARAM lparam) noexcept {
    if (code >= 0 && t_watches) {
        try {
            if (Dispatch(code, wparam, lparam)) return 0;
        } catch (...) {
            // Out of memory: the window goes unseen here, and the robot answers it as unscripted.
        }
    }
    return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

bool WindowWatch::Dispatch(int code, WPARAM wparam, LPARAM lparam) {
    HWND window = reinterpret_cast<HWND>(wparam);
    // A copy: a watcher may go away while it hears of a window.
    const std::vector<WindowWatch*> watches = t_watches->watches;
    for (auto it = watches.rbegin(); it != watches.rend(); ++it) {
        WindowWatcher& watcher = (*it)->watcher_;
        if (code == HCBT_CREATEWND) {
            // The creation parameters carry the style the window is being made with.
            if (IsOwnTopLevelDialog(window, reinterpret_cast<CBT_CREATEWNDW*>(lparam)->lpcs->style))
                watcher.DialogCreated(window);
        } else if (code == HCBT_ACTIVATE) {
            if (IsOwnTopLevelDialog(window, ::GetWindowLongW(window, GWL_STYLE)) && watcher.DialogActivated(window))
                return true;
        } else if (code == HCBT_DESTROYWND) {
            watcher.WindowDestroyed(window);
        }
    }
    return false;
}

void CALLBACK WindowWatch::Timer(HWND, UINT, UINT_PTR timer, DWORD) noexcept {
    if (!t_watches) return;
    for (WindowWatch* watch : t_watches->watches) {
        if (watch->timer_ != timer) continue;
        watch->RunTick();
        return;
    }
}

void WindowWatch::RunTick() {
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
