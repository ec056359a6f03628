#pragma once
// A control's caption measured against the room the control gives it, in the font the control
// really got: what a localisation team checks before a translation ships. Measured from the live
// window, so the dialog units of each language's font and the system's metrics are the ones the
// user will see.
#include <windows.h>

#include "sim/ui/DialogWindows.h"

#include <optional>
#include <string>
#include <vector>

namespace vrp::fit {

// One caption: the size its text needs and the room the control has for it, in pixels.
struct CaptionFit {
    int id = 0;
    std::wstring text;  // as the control holds it, mnemonic marks included
    SIZE needed{};
    SIZE room{};
    bool Fits() const noexcept { return needed.cx <= room.cx && needed.cy <= room.cy; }
};

// The caption of a static text, push button, check box, radio button or group box; nothing for
// a control without a caption (an edit field, a picture, a field the add-in fills at run time).
std::optional<CaptionFit> MeasureCaption(HWND control);

// A text measured as if it were this push button's caption: a box button the add-in renames.
CaptionFit MeasureAsButtonCaption(HWND button, const std::wstring& text);

// The mnemonic letters of a caption, upper-cased: "&Help" gives H, and so does "ヘルプ(&h)".
std::vector<wchar_t> Mnemonics(const std::wstring& caption);
// The control's mnemonics: none for a control that shows '&' as it is.
std::vector<wchar_t> ControlMnemonics(HWND control);

// The face the control's font got, as a device context reports it once the font is selected.
std::wstring SelectedFace(HWND control);
// The point size of the control's font (from its height at the screen's resolution).
int SelectedPoints(HWND control);
// The characters of the text that the control's font has no glyph for: drawn in it, with the
// system's font links, they come out as the missing-glyph box. Each once, in the text's order.
std::wstring MissingGlyphs(HWND control, const std::wstring& text);
std::wstring MissingGlyphsInFont(HFONT font, const std::wstring& text);

// The names one face goes by: itself, and what the system puts in its place (the font
// substitutes, and under Wine its replacement table).
std::vector<std::wstring> FacesStandingFor(const std::wstring& face);
bool SameFace(const std::wstring& a, const std::wstring& b);

// The font a dialog template asks for; nothing when the template names none or is not there.
struct TemplateFont {
    int points = 0;
    std::wstring face;
};
std::optional<TemplateFont> DialogTemplateFont(HMODULE module, UINT dialog_id);

// How the windows read, as the UI robot reads them.
using sim::ClassOf;
using sim::WindowText;

}  // namespace vrp::fit
