#pragma once
// The add-in's own calls to the CAM application run inside a CamCallScope: while it lives the
// thread's message filter is ours, so a busy CAM application is given time and one that stops
// answering lets its caller's asker choose between waiting on and cancelling (the user's
// Wait / Cancel box, supplied from above the bridge).
// A cancelled call fails with RPC_E_CALL_CANCELED, which counts as a CAM application that
// stopped responding. The host's own filter is back in place when the scope goes, so nothing
// outside the add-in's CAM calls, its message boxes included, runs under ours.
//
// Once the user cancelled, the CAM application is given up on for the rest of the attempt (a
// command, a press of Publish): later calls of the attempt, the releases of the CAM objects
// included, are cancelled at once instead of asking again.
#include "com/ComPtr.h"
#include "com/MessageFilter.h"

#include <windows.h>

namespace vrp {

class CamCallScope {
public:
    static constexpr DWORD kPatienceMilliseconds = 10000;

    // ask_to_keep_waiting is asked once a call has waited the patience time: true waits on.
    explicit CamCallScope(PatientMessageFilter::KeepWaiting ask_to_keep_waiting);
    ~CamCallScope();
    CamCallScope(const CamCallScope&) = delete;
    CamCallScope& operator=(const CamCallScope&) = delete;

    // The user cancelled a call of the current attempt.
    static bool GaveUp() noexcept;

    // Tests wait less than a user would; returns the patience before.
    static DWORD SetPatienceForTesting(DWORD milliseconds) noexcept;

private:
    ComPtr<PatientMessageFilter> filter_;
    MessageFilterScope registration_;
};

// One attempt of the user: the CAM application may be waited for again, whatever an earlier
// attempt gave up on.
// An attempt started from inside another (a command run from one of its boxes) gives the
// enclosing attempt's answer back when it ends.
class CamAttempt {
public:
    CamAttempt() noexcept;
    ~CamAttempt();
    CamAttempt(const CamAttempt&) = delete;
    CamAttempt& operator=(const CamAttempt&) = delete;

private:
    bool enclosing_gave_up_;
};

}  // namespace vrp
