/*
 * Creates application objects for one class id and tells the shared state how each attempt ended.
 * Create asks the state for a scripted action first and applies the ordinary COM checks after it.
 */
#include "sim/cam/CamClassFactory.h"

#include "sim/cam/CamApplication.h"
#include "sim/cam/CamClassIds.h"

namespace vrp::camsim {

CamClassFactory::CamClassFactory(std::shared_ptr<CamSimState> state, const CLSID& clsid, bool creatable) noexcept
    : state_(std::move(state)), clsid_(clsid), creatable_(creatable) {}

HRESULT CamClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    const HRESULT hr = Create(outer, iid, out);
    // The pointer decides, not hr: a NoObject action returns S_OK with null and still counts as a
    // failed creation.
    if (*out)
        state_->ApplicationCreated();
    else
        state_->CreationFailed();
    return hr;
}

HRESULT CamClassFactory::Create(IUnknown* outer, REFIID iid, void** out) noexcept try {
    const CallAction action = state_->Enter(L"CreateInstance", {CamClassDisplayName(clsid_)});
    if (action.what == CallAction::Fail) return action.hr;
    if (action.what == CallAction::NoObject) return S_OK;
    if (action.what == CallAction::Hang) return state_->Hang();
    if (outer) return CLASS_E_NOAGGREGATION;
    if (!creatable_) return REGDB_E_CLASSNOTREG;
    ComPtr<CamApplication> application = Make<CamApplication>(state_);
    // QueryInterface takes the caller's own reference. If it refuses iid, the local ComPtr holds
    // the last one and the new object goes away.
    return application->QueryInterface(iid, out);
} catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
} catch (...) {
    return E_FAIL;
}

HRESULT CamClassFactory::LockServer(BOOL lock) noexcept {
    lock ? state_->AddServerReference() : state_->ReleaseServerReference();
    return S_OK;
}

}  // namespace vrp::camsim
