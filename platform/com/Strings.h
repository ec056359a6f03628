#pragma once
// Conversions between the add-in's std::wstring and the BSTRs that cross COM.
#include "UniqueAny.h"
#include <string>
#include <string_view>

namespace vrp {

// A new BSTR with the text; empty (not null) for an empty text. Null only when out of memory.
inline UniqueBstr MakeBstr(std::wstring_view text) {
    return UniqueBstr(::SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
}

// A null BSTR is the empty string by COM convention.
inline std::wstring ToWstring(BSTR text) {
    return text ? std::wstring(text, ::SysStringLen(text)) : std::wstring();
}

}  // namespace vrp
