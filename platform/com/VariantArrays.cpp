/*
 * Creates a SAFEARRAY, fills it and then moves it into the VARIANT that is returned. Until that
 * move a UniqueSafeArray owns the array, so an early return frees it and yields an empty VARIANT.
 * The two list builders write through the locked data pointer, so what they store there belongs to
 * the array without a further copy or AddRef.
 */
#include "com/VariantArrays.h"

#include "com/ResultPolicy.h"
#include "com/UniqueAny.h"

#include <oleauto.h>

namespace vrp {
namespace {

// The variant takes the array over only here, once the array is complete: the type is never
// set without an array behind it.
UniqueVariant Holding(VARTYPE element_type, UniqueSafeArray array) noexcept {
    UniqueVariant result;
    V_VT(result.get()) = VT_ARRAY | element_type;
    // From here VariantClear destroys the array; without the release it would be destroyed twice.
    V_ARRAY(result.get()) = array.release();
    return result;
}

}  // namespace

UniqueVariant BuildStringArrayVariant(const std::vector<std::wstring>& list) {
    if (list.empty()) return {};
    UniqueSafeArray array(::SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(list.size())));
    if (!array) return {};

    BSTR* elements = nullptr;
    if (FAILED(::SafeArrayAccessData(array.get(), reinterpret_cast<void**>(&elements)))) return {};
    bool complete = true;
    for (size_t i = 0; i < list.size(); ++i) {
        elements[i] = ::SysAllocStringLen(list[i].data(), static_cast<UINT>(list[i].size()));
        // The loop may go on: a null BSTR is a valid element to free.
        if (!elements[i]) complete = false;
    }
    // Must come before any return below, since SafeArrayDestroy refuses a locked array.
    IgnoreResult(::SafeArrayUnaccessData(array.get()), "an array this code locked once unlocks");
    if (!complete) return {};  // the array's destructor frees the copies made so far
    return Holding(VT_BSTR, std::move(array));
}

UniqueVariant BuildLongArrayVariant(long value) {
    UniqueSafeArray array(::SafeArrayCreateVector(VT_I4, 0, 1));
    LONG index = 0;
    if (!array || FAILED(::SafeArrayPutElement(array.get(), &index, &value))) return {};
    return Holding(VT_I4, std::move(array));
}

UniqueVariant BuildDispatchArrayVariant(std::vector<ComPtr<IDispatch>>& list) {
    if (list.empty()) return {};
    UniqueSafeArray array(::SafeArrayCreateVector(VT_DISPATCH, 0, static_cast<ULONG>(list.size())));
    if (!array) return {};

    IDispatch** elements = nullptr;
    // Nothing has been detached yet, so the list still holds its references on this return.
    if (FAILED(::SafeArrayAccessData(array.get(), reinterpret_cast<void**>(&elements)))) return {};
    size_t next = 0;
    for (ComPtr<IDispatch>& entry : list) {
        // A list of A, null, B fills the elements as A, B, null.
        if (entry) elements[next++] = entry.detach();
    }
    IgnoreResult(::SafeArrayUnaccessData(array.get()), "an array this code locked once unlocks");
    list.clear();
    return Holding(VT_DISPATCH, std::move(array));
}

}  // namespace vrp
