#pragma once
// The connection point of one event interface on one event source. It lives inside its source
// (application, document, view) and shares the source's reference count, as connection points
// embedded in their container do: a client that keeps the connection point keeps the source.
#include "com/ComPtr.h"
#include "sim/host/EventArg.h"

#include <ocidl.h>
#include <olectl.h>

#include <string>
#include <vector>

namespace vrp::sim {

class SimObjectBase;

class HostConnectionPoint final : public IConnectionPoint {
public:
    HostConnectionPoint(SimObjectBase& owner, IConnectionPointContainer& container, REFIID events) noexcept;
    HostConnectionPoint(const HostConnectionPoint&) = delete;
    HostConnectionPoint& operator=(const HostConnectionPoint&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) noexcept override;
    STDMETHODIMP_(ULONG) AddRef() noexcept override;
    STDMETHODIMP_(ULONG) Release() noexcept override;

    STDMETHODIMP GetConnectionInterface(IID* iid) noexcept override;
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** out) noexcept override;
    STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) noexcept override;
    STDMETHODIMP Unadvise(DWORD cookie) noexcept override;
    STDMETHODIMP EnumConnections(IEnumConnections** out) noexcept override;

    REFIID Events() const noexcept { return events_; }
    // "DHostPartDocEvents" and so on.
    std::wstring EventsName() const;

    // Advise and Unadvise without journal or injected failures: IHostEventSource uses these.
    HRESULT Connect(IUnknown* sink, DWORD* cookie) noexcept;
    HRESULT Disconnect(DWORD cookie) noexcept;

    // Invokes every connected sink (a copy of the list: a sink may unadvise while it runs) and
    // answers their results in connection order. Named arguments travel as Invoke expects them:
    // first in the argument array, in the order given, then the positional ones last to first.
    std::vector<HRESULT> Fire(DISPID id, const std::vector<EventArg>& args,
                              const std::vector<NamedEventArg>& named = {});

    size_t ConnectionCount() const noexcept { return connections_.size(); }
    std::vector<DWORD> Cookies() const;
    void DisconnectAll() noexcept;

private:
    struct Connection {
        DWORD cookie;
        ComPtr<IDispatch> sink;
    };

    SimObjectBase& owner_;
    IConnectionPointContainer& container_;
    IID events_;
    std::vector<Connection> connections_;
};

// Names of the host's event interfaces, for the journal and for printing.
std::wstring EventInterfaceName(REFIID iid);

}  // namespace vrp::sim
