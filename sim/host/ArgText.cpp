/*
 * Turns single call arguments into journal text; no function keeps state.
 */
#include "sim/host/ArgText.h"

#include <cwchar>

namespace vrp::sim {

std::wstring BstrText(BSTR text) {
    if (!text) return L"(null)";
    // The stored length keeps embedded nulls.
    return std::wstring(text, ::SysStringLen(text));
}

std::wstring NumberText(long value) { return std::to_wstring(value); }

std::wstring FlagText(VARIANT_BOOL value) {
    if (value == VARIANT_TRUE) return L"true";
    if (value == VARIANT_FALSE) return L"false";
    return std::to_wstring(value);
}

std::wstring DoubleText(double value) {
    wchar_t text[64];
    // Six significant digits: 0.1234567 gives 0.123457.
    std::swprintf(text, 64, L"%g", value);
    return text;
}

}  // namespace vrp::sim
