#pragma once
// Two answerers share the sandbox host's dialogs: the dialog answerer fills the file and
// reference-file dialogs its scenario scripts, the box answerer presses a button of every other
// box. A dialog the dialog answerer has taken (or has not yet looked at) carries this mark, so the
// box answerer's sweep for boxes that were never activated leaves it alone.
#include <windows.h>

namespace vrp::sim {

inline constexpr wchar_t kDialogClaimProperty[] = L"VerranoSandboxHost.DialogAnswerer";

inline void ClaimDialog(HWND window) noexcept { ::SetPropW(window, kDialogClaimProperty, reinterpret_cast<HANDLE>(1)); }
inline void ReleaseDialogClaim(HWND window) noexcept { ::RemovePropW(window, kDialogClaimProperty); }
inline bool IsDialogClaimed(HWND window) noexcept { return ::GetPropW(window, kDialogClaimProperty) != nullptr; }

}  // namespace vrp::sim
