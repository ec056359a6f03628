#include "com/VariantArrays.h"

#include "com/UniqueAny.h"

#include <oleauto.h>

namespace vrp {

void BuildStringArrayVariant(const std::vector<std::wstring>& list, VARIANT* out) {
    if (!out || list.empty()) return;
    UniqueSafeArray array(::SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(list.size())));
    if (!array) return;

    BSTR* elements = nullptr;
    if (FAILED(::SafeArrayAccessData(array.get(), reinterpret_cast<void**>(&elements)))) return;
    bool complete = true;
    for (size_t i = 0; i < list.size(); ++i) {
        elements[i] = ::SysAllocStringLen(list[i].data(), static_cast<UINT>(list[i].size()));
        if (!elements[i]) complete = false;
    }
    ::SafeArrayUnaccessData(array.get());
    if (!complete) return;  // the array's destructor frees the copies made so far

    ::VariantInit(out);
    V_VT(out) = VT_ARRAY | VT_BSTR;
    V_ARRAY(out) = array.release();
}

void BuildLongArrayVariant(long value, VARIANT* out) {
    if (!out) return;
    UniqueSafeArray array(::SafeArrayCreateVector(VT_I4, 0, 1));
    LONG index = 0;
    if (!array || FAILED(::SafeArrayPutElement(array.get(), &index, &value))) return;
    ::VariantInit(out);
    V_VT(out) = VT_ARRAY | VT_I4;
    V_ARRAY(out) = array.release();
}

void BuildDispatchArrayVariant(std::vector<ComPtr<IDispatch>>& list, VARIANT* out) {
    if (!out || list.empty()) return;
    ::VariantInit(out);
    V_VT(out) = VT_ARRAY | VT_DISPATCH;
    SAFEARRAY* array = ::SafeArrayCreateVector(VT_DISPATCH, 0, static_cast<ULONG>(list.size()));
    V_ARRAY(out) = array;
    if (!array) return;

    IDispatch** elements = nullptr;
    if (FAILED(::SafeArrayAccessData(array, reinterpret_cast<void**>(&elements)))) return;
    size_t next = 0;
    for (ComPtr<IDispatch>& entry : list) {
        if (entry) elements[next++] = entry.detach();
    }
    ::SafeArrayUnaccessData(array);
    list.clear();
}

}  // namespace vrp
