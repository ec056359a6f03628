#pragma once
// Packing lists into one-dimensional COM arrays inside a VARIANT, for calls into the host (icon
// lists) and into the CAM application (reference-file entries).
#include "com/ComPtr.h"

#include <oaidl.h>
#include <string>
#include <vector>

namespace vrp {

// out becomes VT_ARRAY|VT_BSTR with copies of the strings, elements 0..n-1 in list order.
// A missing output, an empty list or a failed allocation leave out untouched.
void BuildStringArrayVariant(const std::vector<std::wstring>& list, VARIANT* out);

// A one-element VT_ARRAY|VT_I4, as the host takes command ids and display types.
void BuildLongArrayVariant(long value, VARIANT* out);

// out becomes VT_ARRAY|VT_DISPATCH; the array takes over the list's references (the list is
// left empty of them) and null entries are skipped, so the unused elements at the end stay
// null. A missing output or an empty list leave out untouched and the list as it was.
void BuildDispatchArrayVariant(std::vector<ComPtr<IDispatch>>& list, VARIANT* out);

}  // namespace vrp
