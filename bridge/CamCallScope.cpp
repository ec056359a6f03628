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

DWORD g_patience = CamCallScope::kPatienceMilliseconds;
// The add-in's CAM calls are all asked for from the host's UI thread; the state is that thread's.
thread_local bool g_gave_up = false;
thread_local int g_attempts = 0;
thread_local bool g_asking = false;
// Calls given up on that have not ended: whatever is posted after them waits for them.
std::atomic<int> g_abandoned_calls{0};

// The call's attempt, for the CAM thread's message filter, while the call runs.
class CallGivenUpScope {
public:
    explicit CallGivenUpScope(std::shared_ptr<std::atomic<bool>> given_up) noexcept {
        SetCamCallsGivenUp(std::move(given_up));
    }
    ~CallGivenUpScope() { SetCamCallsGivenUp(nullptr); }
    CallGivenUpScope(const CallGivenUpScope&) = delete;
    CallGivenUpScope& operator=(const CallGivenUpScope&) = delete;
};

}  // namespace

CamCallScope::CamCallScope(PatientMessageFilter::KeepWaiting ask_to_keep_waiting)
    : ask_(std::move(ask_to_keep_waiting)), given_up_(std::make_shared<std::atomic<bool>>(g_gave_up)) {}

CamCallScope::~CamCallScope() = default;

bool CamCallScope::Run(std::function<void()> call) {
    // The attempt gave up in another scope, one still open around this one included.
    if (g_gave_up) given_up_->store(true);
    if (given_up_->load()) return false;
    // A call asked for from inside the Wait / Cancel box's own message loop would wait behind the
    // call the box asks about: it is given up on at once instead of asking a second time.
    if (g_asking) {
        given_up_->store(true);
        return false;
    }
    std::shared_ptr<ApartmentWork> work = Post(std::move(call));
    if (!WaitOrGiveUp(*work)) return false;
    work->RethrowFailure();
    return true;
}

void CamCallScope::ReleaseOnCamThread(std::function<void()> release) {
    std::shared_ptr<ApartmentWork> work = Post(std::move(release));
    // Behind a call given up on, a release can only wait for the same CAM application the user
    // gave up on: it is left to the CAM thread instead of asking again (at disconnection too).
    if (g_gave_up || given_up_->load() || g_asking || g_abandoned_calls.load() > 0) return;
    // What a release throws is nothing the caller could act on.
    IgnoreResult(WaitOrGiveUp(*work), "a release given up on still runs on the CAM thread");
}

std::shared_ptr<ApartmentWork> CamCallScope::Post(std::function<void()> call) {
    std::shared_ptr<ApartmentWork> work =
        CamThread().Post([given_up = given_up_, call = std::move(call)]() mutable {
            const CallGivenUpScope attempt(std::move(given_up));
            call();
            call = nullptr;  // what the call owns goes while the attempt's answer still holds
        });
    if (!work) throw std::bad_alloc();
    return work;
}

bool CamCallScope::WaitOrGiveUp(ApartmentWork& work) {
    for (;;) {
        // Each wait starts when the question before it was answered: a user who took long to
        // answer Wait is not asked again at once.
        if (WaitWithMessagesPumped(work.Finished(), g_patience)) return true;
        if (AskToKeepWaiting()) continue;
        ++g_abandoned_calls;
        // Runs once the call given up on has ended, the thread keeping its order.
        if (!CamThread().Post([] { --g_abandoned_calls; })) --g_abandoned_calls;
        given_up_->store(true);
        if (g_attempts > 0) g_gave_up = true;  // a give-up outside any attempt ends with its scope
        return false;
    }
}

// The question and its answer go into the log whoever asks.
bool CamCallScope::AskToKeepWaiting() {
    ResourceLibraryScope scope;
    LogMessage(L"CAM application not responding, asking whether to wait");
    ++questions_asked_;
    g_asking = true;
    bool wait = false;
    try {
        wait = ask_ && ask_();
    } catch (...) {
        wait = false;  // nobody to ask: do not wait for ever
    }
    g_asking = false;
    LogMessage(wait ? L"Waiting for the CAM application" : L"CAM call cancelled by the user");
    return wait;
}

bool CamCallScope::GaveUp() noexcept { return g_gave_up; }

DWORD CamCallScope::SetPatienceForTesting(DWORD milliseconds) noexcept {
    const DWORD before = g_patience;
    g_patience = milliseconds;
    return before;
}

CamAttempt::CamAttempt() noexcept : enclosing_gave_up_(g_gave_up) {
    ++g_attempts;
    g_gave_up = false;
}

CamAttempt::~CamAttempt() {
    --g_attempts;
    g_gave_up = enclosing_gave_up_;
}

bool CamAttempt::Running() noexcept { return g_attempts > 0; }

}  // namespace vrp
