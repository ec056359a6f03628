#include "bridge/CamCallScope.h"

#include "bridge/CamThread.h"
#include "com/PumpedWait.h"
#include "com/ResultPolicy.h"
#include "support/DiagnosticLog.h"
#include "support/ResourceLibraryScope.h"

#include <new>
#include <utility>

namespace vrp {
namespace {

// Calls given up on that have not ended: whatever is posted after them waits for them. A fact of
// the CAM thread's one queue, which serves every connection of the process, so it is kept with
// that thread rather than with a connection.
std::atomic<int> g_abandoned_calls{0};

CamCallState& Calls() noexcept { return CurrentAddinContext().cam_calls; }

// While the CAM thread runs a call: the call's command, for its message filter, and the log of
// the connection that made it.
class CallOnCamThread {
public:
    CallOnCamThread(std::shared_ptr<std::atomic<bool>> given_up, std::shared_ptr<DiagnosticLogFile> log) noexcept
        : log_(std::move(log)) {
        SetCamCallsGivenUp(std::move(given_up));
    }
    ~CallOnCamThread() { SetCamCallsGivenUp(nullptr); }
    CallOnCamThread(const CallOnCamThread&) = delete;
    CallOnCamThread& operator=(const CallOnCamThread&) = delete;

private:
    LogOnThisThread log_;
};

}  // namespace

CamCallScope::CamCallScope(PatientMessageFilter::KeepWaiting ask_to_keep_waiting)
    : ask_(std::move(ask_to_keep_waiting)), given_up_(std::make_shared<std::atomic<bool>>(Calls().gave_up)) {}

CamCallScope::~CamCallScope() = default;

bool CamCallScope::Run(std::function<void()> call) {
    const CamCallState& state = Calls();
    // The command gave up in another scope, one still open around this one included.
    if (state.gave_up) given_up_->store(true);
    if (given_up_->load()) return false;
    // A call asked for from inside the Wait / Cancel box's own message loop would wait behind the
    // call the box asks about: it is given up on at once instead of asking a second time.
    if (state.asking) {
        given_up_->store(true);
        return false;
    }
    std::shared_ptr<ApartmentWork> work = Post(std::move(call));
    if (!WaitOrGiveUp(*work)) return false;
    work->RethrowFailure();
    return true;
}

void CamCallScope::PostRelease(std::function<void()> release) {
    std::shared_ptr<ApartmentWork> work = Post(std::move(release));
    // Behind a call given up on, a release can only wait for the same CAM application the user
    // gave up on: it is left to the CAM thread instead of asking again (at disconnection too).
    const CamCallState& state = Calls();
    if (state.gave_up || given_up_->load() || state.asking || g_abandoned_calls.load() > 0) return;
    // What a release throws is nothing the caller could act on.
    IgnoreResult(WaitOrGiveUp(*work), "a release given up on still runs on the CAM thread");
}

std::shared_ptr<ApartmentWork> CamCallScope::Post(std::function<void()> call) {
    std::shared_ptr<ApartmentWork> work = CamThread().Post(
        [given_up = given_up_, log = CurrentAddinContext().Log(), call = std::move(call)]() mutable {
            const CallOnCamThread here(std::move(given_up), std::move(log));
            call();
            call = nullptr;  // what the call owns goes while the command's answer still holds
        });
    if (!work) throw std::bad_alloc();
    return work;
}

bool CamCallScope::WaitOrGiveUp(ApartmentWork& work) {
    for (;;) {
        // Each wait starts when the question before it was answered: a user who took long to
        // answer Wait is not asked again at once.
        if (WaitWithMessagesPumped(work.Finished(), Calls().patience_milliseconds)) return true;
        if (AskToKeepWaiting()) continue;
        ++g_abandoned_calls;
        // Runs once the call given up on has ended, the thread keeping its order.
        if (!CamThread().Post([] { --g_abandoned_calls; })) --g_abandoned_calls;
        given_up_->store(true);
        CamCallState& state = Calls();
        if (state.commands > 0) state.gave_up = true;  // a give-up outside any command ends with its scope
        return false;
    }
}

// The question and its answer go into the log whoever asks.
bool CamCallScope::AskToKeepWaiting() {
    ResourceLibraryScope scope;
    LogMessage(L"CAM application not responding, asking whether to wait");
    ++questions_asked_;
    Calls().asking = true;
    bool wait = false;
    try {
        wait = ask_ && ask_();
    } catch (...) {
        wait = false;  // nobody to ask: do not wait for ever
    }
    Calls().asking = false;
    LogMessage(wait ? L"Waiting for the CAM application" : L"CAM call cancelled by the user");
    return wait;
}

bool CamCallScope::GaveUp() noexcept { return Calls().gave_up; }

DWORD CamCallScope::SetPatienceForTesting(DWORD milliseconds) noexcept {
    CamCallState& state = Calls();
    const DWORD before = state.patience_milliseconds;
    state.patience_milliseconds = milliseconds;
    return before;
}

CamCommandScope::CamCommandScope() noexcept : enclosing_gave_up_(Calls().gave_up) {
    CamCallState& state = Calls();
    ++state.commands;
    state.gave_up = false;
}

CamCommandScope::~CamCommandScope() {
    CamCallState& state = Calls();
    --state.commands;
    state.gave_up = enclosing_gave_up_;
}

bool CamCommandScope::Running() noexcept { return Calls().commands > 0; }

}  // namespace vrp
