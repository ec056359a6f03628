/*
 * Keeps the event sinks connected to one source object and calls them when an event fires. Advise
 * and Unadvise are the COM way in and pass through the owner's Enter; they then use Connect and
 * Disconnect, which do the work without it. Each connection pairs a cookie from the model with the
 * sink's IDispatch pointer. Sinks may call back while they are invoked or released, so Fire works
 * on a copy of the list, and the disconnecting methods take entries out before letting them go.
 */
#include "sim/host/HostConnectionPoint.h"

#include "com/ExcepInfo.h"
#include "sim/host/ArgText.h"
#include "sim/host/HostModel.h"
#include "sim/host/SimObject.h"

#include "HostApi.h"

#include <algorithm>

namespace vrp::sim {

std::wstring EventInterfaceName(REFIID iid) {
    if (iid == DIID_DHostAppEvents) return L"DHostAppEvents";
    if (iid == DIID_DHostPartDocEvents) return L"DHostPartDocEvents";
    if (iid == DIID_DHostAssemblyDocEvents) return L"DHostAssemblyDocEvents";
    if (iid == DIID_DHostDrawingDocEvents) return L"DHostDrawingDocEvents";
    if (iid == DIID_DHostModelViewEvents) return L"DHostModelViewEvents";
    // An unknown interface is named by its GUID; the text has 38 characters and a terminator,
    // which fits in 40.
    wchar_t text[40] = {};
    ::StringFromGUID2(iid, text, 40);
    return text;
}

HostConnectionPoint::HostConnectionPoint(SimObjectBase& owner, IConnectionPointContainer& container,
                                         REFIID events) noexcept
    : owner_(owner), container_(container), events_(events) {}

STDMETHODIMP HostConnectionPoint::QueryInterface(REFIID iid, void** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Only the point's own interfaces are answered; the source's other interfaces are reached
    // through GetConnectionPointContainer.
    if (iid != IID_IUnknown && iid != IID_IConnectionPoint) return E_NOINTERFACE;
    AddRef();
    *out = static_cast<IConnectionPoint*>(this);
    return S_OK;
}

// The point has no count of its own. Holding it holds the owner, which keeps the owner_ and
// container_ references valid.
STDMETHODIMP_(ULONG) HostConnectionPoint::AddRef() noexcept { return owner_.Identity()->AddRef(); }

STDMETHODIMP_(ULONG) HostConnectionPoint::Release() noexcept { return owner_.Identity()->Release(); }

STDMETHODIMP HostConnectionPoint::GetConnectionInterface(IID* iid) noexcept {
    if (!iid) return E_POINTER;
    *iid = events_;
    return S_OK;
}

STDMETHODIMP HostConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** out) noexcept {
    if (!out) return E_POINTER;
    // The pointer goes to the caller, who must release it.
    container_.AddRef();
    *out = &container_;
    return S_OK;
}

