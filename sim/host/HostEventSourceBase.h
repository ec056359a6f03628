#pragma once
// What every event source of the host answers beside its own interface: IConnectionPointContainer
// with the connection point of the one event interface it fires, and IHostEventSource, the thin
// wrapper that advises and unadvises on that same connection point.
#include "com/TypeLibDispatch.h"
#include "sim/host/HostConnectionPoint.h"
#include "sim/host/HostTypeLibrary.h"

#include "HostApi.h"

#include <ocidl.h>

namespace vrp::sim {

class SimObjectBase;

class HostEventSourceBase : public TypeLibDispatch<IHostEventSource, LoadHostApiTypeLib>,
                            public IConnectionPointContainer {
public:
    using ComInterfaces = InterfaceList<IHostEventSource, IConnectionPointContainer>;

    STDMETHODIMP HostAdviseEvents(BSTR event_interface, IUnknown* sink, long* cookie) noexcept override;
    STDMETHODIMP HostUnadviseEvents(BSTR event_interface, long cookie) noexcept override;

    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) noexcept override;
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) noexcept override;

    // The connection point of this source; null for a source that fires nothing (a document of
    // a type the host has no events for).
    virtual HostConnectionPoint* EventPoint() noexcept = 0;

protected:
    HostEventSourceBase() noexcept = default;
    ~HostEventSourceBase() = default;
    virtual SimObjectBase& EventOwner() noexcept = 0;

private:
    // The connection point for an interface id in registry form, or the HRESULT that says why none.
    HRESULT PointFor(BSTR event_interface, HostConnectionPoint** point) noexcept;
};

}  // namespace vrp::sim
