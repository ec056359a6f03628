#pragma once
// How the sandbox host shows a control of the publish page: its kind and what it holds now.
#include <string>
#include <vector>

namespace vrp::sim {

class HostPageControl;

// "text box", "check box", ...
std::wstring ControlKindName(const HostPageControl& control);
// What the user sees in it: text "...", shows "...", checked, items [...], image ...; empty for
// a button.
std::wstring ControlState(const HostPageControl& control);
// "control 5, text box in group 1: "Caption", text "..."".
std::wstring ControlLine(const HostPageControl& control);

// The path, "(missing)" after it when no file is there; "(none)" for no path.
std::wstring FileNote(const std::wstring& path);
std::wstring JoinedList(const std::vector<std::wstring>& items);

}  // namespace vrp::sim
