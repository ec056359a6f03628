/*
 * Copies a COM array of longs or strings out of a VARIANT into a vector. Both readers clear the
 * output, look through one outer reference, let a shared check find the array and its length, then
 * copy element by element. The caller's array is only read.
 */
#include "sim/host/VariantLists.h"

namespace vrp::sim {
namespace {

const VARIANT& Unwrapped(const VARIANT& value) {
    // A null reference is returned as it is; its type matches no array, so the reader answers
    // E_INVALIDARG.
    if (V_VT(&value) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(&value)) return *V_VARIANTREF(&value);
    return value;
}

// The array of the VARIANT when it is one-dimensional with lower bound 0 and holds element type
// `element`; null otherwise.
SAFEARRAY* OneDimensional(const VARIANT& value, VARTYPE element, LONG* count) {
    SAFEARRAY* array = nullptr;
    if (V_VT(&value) == (VT_ARRAY | element)) array = V_ARRAY(&value);
    else if (V_VT(&value) == (VT_ARRAY | VT_BYREF | element) && V_ARRAYREF(&value)) array = *V_ARRAYREF(&value);
    if (!array || ::SafeArrayGetDim(array) != 1) return nullptr;
    // An empty array has bounds 0 and -1, which gives count 0, so it is accepted and yields an
    // empty list.
    LONG lower = 0, upper = -1;
    if (FAILED(::SafeArrayGetLBound(array, 1, &lower)) || FAILED(::SafeArrayGetUBound(array, 1, &upper)) ||
        lower != 0)
        return nullptr;
    *count = upper - lower + 1;
    return array;
}

}  // namespace

HRESULT LongsFromVariant(const VARIANT& wrapped, std::vector<long>* out) {
    out->clear();
    LONG count = 0;
    SAFEARRAY* array = OneDimensional(Unwrapped(wrapped), VT_I4, &count);
    if (!array) return E_INVALIDARG;
    for (LONG i = 0; i < count; ++i) {
        LONG element = 0;
        if (FAILED(::SafeArrayGetElement(array, &i, &element))) return E_INVALIDARG;
        out->push_back(element);
    }
    return S_OK;
}

HRESULT StringsFromVariant(const VARIANT& wrapped, bool single_allowed, std::vector<std::wstring>* out) {
    out->clear();
    const VARIANT& value = Unwrapped(wrapped);
    if (single_allowed && V_VT(&value) == VT_BSTR) {
        // A null BSTR stands for an empty string; taking the length from SysStringLen keeps
        // embedded null characters.
        out->emplace_back(V_BSTR(&value) ? V_BSTR(&value) : L"", V_BSTR(&value) ? ::SysStringLen(V_BSTR(&value)) : 0);
        return S_OK;
    }
    LONG count = 0;
    SAFEARRAY* array = OneDimensional(value, VT_BSTR, &count);
    if (!array) return E_INVALIDARG;
    for (LONG i = 0; i < count; ++i) {
        BSTR element = nullptr;
        // For a BSTR this hands out a fresh copy, which has to be freed here once its text is
        // stored.
        if (FAILED(::SafeArrayGetElement(array, &i, &element))) return E_INVALIDARG;
        out->emplace_back(element ? element : L"", element ? ::SysStringLen(element) : 0);
        ::SysFreeString(element);
    }
    return S_OK;
}

}  // namespace vrp::sim
