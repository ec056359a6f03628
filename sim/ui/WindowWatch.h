#pragma once
// How the UI robot sees the boxes and dialogs of the thread it was made on. All watchers of a
// thread share one window-creation hook, the newest watcher hearing first (it may keep an
// activation from those made before it); each has a thread timer of its own, which the modal loop
// of whichever box is up dispatches. Only this thread's top-level dialogs are reported: under
// load Wine reports other processes' windows to a thread hook as well.
#include <windows.h>

namespace vrp::sim {

class WindowWatcher {
public:
    virtual ~WindowWatcher() = default;
    // A dialog of this thread is being made (not yet shown, its controls not yet there).
    virtual void DialogCreated(HWND) {}
    // True: the activation is this watcher's alone; older watchers do not hear of it.
    virtual bool DialogActivated(HWND) { return false; }
    // Any window of this thread, a dialog's controls included, is going away.
    virtual void WindowDestroyed(HWND) {}
    virtual void Tick() {}
};

// Whether a watcher's Tick may run again from inside one of its own Ticks (a handler it is
// answering may run a message loop that dispatches its timer).
enum class TickNesting { Refused, Allowed };

class WindowWatch {
public:
    WindowWatch(WindowWatcher& watcher, UINT tick_milliseconds, TickNesting nesting);
    ~WindowWatch();
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    // The hook and the timer are both in place.
    bool Watching() const noexcept;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wparam, LPARAM lparam) noexcept;
    static void CALLBACK Timer(HWND, UINT, UINT_PTR timer, DWORD) noexcept;
    // True when a watcher kept the event to itself.
    static bool Dispatch(int code, WPARAM wparam, LPARAM lparam);
    void RunTick();

    WindowWatcher& watcher_;
    TickNesting nesting_;
    UINT_PTR timer_ = 0;
    bool ticking_ = false;
};

}  // namespace vrp::sim
