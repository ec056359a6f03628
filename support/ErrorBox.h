#pragma once
// The plain error box: the language library's text under the error icon, answered with OK.
#include <windows.h>

namespace vrp {

// What the user pressed does not matter: the box only has OK.
void ShowError(UINT string_id);

}  // namespace vrp
