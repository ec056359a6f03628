#pragma once
// A box or dialog as the UI robot recorded it: its title, message, icon, buttons and controls,
// and what the robot did to it.
#include <windows.h>

#include <string>
#include <vector>

namespace vrp::sim {

enum class BoxIcon { None, Error, Warning, Information, Question, Other };

struct BoxButton {
    int id;
    std::wstring caption;
    friend bool operator==(const BoxButton&, const BoxButton&) = default;
};

// One child control of a box, as it was when recorded.
struct BoxControl {
    int id = 0;
    std::wstring class_name;
    std::wstring text;
    LONG style = 0;
    bool visible = false;  // its own WS_VISIBLE, whatever its parent's state
    bool enabled = false;
    int check = 0;  // BM_GETCHECK of a button, 0 for other controls
    bool has_image = false;
    SIZE image_size = {};  // of the icon or bitmap a static control or button shows
};

struct Box {
    HWND window = nullptr;  // valid while the box is open; afterwards only for comparing
    std::wstring title;
    std::wstring text;         // a message box's message; empty for a dialog
    bool message_box = false;  // it has the message text control (0xFFFF)
    BoxIcon icon = BoxIcon::None;  // a message box's icon
    std::vector<BoxButton> buttons;  // the visible push buttons, in tab order
    HWND owner = nullptr;
    bool owner_enabled = false;  // while the box was shown
    std::vector<BoxControl> controls;          // as first shown
    std::vector<BoxControl> closing_controls;  // as the box closed
    std::vector<int> pressed;    // every button the robot pressed on it
    bool answered = true;        // false: it had to take a default answer
    std::vector<std::wstring> problems;
    // With the robot's pictures on: the picture taken as its last press reached the box.
    std::wstring picture;

    const BoxControl* Control(int id) const;         // as first shown; null when missing
    const BoxControl* ClosingControl(int id) const;  // as it closed; null when missing
    std::wstring ControlText(int id) const;          // as first shown
};

// The box as it is now.
Box Snapshot(HWND window);
// Its direct children in z-order, which is the tab order of a dialog.
std::vector<BoxControl> Controls(HWND window);

}  // namespace vrp::sim
