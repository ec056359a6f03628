#pragma once
// What a person would find wrong with a box or dialog as it is drawn, looked at while it is up:
//   - a shown control that lies (partly) outside its parent's client area;
//   - a text that does not fit its control in the font the control really got, resource
//     captions and the values put in at run time alike (labels, buttons, check boxes, group
//     boxes, single-line fields, list items); a field that scrolls (ES_AUTOHSCROLL) or a label
//     that ends in an ellipsis (SS_*ELLIPSIS) is made for a longer text, but a read-only field
//     that holds a path shows its end, the file name; the file dialogs' own labels are the
//     system's layout of the system's texts, and not measured;
//   - a character drawn as the missing-glyph box: the title in the caption font, every control's
//     text in its own font (the message of a message box included); and the title bar's buttons
//     without their symbol font;
//   - in a host of a shipped language other than English, a system text (a button, a label, a
//     title of the system's own boxes and file dialogs) that reads in English; a language the
//     tests make (the pseudo-language) runs on an English system, whose texts are English.
// One line per fault, naming the control.
#include <windows.h>

#include <string>
#include <vector>

namespace vrp::sim {

struct WindowCheckSettings {
    std::wstring language = L"english";  // the host's language folder name
};

std::vector<std::wstring> CheckWindow(HWND window, const WindowCheckSettings& settings);

// What kind of window it is, by the controls it has: "about", "reference-file", "file-dialog",
// "message-box", else "dialog".
std::wstring WindowKind(HWND window);

}  // namespace vrp::sim
