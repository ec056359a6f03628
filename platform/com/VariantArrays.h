#pragma once
// Packing lists into one-dimensional COM arrays inside a VARIANT, for calls into the host (icon
// lists, command ids) and into the CAM application (reference-file entries).
//
// One contract for every builder: the result is a VARIANT of our own, holding a new array with
// lower bound 0, or empty (VT_EMPTY) when the list is empty or the array cannot be made. The
// caller hands it on by value (*result.get()) and it is cleared when it goes.
#include "com/ComPtr.h"
#include "com/Variant.h"

#include <oaidl.h>
#include <string>
#include <vector>

namespace vrp {

// VT_ARRAY|VT_BSTR with copies of the strings, elements 0..n-1 in list order.
UniqueVariant BuildStringArrayVariant(const std::vector<std::wstring>& list);

// A one-element VT_ARRAY|VT_I4, as the host takes command ids and display types.
UniqueVariant BuildLongArrayVariant(long value);

// VT_ARRAY|VT_DISPATCH with as many elements as the list has entries. The array takes over the
// list's references and the list is left empty; null entries are skipped, so the unused
// elements at the end stay null. When no array is made the list keeps its references.
UniqueVariant BuildDispatchArrayVariant(std::vector<ComPtr<IDispatch>>& list);

}  // namespace vrp