STDMETHODIMP HostConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) noexcept try {
    // Enter comes before the null check, so a call with a null cookie pointer passes through it
    // too.
    const HostCall call =
        owner_.Enter(L"Advise", {EventsName(), owner_.ObjectArg(sink)});
    if (!cookie) return E_POINTER;
    *cookie = 0;
    if (!call.proceed()) return call.hr();
    return Connect(sink, cookie);
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostConnectionPoint::Unadvise(DWORD cookie) noexcept try {
    const HostCall call = owner_.Enter(L"Unadvise", {EventsName(), NumberText(static_cast<long>(cookie))});
    if (!call.proceed()) return call.hr();
    return Disconnect(cookie);
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostConnectionPoint::EnumConnections(IEnumConnections** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Listing the connections through COM is not supported; Cookies gives the ids to C++ callers.
    return E_NOTIMPL;
}

std::wstring HostConnectionPoint::EventsName() const { return EventInterfaceName(events_); }

HRESULT HostConnectionPoint::Connect(IUnknown* sink, DWORD* cookie) noexcept try {
    if (!cookie) return E_POINTER;
    *cookie = 0;
    if (!sink) return E_POINTER;
    // The model issues the cookies, so without one no connection can be made.
    if (!owner_.Model()) return CO_E_OBJNOTCONNECTED;
    // A sink answers the event interface itself or plain IDispatch; either way it is called
    // through IDispatch::Invoke.
    ComPtr<IDispatch> dispatch;
    // Writing the event interface into an IDispatch pointer works because a dispinterface has the
    // same vtable as IDispatch.
    if (FAILED(sink->QueryInterface(events_, dispatch.put_void())) &&
        FAILED(sink->QueryInterface(IID_IDispatch, dispatch.put_void())))
        return CONNECT_E_CANNOTCONNECT;
    // Cookies are unique across the whole host, so one source's cookie never unadvises another's.
    const DWORD issued = owner_.Model()->NextCookie();
    connections_.push_back({issued, std::move(dispatch)});
    *cookie = issued;
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

HRESULT HostConnectionPoint::Disconnect(DWORD cookie) noexcept {
    // A cookie that is unknown or already disconnected gives CONNECT_E_NOCONNECTION and changes
    // nothing.
    const auto found = std::find_if(connections_.begin(), connections_.end(),
                                    [cookie](const Connection& c) { return c.cookie == cookie; });
    if (found == connections_.end()) return CONNECT_E_NOCONNECTION;
    // Released after the entry is gone: the sink's release may come back here.
    ComPtr<IDispatch> sink = std::move(found->sink);
    connections_.erase(found);
    return S_OK;
}

std::vector<HRESULT> HostConnectionPoint::Fire(DISPID id, const std::vector<EventArg>& args,
                                               const std::vector<NamedEventArg>& named) {
    // The copies hold references, so a sink that disconnects itself or another during Invoke
    // neither upsets the loop nor frees a sink still to be called. A sink removed midway is still
    // called this time; one added midway waits for the next event.
    std::vector<ComPtr<IDispatch>> sinks;
    for (const auto& connection : connections_) sinks.push_back(connection.sink);

    std::vector<DISPID> names;
    for (const NamedEventArg& arg : named) names.push_back(arg.id);
    std::vector<HRESULT> results;
    for (const auto& sink : sinks) {
        // DISPPARAMS carry the named arguments first, then the positional ones last to first.
        std::vector<VARIANT> values(named.size() + args.size());
        // VariantCopy clears its target first, so each slot must be a valid variant before the
        // copying starts.
        for (VARIANT& slot : values) ::VariantInit(&slot);
        for (size_t i = 0; i < named.size(); ++i)
            ::VariantCopy(&values[i], const_cast<VARIANT*>(&named[i].value.value()));
        // With one named argument n and positional a and b, the slots become n, b, a: a goes to
        // index 2 and b to index 1.
        for (size_t i = 0; i < args.size(); ++i)
            ::VariantCopy(&values[values.size() - 1 - i], const_cast<VARIANT*>(&args[i].value()));
        // Empty lists are passed as null pointers with a count of 0.
        DISPPARAMS params{values.empty() ? nullptr : values.data(), names.empty() ? nullptr : names.data(),
                          static_cast<UINT>(values.size()), static_cast<UINT>(names.size())};
        VARIANT result;
        ::VariantInit(&result);
        UniqueExcepInfo exception;
        UINT arg_error = 0;
        // Results line up with the connections in order, one HRESULT for each sink. A failing sink
        // does not stop the others, and the value it returns is dropped.
        results.push_back(sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result,
                                       exception.put(), &arg_error));
        ::VariantClear(&result);
        // Every sink gets fresh copies, so one that alters a by-value argument does not affect the
        // next. A by-reference argument is still shared, because VariantCopy copies only its
        // pointer.
        for (VARIANT& slot : values) ::VariantClear(&slot);
    }
    return results;
}

std::vector<DWORD> HostConnectionPoint::Cookies() const {
    std::vector<DWORD> cookies;
    for (const auto& connection : connections_) cookies.push_back(connection.cookie);
    return cookies;
}

// The swap empties connections_ before any sink is released, so a sink whose release calls back
// here finds no connections left.
void HostConnectionPoint::DisconnectAll() noexcept {
    std::vector<Connection> dropped;
    dropped.swap(connections_);
}

}  // namespace vrp::sim
