/*
 * Turns the controls of the page into text for the printed reports. ControlLine puts id, kind,
 * parent and caption in front of what ControlState gives, and ControlState uses FileNote and
 * JoinedList for paths and lists. Nothing is kept between calls, so two ControlState texts taken
 * at different times can be compared to find a change.
 */
#include "sim/host/PageView.h"

#include "sim/host/HostPageControl.h"

#include <windows.h>

namespace vrp::sim {
std::wstring FileNote(const std::wstring& path) {
    if (path.empty()) return L"(none)";
    // Only the attributes are asked for, so a folder at that path counts as present too.
    return path + (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES ? L" (missing)" : L"");
}

std::wstring JoinedList(const std::vector<std::wstring>& items) {
    std::wstring text;
    // The separator depends on the text so far: "a" and "b" give "a, b", while an empty first item
    // leaves no comma.
    for (const auto& item : items) text += (text.empty() ? L"" : L", ") + item;
    return text;
}

std::wstring ControlKindName(const HostPageControl& control) {
    switch (control.Kind()) {
    case ControlKind::Label: return L"label";
    case ControlKind::Checkbox: return L"check box";
    case ControlKind::Button: return L"button";
    case ControlKind::Textbox: return L"text box";
    case ControlKind::Listbox: return L"list box";
    case ControlKind::BitmapButton: return L"bitmap button";
    }
    return L"control";
}

std::wstring ControlState(const HostPageControl& control) {
    switch (control.Kind()) {
    case ControlKind::Textbox: return L"text \"" + control.Text() + L"\"";
    case ControlKind::Label: return L"shows \"" + control.LabelText() + L"\"";
    // A check box whose state was not set reads as not checked.
    case ControlKind::Checkbox: return control.Checked().value_or(false) ? L"checked" : L"not checked";
    case ControlKind::Listbox:
        return L"items [" + JoinedList(control.Items()) + L"], selection " + std::to_wstring(control.Selection());
    case ControlKind::BitmapButton:
        // Only the first image is shown; a button without images gives "image (none)".
        return L"image " + FileNote(control.Images().empty() ? std::wstring() : control.Images().front());
    case ControlKind::Button: break;
    }
    return {};
}

std::wstring ControlLine(const HostPageControl& control) {
    const std::wstring state = ControlState(control);
    // A plain button has no state text, so its line ends after the caption.
    return L"control " + std::to_wstring(control.Id()) + L", " + ControlKindName(control) + L" in " +
           control.Setup().parent + L": \"" + control.Setup().caption + L"\"" + (state.empty() ? L"" : L", " + state);
}

}  // namespace vrp::sim
