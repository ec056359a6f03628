#pragma once
// Methods an older CAM application may lack are asked for by name and then called through
// IDispatch::Invoke with the id found, never through a vtable slot the object may not have.
#include "bridge/CamAnswer.h"

#include <oaidl.h>
#include <span>

namespace vrp {

// One name, the null interface id and the system default locale, as the CAM expects. Not
// noexcept, like InvokeMethod: the lookup runs in the CAM's code too.
CamAnswer<DISPID> FindDispatchId(IDispatch* object, const wchar_t* name);

// The status of a method an object does not know, as an older CAM application that never had it
// answers: unknown by name, or not found by id.
constexpr bool IsMissingMember(HRESULT hr) noexcept {
    return hr == DISP_E_UNKNOWNNAME || hr == DISP_E_MEMBERNOTFOUND;
}

// Calls a method with its arguments in declaration order (Invoke wants them reversed). Not
// noexcept: a hardware fault inside the callee, translated to SE_Exception, must reach the
// caller's guard. A method that failed comes back with its own result rather than as
// DISP_E_EXCEPTION, so a CAM that reports itself broken is told from one that says no.
HRESULT InvokeMethod(IDispatch* object, DISPID id, std::span<VARIANT> arguments, VARIANT* result);

}  // namespace vrp
