/*
 * Looks up a method's id by name and invokes it through IDispatch, turning a raised exception into
 * the failure status it carries. A null object gives E_POINTER either way.
 */
#include "bridge/DispatchByName.h"

#include "com/ExcepInfo.h"
#include "com/ResultPolicy.h"

#include <algorithm>
#include <vector>

namespace vrp {

CamAnswer<DISPID> FindDispatchId(IDispatch* object, const wchar_t* name) {
    if (!object) return CamFailed{E_POINTER};
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID found = DISPID_UNKNOWN;
    if (const HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &found); FAILED(hr))
        return CamFailed{hr};
    return found;
}

HRESULT InvokeMethod(IDispatch* object, DISPID id, std::span<VARIANT> arguments, VARIANT* result) {
    if (!object) return E_POINTER;
    // Bitwise copies, so strings and references still belong to the caller and nothing is cleared
    // here. Arguments a, b, c go out as c, b, a.
    std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    UniqueExcepInfo exception;
    UINT bad_argument = 0;
    const HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, &params, result,
                                      exception.put(), &bad_argument);
    if (hr != DISP_E_EXCEPTION) return hr;
    EXCEPINFO& info = exception.get_mutable();
    // The callee may put off filling in the record, so scode is read only after this call.
    if (info.pfnDeferredFillIn)
        IgnoreResult(info.pfnDeferredFillIn(&info), "an scode left unfilled returns DISP_E_EXCEPTION below");
    return FAILED(info.scode) ? info.scode : hr;
}

}  // namespace vrp
