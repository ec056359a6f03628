#pragma once
// Class object for one CAM class id. A class the scenario does not list refuses creation, so a
// test sees exactly the scenario's classes whatever else the prefix has registered. Like every
// object of the stand-in it takes no module lock.
#include "sim/cam/CamSimState.h"

#include "com/ComObject.h"

#include <memory>

namespace vrp::camsim {

class CamClassFactory final : public BasicComObject<CamClassFactory, NoModuleLock, IClassFactory> {
public:
    CamClassFactory(std::shared_ptr<CamSimState> state, const CLSID& clsid, bool creatable) noexcept;


    // Journaled as CreateInstance(<class name or {guid}>). Failures named "CreateInstance" apply,
    // except a fault: the class object is COM's, not the application's.
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) noexcept override;
    STDMETHODIMP LockServer(BOOL lock) noexcept override;

private:
    HRESULT Create(IUnknown* outer, REFIID iid, void** out) noexcept;

    std::shared_ptr<CamSimState> state_;
    CLSID clsid_;
    bool creatable_;
};

}  // namespace vrp::camsim
