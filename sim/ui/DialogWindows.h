#pragma once
// Reading and pressing the boxes and dialogs the UI robot answers, the way a user sees them.
#include <windows.h>

#include <string>

namespace vrp::sim {

// The id of a message box's text control.
inline constexpr int kMessageBoxText = 0xFFFF;

std::wstring WindowText(HWND window);
std::wstring ClassOf(HWND window);
// A control's text as the user reads it: a button's or label's without the accelerator marks
// ("&Help" reads "Help", "&&" one "&"), any other as it stands.
std::wstring Caption(HWND control);
std::wstring WithoutAccelerators(const std::wstring& text);
// What the user reads on a button of the box: its caption, or for an id the box has no button
// of (Escape's Cancel) the id's name.
std::wstring ButtonCaption(HWND box, int id);
// How a check box or radio button reads: check "Caption" on / radio "Caption" off; for any other
// control empty.
std::wstring CheckableState(HWND control);

// A top-level dialog or message box made by this thread; style as it is or is being made with.
bool IsOwnTopLevelDialog(HWND window, LONG style);

// A button the user could press: the box has it, shows it and lets it be pressed. Its own style
// says whether it is shown: at activation the box itself may not be visible yet.
bool IsPressable(HWND box, int id);

// The button a careful user takes when unsure: Cancel, No, OK, else the first push button there
// is, else Cancel, which a dialog without buttons hears from its Escape key.
int CautiousButton(HWND box);

// Posted, as from the user: the box handles it from its own loop once the robot's turn is over.
void PostClick(HWND box, int id);

// "Yes", "OK", ... for IDYES, IDOK, ...
std::wstring ButtonName(int button);

}  // namespace vrp::sim
