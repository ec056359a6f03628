#include "sim/ui/PressLook.h"

#include "com/UniqueAny.h"
#include "sim/ui/DialogWindows.h"

#include <vector>

namespace vrp::sim {
namespace {

struct ThreadLooks {
    std::vector<PressLook*> looks;
    UniqueHhook hook;
};
thread_local ThreadLooks* t_looks = nullptr;

// A click the robot posted: a user's click is sent by the button, never posted to the box.
bool IsPostedPress(const MSG& message) {
    return message.message == WM_COMMAND && HIWORD(message.wParam) == BN_CLICKED && message.hwnd &&
           IsOwnTopLevelDialog(message.hwnd, ::GetWindowLongW(message.hwnd, GWL_STYLE));
}

}  // namespace

PressLook::PressLook(Look look) : look_(std::move(look)) {
    if (!t_looks) {
        t_looks = new ThreadLooks;
        t_looks->hook.reset(::SetWindowsHookExW(WH_GETMESSAGE, &PressLook::Hook, nullptr, ::GetCurrentThreadId()));
    }
    t_looks->looks.push_back(this);
}

PressLook::~PressLook() {
    std::erase(t_looks->looks, this);
    if (t_looks->looks.empty()) {
        delete t_looks;
        t_looks = nullptr;
    }
}

bool PressLook::Watching() const noexcept { return t_looks && t_looks->hook; }

LRESULT CALLBACK PressLook::Hook(int code, WPARAM wparam, LPARAM lparam) noexcept {
    const MSG* message = reinterpret_cast<const MSG*>(lparam);
    if (code == HC_ACTION && wparam == PM_REMOVE && t_looks && IsPostedPress(*message)) {
        // A dialog box made without WS_VISIBLE is shown by its modal loop once the queue is first
        // empty, so a press posted at its activation may come first: it is shown now, as it
        // would be a moment later, so the look sees what the user would.
        if (!::IsWindowVisible(message->hwnd)) ::ShowWindow(message->hwnd, SW_SHOWNORMAL);
        try {
            // A copy: a look may make another while it runs.
            const std::vector<PressLook*> looks = t_looks->looks;
            for (PressLook* look : looks)
                if (look->look_) look->look_(message->hwnd, LOWORD(message->wParam));
        } catch (...) {
            // Out of memory: this press goes without its look.
        }
    }
    return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace vrp::sim
