#pragma once
// A GUID in the registry's form: "{0A5CE8A6-A3FE-4731-A079-3670024BFEDB}".
#include <objbase.h>

#include <string>

namespace vrp {

inline std::wstring GuidText(REFGUID guid) {
    wchar_t text[40] = {};
    const int length = ::StringFromGUID2(guid, text, 40);
    return length > 0 ? std::wstring(text, static_cast<size_t>(length - 1)) : std::wstring();
}

}  // namespace vrp
