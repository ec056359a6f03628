#pragma once
// The button Enter presses in a box or dialog on screen, as the dialog manager picks it: the
// focused button when it is the default push button, else the dialog's default id. (Wine's
// message box marks and focuses its default button but leaves the dialog's default id at IDOK.)
#include <windows.h>

namespace vrp::test {

inline int EnterButtonOf(HWND box) {
    HWND focus = ::GetFocus();
    if (focus && ::IsChild(box, focus) && (::SendMessageW(focus, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
        return ::GetDlgCtrlID(focus);
    const LRESULT answer = ::SendMessageW(box, DM_GETDEFID, 0, 0);
    return HIWORD(answer) == DC_HASDEFID ? LOWORD(answer) : 0;
}

}  // namespace vrp::test
