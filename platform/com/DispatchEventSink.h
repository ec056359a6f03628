#pragma once
// A sink for one dispatch event interface of a connection-point source, embedded in the object
// that handles the events (its owner).
//
// The sink shares its owner's reference count, so the source's connection keeps the owner alive
// until the sink is disconnected: an event can never reach a destroyed owner. An incoming event
// is looked up in the owner's table by dispatch id; its arguments are converted to the parameter
// types that the source's registered type library declares (its type information loaded once
// per process and shared by all sinks, SharedTypeInfo.h), and the handler gets them in
// declaration order. Events are notifications the owner cannot refuse, so an event without an
// entry, one the type library does not describe, one that carries fewer arguments than the
// entry reads, or one whose arguments do not convert is answered with success and no action;
// no argument is ever read past the end of the array. Arguments come by position only: the sink
// publishes no names, so an event it acts on that carries named arguments is refused with
// DISP_E_NONAMEDARGS, without action, rather than read with its arguments in the wrong places.
#include "ComErrors.h"
#include "ComPtr.h"

#include <oaidl.h>
#include <ocidl.h>

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace vrp {

// The arguments of one event in declaration order, each converted to its declared type.
class EventArguments {
public:
    EventArguments() noexcept = default;
    EventArguments(const EventArguments&) = delete;
    EventArguments& operator=(const EventArguments&) = delete;
    ~EventArguments();

    size_t size() const noexcept { return values_.size(); }
    // Null or 0 unless argument i is there with that type.
    IDispatch* Object(size_t i) const noexcept;
    long Integer(size_t i) const noexcept;

private:
    friend class DispatchEventSinkBase;
    std::vector<VARIANT> values_;
};

inline constexpr size_t kMaxEventReads = 4;

// One event a sink acts on. The first `count` entries of `reads` are the leading arguments the
// handler uses, each with the type it needs after conversion; VT_EMPTY takes any type (an
// argument the handler ignores but the event must still carry).
template <class Owner>
struct EventEntry {
    DISPID id;
    unsigned count;
    std::array<VARTYPE, kMaxEventReads> reads;
    HRESULT (*handle)(Owner& owner, const EventArguments& args);
};

class DispatchEventSinkBase : public IDispatch {
public:
    DispatchEventSinkBase(const DispatchEventSinkBase&) = delete;
    DispatchEventSinkBase& operator=(const DispatchEventSinkBase&) = delete;

    // Answers IUnknown, IDispatch and its event interface with itself, as a source expects.
    STDMETHODIMP QueryInterface(REFIID iid, void** out) noexcept override;
    // Sources call Invoke only; the sink offers no type information and no names.
    STDMETHODIMP GetTypeInfoCount(UINT* count) noexcept override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** out) noexcept override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) noexcept override;

    // The version of the registered type library event parameters are read from.
    void SetTypeLibraryVersion(WORD major, WORD minor) noexcept;
    WORD TypeLibraryMajor() const noexcept { return major_; }
    WORD TypeLibraryMinor() const noexcept { return minor_; }

    // Advises the source's connection point for the event interface. A sink that is still
    // connected is disconnected first, so it never holds two connections.
    HRESULT Connect(IUnknown* source) noexcept;
    // Unadvises; on failure the sink stays connected. S_FALSE when it was not connected.
    HRESULT Disconnect() noexcept;
    bool Connected() const noexcept { return static_cast<bool>(point_); }
    // The connection cookie; 0 while not connected.
    DWORD Cookie() const noexcept { return cookie_; }
    REFIID Events() const noexcept { return events_; }

protected:
    DispatchEventSinkBase(REFIID events, REFGUID type_library) noexcept;
    ~DispatchEventSinkBase();

    // S_OK with the first `count` arguments converted into args; S_FALSE when the event is to be
    // answered without action.
    HRESULT ReadArguments(DISPID id, const DISPPARAMS* params, unsigned count, const VARTYPE* reads,
                          EventArguments& args) noexcept;

private:
    HRESULT EnsureTypeInfo() noexcept;

    IID events_;
    GUID type_library_;
    WORD major_ = 0;
    WORD minor_ = 0;
    ComPtr<ITypeInfo> type_info_;
    ComPtr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
};

template <class Owner>
class DispatchEventSink final : public DispatchEventSinkBase {
public:
    using Entries = std::span<const EventEntry<Owner>>;

    DispatchEventSink(Owner& owner, REFIID events, REFGUID type_library, Entries entries) noexcept
        : DispatchEventSinkBase(events, type_library), owner_(owner), entries_(entries) {}

    STDMETHODIMP_(ULONG) AddRef() noexcept override { return owner_.AddRef(); }
    STDMETHODIMP_(ULONG) Release() noexcept override { return owner_.Release(); }

    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                        UINT*) noexcept override {
        if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        const EventEntry<Owner>* entry = nullptr;
        for (const auto& candidate : entries_)
            if (candidate.id == id) entry = &candidate;
        if (!entry) return S_OK;
        if (params && params->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
        // The handler may disconnect this sink and drop the owner's last other reference; the
        // owner (and this sink with it) must live until the handler has returned.
        AddRef();
        HRESULT hr = S_OK;
        try {
            EventArguments args;
            if (ReadArguments(id, params, entry->count, entry->reads.data(), args) == S_OK)
                hr = entry->handle(owner_, args);
        } catch (...) {
            hr = HResultFromCurrentException();
        }
        Release();
        return hr;
    }

private:
    Owner& owner_;
    Entries entries_;
};

}  // namespace vrp
