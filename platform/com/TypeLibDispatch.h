#pragma once
// IDispatch for one dual interface, driven by a type library. Derive from
// TypeLibDispatch<IFoo> instead of IFoo: each dual interface then gets its own Invoke in its own
// vtable, so an object with two dual interfaces dispatches each through the right type info.
#include "ComPtr.h"
#include "InterfaceList.h"
#include <oaidl.h>
#include <oleauto.h>

namespace vrp {

using TypeLibLoader = HRESULT (*)(ITypeLib** out) noexcept;

// The type library embedded as resource 1 of the module this code is linked into.
HRESULT LoadModuleTypeLib(ITypeLib** out) noexcept;

// The type-information half of IDispatch for dual interface I, with the ITypeInfo loaded once
// per object.
template <class I, TypeLibLoader Load>
class TypeInfoDispatchBase : public I {
public:
    using ComInterfaces = InterfaceList<I>;

    STDMETHODIMP GetTypeInfoCount(UINT* count) noexcept override {
        if (!count) return E_POINTER;
        *count = 1;
        return S_OK;
    }

    STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** out) noexcept override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (index != 0) return DISP_E_BADINDEX;
        const HRESULT hr = EnsureTypeInfo();
        if (FAILED(hr)) return hr;
        return type_info_.copy_to(out);
    }

protected:
    TypeInfoDispatchBase() noexcept = default;
    ~TypeInfoDispatchBase() = default;

    HRESULT EnsureTypeInfo() noexcept {
        if (type_info_) return S_OK;
        ComPtr<ITypeLib> library;
        HRESULT hr = Load(library.put());
        if (FAILED(hr)) return hr;
        return library->GetTypeInfoOfGuid(__uuidof(I), type_info_.put());
    }
    ITypeInfo* type_info() const noexcept { return type_info_.get(); }

private:
    ComPtr<ITypeInfo> type_info_;
};

// Member filter of TypeLibDispatch: which members of the interface the object knows, and whether
// a C++ exception thrown by a member may travel on through Invoke. The module's objects know every
// member and let nothing through: no exception leaves a method the host calls.
struct EveryMember {
    static constexpr bool kExceptionsPass = false;
    template <class Self>
    static bool Hides(const Self*, DISPID) noexcept {
        return false;
    }
};

// IDispatch for dual interface I. A member the filter hides is unknown to GetIDsOfNames
// (DISP_E_UNKNOWNNAME) and to Invoke (DISP_E_MEMBERNOTFOUND), as on a server that never had it.
template <class I, TypeLibLoader Load = LoadModuleTypeLib, class Members = EveryMember>
class TypeLibDispatch : public TypeInfoDispatchBase<I, Load> {
public:
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID,
                               DISPID* ids) noexcept override {
        if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        const HRESULT hr = this->EnsureTypeInfo();
        if (FAILED(hr)) return hr;
        const HRESULT found = ::DispGetIDsOfNames(this->type_info(), names, count, ids);
        if (SUCCEEDED(found) && count > 0 && Members::Hides(this, ids[0])) {
            for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
            return DISP_E_UNKNOWNNAME;
        }
        return found;
    }

    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* arg_error) noexcept(!Members::kExceptionsPass) override {
        if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        if (Members::Hides(this, id)) return DISP_E_MEMBERNOTFOUND;
        const HRESULT hr = this->EnsureTypeInfo();
        if (FAILED(hr)) return hr;
        return ::DispInvoke(static_cast<I*>(this), this->type_info(), id, flags, params, result, exception,
                            arg_error);
    }

protected:
    TypeLibDispatch() noexcept = default;
    ~TypeLibDispatch() = default;
};

}  // namespace vrp
