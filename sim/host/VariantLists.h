#pragma once
// Reading the arrays the host's calls take: one-dimensional, lower bound 0, of exactly the
// element type the call describes. Anything else is E_INVALIDARG, so a caller that packs its
// arrays wrongly is told instead of being half understood.
#include <windows.h>
#include <oleauto.h>

#include <string>
#include <vector>

namespace vrp::sim {

// VT_ARRAY | VT_I4.
HRESULT LongsFromVariant(const VARIANT& value, std::vector<long>* out);
// VT_ARRAY | VT_BSTR; with single_allowed, a lone VT_BSTR as well.
HRESULT StringsFromVariant(const VARIANT& value, bool single_allowed, std::vector<std::wstring>* out);

}  // namespace vrp::sim
