#include "com/PumpedWait.h"

namespace vrp {
namespace {

struct QuitSeen {
    bool seen = false;
    WPARAM code = 0;
};

// Drops the input waiting in the queue, then dispatches what else is waiting. Peeking delivers
// the messages sent from other threads by itself.
void PumpWaitingMessages(QuitSeen& quit) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT)) {
    }
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_POSTMESSAGE | PM_QS_PAINT | PM_QS_SENDMESSAGE)) {
        if (message.message == WM_QUIT) {
            quit = {true, message.wParam};
            continue;
        }
        // Input posted rather than queued by the system is input all the same.
        if ((message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) ||
            (message.message >= WM_MOUSEFIRST && message.message <= WM_MOUSELAST) ||
            (message.message >= WM_NCMOUSEMOVE && message.message <= WM_NCXBUTTONDBLCLK))
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

}  // namespace

bool WaitWithMessagesPumped(HANDLE handle, DWORD milliseconds) noexcept {
    const DWORD start = ::GetTickCount();
    QuitSeen quit;
    bool signalled = false;
    for (;;) {
        DWORD remaining = INFINITE;
        if (milliseconds != INFINITE) {
            const DWORD elapsed = ::GetTickCount() - start;
            remaining = elapsed >= milliseconds ? 0 : milliseconds - elapsed;
        }
        const DWORD woke = ::MsgWaitForMultipleObjectsEx(1, &handle, remaining, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke == WAIT_OBJECT_0) {
            signalled = true;
            break;
        }
        if (woke != WAIT_OBJECT_0 + 1) break;  // the time is up, or the handle cannot be waited on
        PumpWaitingMessages(quit);
    }
    if (quit.seen) ::PostQuitMessage(static_cast<int>(quit.code));
    return signalled;
}

}  // namespace vrp
