#include "sim/ui/PressLook.h"

#include "sim/ui/DialogWindows.h"
#include "sim/ui/ThreadHookList.h"

#include <vector>

namespace vrp::sim {
namespace {

using ThreadLooks = ThreadHookList<PressLook>;

// A click the robot posted: a user's click is sent by the button, never posted to the box.
bool IsPostedPress(const MSG& message) {
    return message.message == WM_COMMAND && HIWORD(message.wParam) == BN_CLICKED && message.hwnd &&
           IsOwnTopLevelDialog(message.hwnd, ::GetWindowLongW(message.hwnd, GWL_STYLE));
}

}  // namespace

PressLook::PressLook(Look look) : look_(std::move(look)) { ThreadLooks::Join(this, WH_GETMESSAGE, &PressLook::Hook); }

PressLook::~PressLook() { ThreadLooks::Leave(this); }

bool PressLook::Watching() const noexcept { return ThreadLooks::Hooked(); }

LRESULT CALLBACK PressLook::Hook(int code, WPARAM wparam, LPARAM lparam) noexcept {
    const MSG* message = reinterpret_cast<const MSG*>(lparam);
    if (code == HC_ACTION && wparam == PM_REMOVE && ThreadLooks::Hooked() && IsPostedPress(*message)) {
        // A dialog box made without WS_VISIBLE is shown by its modal loop once the queue is first
        // empty, so a press posted at its activation may come first: it is shown now, as it
        // would be a moment later, so the look sees what the user would.
        if (!::IsWindowVisible(message->hwnd)) ::ShowWindow(message->hwnd, SW_SHOWNORMAL);
        try {
            for (PressLook* look : ThreadLooks::Members())
                if (ThreadLooks::Present(look) && look->look_) look->look_(message->hwnd, LOWORD(message->wParam));
        } catch (...) {
            // Out of memory: this press goes without its look.
        }
    }
    return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace vrp::sim
