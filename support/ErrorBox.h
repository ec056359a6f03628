#pragma once
// The plain error box: the language library's text under the error icon, answered with OK.
#include <windows.h>

#include <initializer_list>
#include <string_view>

namespace vrp {

// What the user pressed does not matter: the box only has OK.
// The arguments fill the text's %s fields in order.
void ShowError(UINT string_id, std::initializer_list<std::wstring_view> arguments = {});

}  // namespace vrp
