#include "tests/host/TestObjects.h"

namespace vrp::test {

// The event interface is chosen per object at construction, so it cannot stand in the static
// interface table and is matched here first. Other ids go to the base class.
STDMETHODIMP TypedSink::QueryInterface(REFIID iid, void** out) noexcept {
    // A sink answers the event interface it listens to, with its IDispatch.
    if (out && iid == events_) {
        AddRef();
        *out = static_cast<IDispatch*>(this);
        return S_OK;
    }
    return ComObject::QueryInterface(iid, out);
}

STDMETHODIMP TypedSink::GetTypeInfoCount(UINT* count) noexcept {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

STDMETHODIMP TypedSink::GetTypeInfo(UINT, LCID, ITypeInfo** out) noexcept {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP TypedSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) noexcept { return E_NOTIMPL; }

// Finds the method by walking the interface's functions for a matching member id, then fills in
// the name and the arguments. On a wrong argument count the name is kept and args stays empty.
HRESULT TypedSink::Resolve(DISPID id, DISPPARAMS* params, Event& event) const {
    ComPtr<ITypeLib> library;
    HRESULT hr = ::LoadRegTypeLib(LIBID_VerranoHostApi, major_, 0, LOCALE_NEUTRAL, library.put());
    if (FAILED(hr)) return hr;
    ComPtr<ITypeInfo> info;
    hr = library->GetTypeInfoOfGuid(events_, info.put());
    if (FAILED(hr)) return hr;
    TYPEATTR* attr = nullptr;
    hr = info->GetTypeAttr(&attr);
    if (FAILED(hr)) return hr;
    const UINT functions = attr->cFuncs;
    info->ReleaseTypeAttr(attr);
    for (UINT i = 0; i < functions; ++i) {
        FUNCDESC* desc = nullptr;
        if (FAILED(info->GetFuncDesc(i, &desc))) continue;
        if (desc->memid != id) {
            info->ReleaseFuncDesc(desc);
            continue;
        }
        BSTR name = nullptr;
        UINT names = 0;
        info->GetNames(id, &name, 1, &names);
        event.name = name ? name : L"";
        ::SysFreeString(name);
        hr = static_cast<UINT>(desc->cParams) == params->cArgs ? S_OK : DISP_E_BADPARAMCOUNT;
        // Named arguments fill the first slots of rgvarg. With three arguments of which one is
        // named, there are two positional ones: parameter 0 is rgvarg[2] and parameter 1 is
        // rgvarg[1].
        const UINT positional = params->cArgs - params->cNamedArgs;
        for (SHORT p = 0; SUCCEEDED(hr) && p < desc->cParams; ++p) {
            // A named argument sits under its parameter's place; the positional ones arrive after
            // the named ones, last to first.
            VARIANT* given = nullptr;
            for (UINT n = 0; n < params->cNamedArgs; ++n)
                if (params->rgdispidNamedArgs[n] == p) given = &params->rgvarg[n];
            if (!given && static_cast<UINT>(p) < positional) given = &params->rgvarg[params->cArgs - 1 - static_cast<UINT>(p)];
            if (!given) {
                hr = DISP_E_PARAMNOTFOUND;
                break;
            }
            UniqueVariant converted;
            hr = ::VariantChangeType(converted.get(), given, 0, desc->lprgelemdescParam[p].tdesc.vt);
            // Stored even when the conversion failed. The loop then ends, so the last entry of a
            // failed event may be empty.
            event.args.push_back(std::move(converted));
        }
        info->ReleaseFuncDesc(desc);
        return hr;
    }
    return DISP_E_MEMBERNOTFOUND;
}

STDMETHODIMP TypedSink::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                               UINT*) noexcept try {
    if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    if (!params || flags != DISPATCH_METHOD) return E_INVALIDARG;
    Event event;
    event.id = id;
    event.named.assign(params->rgdispidNamedArgs, params->rgdispidNamedArgs + params->cNamedArgs);
    // A lookup failure is kept in the event and not returned: the sender gets `answer` either way,
    // and the test reads the reason afterwards.
    event.resolved = Resolve(id, params, event);
    events.push_back(std::move(event));
    if (during_invoke) during_invoke();
    return answer;
} catch (...) {
    // An exception must not cross a COM call, so it becomes a failure code.
    return E_FAIL;
}

HRESULT RecordingHandler::Note(const wchar_t* name, std::vector<std::wstring> args) noexcept try {
    notes.push_back({name, std::move(args)});
    if (during) during(notes.back());
    // Read after the hook, so the hook can still set the answer to this very notification. The
    // first entry with the name wins.
    for (const auto& [which, hr] : answers)
        if (which == name) return hr;
    return E_NOTIMPL;
} catch (...) {
    return E_FAIL;
}

STDMETHODIMP RecordingHandler::PageBeforeClose(long reason, VARIANT_BOOL* allow) noexcept {
    // Written before the hook runs, so a hook that changes allow_close affects the next request
    // and not this one.
    if (allow) *allow = allow_close;
    return Note(L"PageBeforeClose", {N(reason)});
}

STDMETHODIMP RecordingHandler::PageHelpRequested(VARIANT_BOOL* handled) noexcept {
    if (handled) *handled = help_handled;
    return Note(L"PageHelpRequested", {});
}

}  // namespace vrp::test
