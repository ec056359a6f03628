#include "bridge/CamCallScope.h"

#include "support/DiagnosticLog.h"
#include "support/NVMessageBox.h"
#include "support/ResourceLibraryScope.h"
#include "ResourceIds.h"

namespace vrp {
namespace {

DWORD g_patience = CamCallScope::kPatienceMilliseconds;
// The add-in's CAM calls all come from the host's UI thread; the state is that thread's.
thread_local bool g_gave_up = false;
thread_local int g_attempts = 0;  // a give-up outside any attempt ends with its scope

bool AskToKeepWaiting() {
    ResourceLibraryScope scope;
    LogMessage(L"CAM application not responding, asking whether to wait");
    NVMessageBox box(MessageBoxKind::WarningYesNo);
    box.SetButtonTexts(LoadResourceString(IDS_BTN_WAIT), LoadResourceString(IDS_BTN_CANCEL_CALL));
    const bool wait = box.ShowMessageBoxById(IDS_ASK_CAM_NOT_RESPONDING) == IDYES;
    LogMessage(wait ? L"Waiting for the CAM application" : L"CAM call cancelled by the user");
    return wait;
}

ComPtr<PatientMessageFilter> MakeFilter() {
    ComPtr<PatientMessageFilter> filter = Make<PatientMessageFilter>(g_patience, AskToKeepWaiting);
    if (g_gave_up) filter->GiveUp();
    return filter;
}

}  // namespace

CamCallScope::CamCallScope() : filter_(MakeFilter()), registration_(filter_.get()) {}

CamCallScope::~CamCallScope() {
    if (filter_->GaveUp() && g_attempts > 0) g_gave_up = true;
}

bool CamCallScope::GaveUp() noexcept { return g_gave_up; }

DWORD CamCallScope::SetPatienceForTesting(DWORD milliseconds) noexcept {
    const DWORD before = g_patience;
    g_patience = milliseconds;
    return before;
}

CamAttempt::CamAttempt() noexcept {
    ++g_attempts;
    g_gave_up = false;
}

CamAttempt::~CamAttempt() {
    --g_attempts;
    g_gave_up = false;
}

}  // namespace vrp
