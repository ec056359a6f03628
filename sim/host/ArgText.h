#pragma once
// How call arguments are written into the journal. Objects and VARIANTs need the model (to name
// stand-in objects) and are rendered by HostModel::ObjectText and HostModel::VariantText.
#include <windows.h>
#include <oleauto.h>

#include <string>

namespace vrp::sim {

// The text itself; "(null)" for a null BSTR, so it stays apart from an empty one.
std::wstring BstrText(BSTR text);
std::wstring NumberText(long value);
// "true" for VARIANT_TRUE, "false" for VARIANT_FALSE, any other value as its number (a caller
// that passes 1 for yes shows as "1").
std::wstring FlagText(VARIANT_BOOL value);
std::wstring DoubleText(double value);

}  // namespace vrp::sim
