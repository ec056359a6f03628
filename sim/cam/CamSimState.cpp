/*
 * Holds the state that the simulated CAM objects share and decides how their calls behave. A call
 * passes through Enter, which counts it, journals it and returns the action the scenario asks for;
 * carrying that action out is left to the caller. Objects add and remove themselves from the live
 * list, and each also holds a server reference, whose last release triggers the exit callback in
 * local server mode. One mutex guards the call counts, the live list and the reference-file
 * counter.
 */
#include "sim/cam/CamSimState.h"

#include "CamApi.h"

#include <objbase.h>

#include <algorithm>

namespace vrp::camsim {

// The match is exact and case-sensitive. On false, out is left untouched.
bool CamInterfaceFromName(const std::wstring& name, IID& out) noexcept {
    static const struct {
        const wchar_t* name;
        const IID* iid;
    } interfaces[] = {
        {L"ITXApp", &__uuidof(ITXApp)},
        {L"ITXApp4", &__uuidof(ITXApp4)},
        {L"TXDoc", &__uuidof(TXDoc)},
        {L"ITXDocMachine", &__uuidof(ITXDocMachine)},
        {L"ITXDocMachineList", &__uuidof(ITXDocMachineList)},
        {L"ITXList", &__uuidof(ITXList)},
        {L"ITXMachine", &__uuidof(ITXMachine)},
        {L"ITXMachineIdentity", &__uuidof(ITXMachineIdentity)},
        {L"ITXMillMachine", &__uuidof(ITXMillMachine)},
        {L"ITXTurnMachine", &__uuidof(ITXTurnMachine)},
        {L"ITXMillTurnMachine", &__uuidof(ITXMillTurnMachine)},
        {L"ITXMachineListEntry", &__uuidof(ITXMachineListEntry)},
        {L"ITXMachineListEntryGroups", &__uuidof(ITXMachineListEntryGroups)},
        {L"ITXGroup", &__uuidof(ITXGroup)},
        {L"ITXItem", &__uuidof(ITXItem)},
        {L"ITXVRRefFileParams", &__uuidof(ITXVRRefFileParams)},
        {L"IDispatch", &IID_IDispatch},
    };
    for (const auto& known : interfaces) {
        if (name == known.name) {
            out = *known.iid;
            return true;
        }
    }
    return false;
}

namespace {
// Volatile so the compiler can neither see the null nor drop the read.
int* volatile g_fault_target = nullptr;
volatile int g_fault_sink = 0;
}  // namespace

__attribute__((noinline)) void RaiseInjectedFault() { g_fault_sink = *g_fault_target; }

// Only the local server passes on the scenario's journal file. Interface names that are not in the
// table are skipped without an error.
CamSimState::CamSimState(CamScenario scenario, Mode mode)
    : scenario_(std::move(scenario)), mode_(mode),
      journal_(mode == Mode::LocalServer ? scenario_.journal_file : std::wstring()),
      last_call_tick_(::GetTickCount()) {
    for (const std::wstring& name : scenario_.refused_interfaces) {
        IID iid;
        if (CamInterfaceFromName(name, iid)) refused_.push_back(iid);
    }
    if (!scenario_.has_app4) refused_.push_back(__uuidof(ITXApp4));
}

// The first failure in scenario order that matches both operation and call number decides. With
// occurrence 3, calls 1 and 2 proceed and call 3 fails; occurrence 0 matches every call of the
// operation.
CallAction CamSimState::Enter(const wchar_t* op, std::vector<std::wstring> args) {
    last_call_tick_ = ::GetTickCount();
    int call = 0;
    {
        std::lock_guard lock(mutex_);
        // A new operation starts at 0, so its first call is number 1.
        call = ++calls_[op];
    }
    journal_.Append({op, std::move(args)});
    for (const CamFailure& failure : scenario_.failures) {
        if (failure.op != op || (failure.occurrence != 0 && failure.occurrence != call)) continue;
        switch (failure.kind) {
        case CamFailureKind::Fault: return {CallAction::Fault, E_UNEXPECTED};
        case CamFailureKind::NoObject: return {CallAction::NoObject, S_OK};
        case CamFailureKind::Hang: return {CallAction::Hang, RPC_E_CALL_CANCELED};
        case CamFailureKind::Hresult:
            // A success code such as S_FALSE does not stop the call: it proceeds and answers with
            // that code.
            return FAILED(failure.hr) ? CallAction{CallAction::Fail, failure.hr} : CallAction{CallAction::Proceed, failure.hr};
        }
    }
    return {};
}

HRESULT CamSimState::Hang() {
    if (mode_ != Mode::LocalServer) return RPC_E_CALL_CANCELED;
    // Sleep, not a message wait: a waiting STA that pumps would still take the next call.
    ::Sleep(scenario_.hang_milliseconds);
    // Must be written before TerminateProcess, which ends the process without running any
    // destructors.
    journal_.Append({L"ServerHangExit", {std::to_wstring(LiveObjectCount())}});
    ::TerminateProcess(::GetCurrentProcess(), ERROR_TIMEOUT);
    return RPC_E_CALL_CANCELED;
}

bool CamSimState::MemberHidden(DISPID id) const noexcept {
    switch (id) {
    // This member needs both flags: it is hidden if either is off.
    case 40: return !scenario_.has_app4 || !scenario_.has_style_sheet_method;
    case 150: return !scenario_.has_is_posting_allowed;
    case 151: return !scenario_.has_publish_ref;
    default: return false;
    }
}

bool CamSimState::Refuses(REFIID iid) const noexcept {
    return std::find(refused_.begin(), refused_.end(), iid) != refused_.end();
}

std::wstring CamSimState::NextReferenceFileName() {
    std::lock_guard lock(mutex_);
    return L"ref" + std::to_wstring(++reference_files_);
}

// The server reference is taken even if listing the object failed, because RemoveLive releases one
// regardless.
void CamSimState::AddLive(CamLiveObject* object) noexcept {
    try {
        std::lock_guard lock(mutex_);
        live_.push_back(object);
    } catch (...) {
        // Listing is for the tests' leak checks; an object missing from it is still a working object.
    }
    AddServerReference();
}

// The lock is released before the server reference, so the exit callback does not run under this
// function's lock.
void CamSimState::RemoveLive(CamLiveObject* object) noexcept {
    {
        std::lock_guard lock(mutex_);
        live_.erase(std::remove(live_.begin(), live_.end(), object), live_.end());
    }
    ReleaseServerReference();
}

// The list holds plain pointers. Holding the mutex while probing keeps RemoveLive on another
// thread waiting until the probe is done. The mutex is recursive, so a probe that calls back into
// this state on the same thread does not deadlock.
std::vector<LiveObjectInfo> CamSimState::LiveObjects() const {
    std::lock_guard lock(mutex_);
    std::vector<LiveObjectInfo> objects;
    for (CamLiveObject* object : live_) objects.push_back({object->Kind(), object->ProbeReferences()});
    return objects;
}

std::size_t CamSimState::LiveObjectCount() const noexcept {
    std::lock_guard lock(mutex_);
    return live_.size();
}

void CamSimState::AddServerReference() noexcept {
    ++server_references_;
    if (mode_ == Mode::LocalServer) ::CoAddRefServerProcess();
}

// In process only the counter changes. In the local server COM keeps its own process-wide count,
// and the callback runs when that count reaches 0.
void CamSimState::ReleaseServerReference() noexcept {
    --server_references_;
    if (mode_ == Mode::LocalServer && ::CoReleaseServerProcess() == 0 && on_server_exit_) on_server_exit_();
}

}  // namespace vrp::camsim
