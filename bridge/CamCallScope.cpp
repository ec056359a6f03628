#include "bridge/CamCallScope.h"

#include "support/DiagnosticLog.h"
#include "support/ResourceLibraryScope.h"

#include <utility>

namespace vrp {
namespace {

DWORD g_patience = CamCallScope::kPatienceMilliseconds;
// The add-in's CAM calls all come from the host's UI thread; the state is that thread's.
thread_local bool g_gave_up = false;
thread_local int g_attempts = 0;  // a give-up outside any attempt ends with its scope

// The question and its answer go into the log whoever asks.
PatientMessageFilter::KeepWaiting LoggedQuestion(PatientMessageFilter::KeepWaiting ask) {
    return [ask = std::move(ask)] {
        ResourceLibraryScope scope;
        LogMessage(L"CAM application not responding, asking whether to wait");
        const bool wait = ask();
        LogMessage(wait ? L"Waiting for the CAM application" : L"CAM call cancelled by the user");
        return wait;
    };
}

ComPtr<PatientMessageFilter> MakeFilter(PatientMessageFilter::KeepWaiting ask) {
    ComPtr<PatientMessageFilter> filter = Make<PatientMessageFilter>(g_patience, LoggedQuestion(std::move(ask)));
    if (g_gave_up) filter->GiveUp();
    return filter;
}

}  // namespace

CamCallScope::CamCallScope(PatientMessageFilter::KeepWaiting ask_to_keep_waiting)
    : filter_(MakeFilter(std::move(ask_to_keep_waiting))), registration_(filter_.get()) {}

CamCallScope::~CamCallScope() {
    if (filter_->GaveUp() && g_attempts > 0) g_gave_up = true;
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

}  // namespace vrp
