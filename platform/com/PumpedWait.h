#pragma once
// Waiting on a single-threaded apartment's thread for work done elsewhere, the way COM's own wait
// does it: messages sent to the thread's windows are delivered, paint, timers and posted
// messages are dispatched, so the windows stay drawn and COM's own traffic goes on; the user's
// keyboard and mouse input is taken off the queue and dropped, so nothing the user does reaches
// the waiting program's windows until the wait is over (a click would otherwise run a command
// from inside the wait). A WM_QUIT met meanwhile is posted again when the wait ends.
#include <windows.h>

namespace vrp {

// True once handle is signalled; false when milliseconds (INFINITE for none) passed first.
bool WaitWithMessagesPumped(HANDLE handle, DWORD milliseconds) noexcept;

}  // namespace vrp
