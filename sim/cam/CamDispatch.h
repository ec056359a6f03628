#pragma once
// IDispatch for one dual interface of the CAM type library, as an application of a given
// release answers it: the optional methods the scenario leaves out are unknown to
// GetIDsOfNames and to Invoke, exactly as with an older CAM that never had them.
#include "com/TypeLibDispatch.h"

#include <oaidl.h>

namespace vrp::camsim {

// CamApi.tlb beside the running program, else the registered library.
HRESULT LoadCamTypeLib(ITypeLib** out) noexcept;

// The members of the scenario's release. Exceptions pass: a fault injected into the method Invoke
// reaches must travel on to the caller, as a crashing CAM's fault would.
template <class Derived>
struct ScenarioMembers {
    static constexpr bool kExceptionsPass = true;
    template <class Self>
    static bool Hides(const Self* self, DISPID id) noexcept {
        return static_cast<const Derived*>(self)->state()->MemberHidden(id);
    }
};

template <class Derived, class I>
using CamDispatch = TypeLibDispatch<I, LoadCamTypeLib, ScenarioMembers<Derived>>;

}  // namespace vrp::camsim
