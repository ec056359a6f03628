#pragma once
// IDispatch for one dual interface of the CAM type library, as an application of a given
// release answers it: the optional methods the scenario leaves out are unknown to
// GetIDsOfNames and to Invoke, exactly as with an older CAM that never had them.
#include "com/ComPtr.h"
#include "com/TypeLibDispatch.h"

#include <oaidl.h>
#include <oleauto.h>

namespace vrp::camsim {

// CamApi.tlb beside the running program, else the registered library.
HRESULT LoadCamTypeLib(ITypeLib** out) noexcept;

template <class Derived, class I>
class CamDispatch : public TypeInfoDispatchBase<I, LoadCamTypeLib> {
public:
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) noexcept override {
        if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        const HRESULT hr = this->EnsureTypeInfo();
        if (FAILED(hr)) return hr;
        const HRESULT found = ::DispGetIDsOfNames(this->type_info(), names, count, ids);
        if (SUCCEEDED(found) && count > 0 && Hidden(ids[0])) {
            for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
            return DISP_E_UNKNOWNNAME;
        }
        return found;
    }

    // Not noexcept: a fault injected into the method it reaches must travel on to the caller.
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* arg_error) override {
        if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        if (Hidden(id)) return DISP_E_MEMBERNOTFOUND;
        const HRESULT hr = this->EnsureTypeInfo();
        if (FAILED(hr)) return hr;
        return ::DispInvoke(static_cast<I*>(this), this->type_info(), id, flags, params, result, exception,
                            arg_error);
    }

protected:
    CamDispatch() noexcept = default;
    ~CamDispatch() = default;

private:
    bool Hidden(DISPID id) const noexcept { return static_cast<const Derived*>(this)->state()->MemberHidden(id); }
};

}  // namespace vrp::camsim
