#pragma once
// For a dual interface that callers only ever reach through its vtable (the host calls
// ISwAddin that way): the IDispatch half answers that it offers no type information and no
// late-bound calls, instead of pretending to.
#include "InterfaceList.h"

#include <oaidl.h>

namespace vrp {

template <class I>
class VtableOnlyDispatch : public I {
public:
    using ComInterfaces = InterfaceList<I>;

    STDMETHODIMP GetTypeInfoCount(UINT* count) noexcept override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** out) noexcept override {
        if (out) *out = nullptr;
        return DISP_E_BADINDEX;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) noexcept override {
        return E_NOTIMPL;
    }

protected:
    VtableOnlyDispatch() noexcept = default;
    ~VtableOnlyDispatch() = default;
};

}  // namespace vrp
