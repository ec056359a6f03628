/*
 * Lets a client connect a sink to a source in two ways that end at the same connection point:
 * directly through FindConnectionPoint, or through HostAdviseEvents and HostUnadviseEvents, which
 * name the interface as text. The derived source supplies the point and the object that enters
 * each call. A cookie from HostAdviseEvents is what HostUnadviseEvents needs later, together with
 * the same interface id.
 */
#include "sim/host/HostEventSourceBase.h"

#include "sim/host/ArgText.h"
#include "sim/host/HostModel.h"
#include "sim/host/SimObject.h"

namespace vrp::sim {

// Tells two failures apart: text that is null or not a "{...}" id is E_INVALIDARG, while a valid
// id this source does not fire is CONNECT_E_NOCONNECTION. The point is lent without a reference.
HRESULT HostEventSourceBase::PointFor(BSTR event_interface, HostConnectionPoint** point) noexcept {
    *point = nullptr;
    IID iid{};
    if (!event_interface || FAILED(::IIDFromString(event_interface, &iid))) return E_INVALIDARG;
    HostConnectionPoint* own = EventPoint();
    if (!own || own->Events() != iid) return CONNECT_E_NOCONNECTION;
    *point = own;
    return S_OK;
}

STDMETHODIMP HostEventSourceBase::HostAdviseEvents(BSTR event_interface, IUnknown* sink, long* cookie) noexcept try {
    SimObjectBase& owner = EventOwner();
    const HostCall call = owner.Enter(L"HostAdviseEvents", {BstrText(event_interface),
                                                             owner.ObjectArg(sink)});
    if (!cookie) return E_POINTER;
    *cookie = 0;
    if (!call.proceed()) return call.hr();
    HostConnectionPoint* point = nullptr;
    const HRESULT hr = PointFor(event_interface, &point);
    if (FAILED(hr)) return hr;
    DWORD connection = 0;
    // Connect rather than Advise, since this call has already been entered once and must not be
    // journaled or failed a second time.
    const HRESULT advised = point->Connect(sink, &connection);
    // The cast keeps the bits, and HostUnadviseEvents casts them back: 0x80000001 travels as
    // -2147483647. On failure the cookie stays 0.
    if (SUCCEEDED(advised)) *cookie = static_cast<long>(connection);
    return advised;
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostEventSourceBase::HostUnadviseEvents(BSTR event_interface, long cookie) noexcept try {
    SimObjectBase& owner = EventOwner();
    const HostCall call = owner.Enter(L"HostUnadviseEvents", {BstrText(event_interface), NumberText(cookie)});
    if (!call.proceed()) return call.hr();
    HostConnectionPoint* point = nullptr;
    const HRESULT hr = PointFor(event_interface, &point);
    if (FAILED(hr)) return hr;
    return point->Disconnect(static_cast<DWORD>(cookie));
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostEventSourceBase::EnumConnectionPoints(IEnumConnectionPoints** out) noexcept {
    // Every source has at most one connection point and the add-in asks for it by interface.
    if (!out) return E_POINTER;
    *out = nullptr;
    // Answered without Enter, unlike the other calls here.
    return E_NOTIMPL;
}

STDMETHODIMP HostEventSourceBase::FindConnectionPoint(REFIID iid, IConnectionPoint** out) noexcept try {
    const HostCall call = EventOwner().Enter(L"FindConnectionPoint", {EventInterfaceName(iid)});
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!call.proceed()) return call.hr();
    HostConnectionPoint* own = EventPoint();
    if (!own || own->Events() != iid) return CONNECT_E_NOCONNECTION;
    // This reference counts on the source itself, so the source lives until the client releases
    // the point.
    own->AddRef();
    *out = own;
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

}  // namespace vrp::sim
