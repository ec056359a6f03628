#include "sim/ui/ControlFit.h"

#include "com/UniqueAny.h"
#include "ui/GdiSelection.h"
#include "ui/WindowFontDc.h"

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <optional>

namespace vrp::fit {
namespace {

// A push button draws its 3D edge inside its client area, and the focus rectangle a pixel
// inside that with a pixel of air to the text.
int PushButtonMargin() { return ::GetSystemMetrics(SM_CXEDGE) + 2; }
// A check box or radio button draws its box at the left; the text starts a small gap after it.
constexpr int kBoxGap = 4;
// A group box's caption sits on the frame, inset from both of its corners.
constexpr int kGroupCaptionInset = 8;

enum class Caption { None, Label, PushButton, CheckOrRadio, GroupBox };

DWORD StyleOf(HWND control) { return static_cast<DWORD>(::GetWindowLongPtrW(control, GWL_STYLE)); }

Caption CaptionOf(HWND control) {
    const std::wstring cls = ClassOf(control);
    const DWORD style = StyleOf(control);
    if (cls == L"Static") {
        switch (style & SS_TYPEMASK) {
            case SS_LEFT:
            case SS_CENTER:
            case SS_RIGHT:
            case SS_SIMPLE:
            case SS_LEFTNOWORDWRAP: return Caption::Label;
            default: return Caption::None;  // pictures, frames, owner-drawn
        }
    }
    if (cls != L"Button" || (style & (BS_BITMAP | BS_ICON))) return Caption::None;
    switch (style & BS_TYPEMASK) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON: return Caption::PushButton;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return Caption::CheckOrRadio;
        case BS_GROUPBOX: return Caption::GroupBox;
        default: return Caption::None;
    }
}

bool ShowsPrefixes(HWND control) {
    return !(ClassOf(control) == L"Static" && (StyleOf(control) & SS_NOPREFIX));
}

// A label of the wrapping kind tall enough for a second line, a button that wraps, or a text
// with a line break of its own: laid out as the control will, in its width.
bool IsMultiLine(HWND control, HDC dc, Caption caption, const std::wstring& text, const SIZE& room) {
    if (text.find(L'\n') != std::wstring::npos) return true;
    const DWORD style = StyleOf(control);
    if (caption == Caption::Label) {
        const DWORD type = style & SS_TYPEMASK;
        if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) return false;
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(dc, &metrics);
        return room.cy >= 2 * metrics.tmHeight;
    }
    return caption != Caption::GroupBox && (style & BS_MULTILINE);
}

// The text as it is drawn: "&&" is one '&', a single '&' marks the next letter and is not drawn.
std::wstring Drawn(const std::wstring& caption) {
    std::wstring drawn;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == L'&' && i + 1 < caption.size()) ++i;
        else if (caption[i] == L'&') continue;
        drawn.push_back(caption[i]);
    }
    return drawn;
}

SIZE RoomFor(HWND control, Caption caption) {
    RECT client{};
    ::GetClientRect(control, &client);
    SIZE room{client.right - client.left, client.bottom - client.top};
    switch (caption) {
        case Caption::PushButton:
            room.cx -= 2 * PushButtonMargin();
            room.cy -= 2 * ::GetSystemMetrics(SM_CYEDGE);
            break;
        case Caption::CheckOrRadio: room.cx -= ::GetSystemMetrics(SM_CXMENUCHECK) + kBoxGap; break;
        case Caption::GroupBox: room.cx -= 2 * kGroupCaptionInset; break;
        case Caption::Label:
        case Caption::None: break;
    }
    return room;
}

// A memory bitmap with a font selected, white, to draw texts into and read back what was drawn.
class Canvas {
public:
    Canvas(HFONT font, SIZE size) noexcept
        : dc_(::CreateCompatibleDC(nullptr)), size_(size), font_(dc_.get(), font) {
        if (!dc_) return;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = size_.cx;
        info.bmiHeader.biHeight = -size_.cy;  // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        bitmap_.reset(::CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits_, nullptr, 0));
        if (bitmap_ && bits_) bitmap_selected_.emplace(dc_.get(), bitmap_.get());
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool Ready() const noexcept { return bitmap_selected_.has_value(); }
    HDC dc() const noexcept { return dc_.get(); }
    SIZE Size() const noexcept { return size_; }
    void Clear() const noexcept {
        const RECT all{0, 0, size_.cx, size_.cy};
        ::FillRect(dc_.get(), &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    }
    // The pixels once GDI has finished drawing, rows top-down.
    const uint32_t* Pixels() const noexcept {
        ::GdiFlush();
        return static_cast<const uint32_t*>(bits_);
    }

private:
    // Undone in reverse: the bitmap deselected and deleted, the font deselected, the context deleted.
    UniqueMemoryDc dc_;
    SIZE size_;
    ui::GdiSelection font_;
    UniqueHbitmap bitmap_;
    void* bits_ = nullptr;
    std::optional<ui::GdiSelection> bitmap_selected_;
};

TEXTMETRICW MetricsOf(HFONT font) {
    const Canvas probe(font, {1, 1});
    TEXTMETRICW metrics{};
    if (probe.Ready()) ::GetTextMetricsW(probe.dc(), &metrics);
    return metrics;
}

// Draws one character at a time in a font, as a control would, to see whether it comes out as
// the font's missing-glyph box. Measured under Wine 8: GetGlyphIndicesW with
// GGI_MARK_NONEXISTING_GLYPHS asks the selected font alone, while drawing goes through the
// system's font links (regular Tahoma draws Japanese from its linked font, bold Tahoma, the
// caption font, draws boxes; the glyph indices say "missing" for both). So what is drawn is
// compared with the box, glyph 0, drawn the same way.
class GlyphCanvas {
public:
    explicit GlyphCanvas(HFONT font) noexcept : canvas_(font, RoomFor(MetricsOf(font))) {
        if (!canvas_.Ready()) return;
        const WORD missing_glyph = 0;
        box_ = Draw(reinterpret_cast<const wchar_t*>(&missing_glyph), 1, ETO_GLYPH_INDEX);
    }

    bool Ready() const noexcept { return canvas_.Ready() && !box_.empty(); }
    bool DrawsBox(const std::wstring& character) {
        return Draw(character.c_str(), static_cast<UINT>(character.size()), 0) == box_;
    }

private:
    // Room for the widest glyph the font draws, and for a linked font's taller one.
    static SIZE RoomFor(const TEXTMETRICW& metrics) {
        return {2 * std::max<LONG>(metrics.tmMaxCharWidth, metrics.tmHeight) + 4, 2 * metrics.tmHeight + 4};
    }
    std::vector<uint32_t> Draw(const wchar_t* text, UINT length, UINT options) {
        canvas_.Clear();
        ::ExtTextOutW(canvas_.dc(), 2, 2, options, nullptr, text, length, nullptr);
        const uint32_t* pixels = canvas_.Pixels();
        return std::vector<uint32_t>(pixels, pixels + static_cast<size_t>(canvas_.Size().cx) * canvas_.Size().cy);
    }

    Canvas canvas_;
    std::vector<uint32_t> box_;
};

// How far to the right the text's ink reaches when drawn with format in a box of width: the
// width it really takes. Measured under Wine 8: a line that mixes a font with the glyphs of
// its linked font (Japanese in Tahoma) is drawn wider than GetTextExtentPoint32W and
// DrawTextW's DT_CALCRECT say, by up to a character, so a box laid out from those cuts it.
LONG InkWidth(HFONT font, const std::wstring& text, LONG width, LONG height, UINT format) {
    const TEXTMETRICW metrics = MetricsOf(font);
    const LONG slack = 2 * std::max<LONG>(metrics.tmMaxCharWidth, metrics.tmHeight);
    const Canvas canvas(font, {width + slack, height + slack});
    if (!canvas.Ready()) return 0;
    canvas.Clear();
    RECT box{0, 0, width, height};
    ::DrawTextW(canvas.dc(), text.c_str(), static_cast<int>(text.size()), &box, format | DT_NOCLIP);
    const uint32_t* pixels = canvas.Pixels();
    const SIZE size = canvas.Size();
    for (LONG x = size.cx - 1; x >= 0; --x)
        for (LONG y = 0; y < size.cy; ++y)
            if ((pixels[y * size.cx + x] & 0xFFFFFF) != 0xFFFFFF) return x + 1;
    return 0;
}

HFONT FontOf(HWND control) {
    auto font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
    return font ? font : static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
}

CaptionFit Measure(HWND control, Caption caption, const std::wstring& text) {
    const ui::WindowFontDc dc(control);
    CaptionFit fit{::GetDlgCtrlID(control), text, {}, RoomFor(control, caption)};
    const bool prefixes = ShowsPrefixes(control);
    const UINT no_prefix = prefixes ? 0u : DT_NOPREFIX;
    if (IsMultiLine(control, dc.get(), caption, text, fit.room)) {
        // Wrapped in the room's width; a word longer than a line comes back wider than the room.
        RECT laid_out{0, 0, fit.room.cx, 0};
        ::DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &laid_out,
                    DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | no_prefix);
        fit.needed = {laid_out.right - laid_out.left, laid_out.bottom - laid_out.top};
        fit.needed.cx = std::max(fit.needed.cx, InkWidth(FontOf(control), text, fit.room.cx, fit.needed.cy,
                                                         DT_WORDBREAK | DT_EXPANDTABS | no_prefix));
    } else {
        const std::wstring drawn = prefixes ? Drawn(text) : text;
        ::GetTextExtentPoint32W(dc.get(), drawn.c_str(), static_cast<int>(drawn.size()), &fit.needed);
        fit.needed.cx = std::max(fit.needed.cx, InkWidth(FontOf(control), text, fit.needed.cx, fit.needed.cy,
                                                         DT_SINGLELINE | DT_EXPANDTABS | no_prefix));
    }
    return fit;
}

std::wstring RegistryText(HKEY root, const wchar_t* key, const std::wstring& name) {
    DWORD type = 0;
    DWORD bytes = 0;
    if (::RegGetValueW(root, key, name.c_str(), RRF_RT_REG_SZ | RRF_RT_REG_MULTI_SZ, &type, nullptr, &bytes) !=
            ERROR_SUCCESS ||
        bytes < sizeof(wchar_t))
        return {};
    std::wstring value(bytes / sizeof(wchar_t), L'\0');
    if (::RegGetValueW(root, key, name.c_str(), RRF_RT_REG_SZ | RRF_RT_REG_MULTI_SZ, &type, value.data(), &bytes) !=
        ERROR_SUCCESS)
        return {};
    value.resize(bytes / sizeof(wchar_t));
    return value;
}

// The names in a registry value: one, or a list of them separated by nulls; a ",charset"
// suffix of a font substitute is no part of the name.
void AppendFaces(const std::wstring& value, std::vector<std::wstring>& faces) {
    size_t start = 0;
    while (start < value.size()) {
        size_t end = value.find(L'\0', start);
        if (end == std::wstring::npos) end = value.size();
        std::wstring face = value.substr(start, end - start);
        face = face.substr(0, face.find(L','));
        if (!face.empty()) faces.push_back(face);
        start = end + 1;
    }
}

// A string or an ordinal in a dialog template; moves past it.
void SkipNameOrOrdinal(const WORD*& p) {
    if (*p == 0xFFFF) p += 2;
    else
        while (*p++ != 0) {
        }
}

}  // namespace

std::optional<CaptionFit> MeasureCaption(HWND control) {
    const Caption caption = CaptionOf(control);
    const std::wstring text = WindowText(control);
    if (caption == Caption::None || text.empty()) return std::nullopt;
    return Measure(control, caption, text);
}

CaptionFit MeasureAsButtonCaption(HWND button, const std::wstring& text) {
    return Measure(button, Caption::PushButton, text);
}

std::vector<wchar_t> Mnemonics(const std::wstring& caption) {
    std::vector<wchar_t> letters;
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != L'&') continue;
        wchar_t letter = caption[++i];
        if (letter == L'&') continue;  // "&&" draws one '&'
        ::CharUpperBuffW(&letter, 1);
        letters.push_back(letter);
    }
    return letters;
}

std::vector<wchar_t> ControlMnemonics(HWND control) {
    if (CaptionOf(control) == Caption::None || !ShowsPrefixes(control)) return {};
    return Mnemonics(WindowText(control));
}

std::wstring SelectedFace(HWND control) {
    const ui::WindowFontDc dc(control);
    wchar_t face[LF_FACESIZE] = {};
    ::GetTextFaceW(dc.get(), LF_FACESIZE, face);
    return face;
}

int SelectedPoints(HWND control) {
    const ui::WindowFontDc dc(control);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc.get(), &metrics);
    return ::MulDiv(metrics.tmHeight - metrics.tmInternalLeading, 72, ::GetDeviceCaps(dc.get(), LOGPIXELSY));
}

std::wstring MissingGlyphs(HWND control, const std::wstring& text) {
    return MissingGlyphsInFont(FontOf(control), text);
}

std::wstring MissingGlyphsInFont(HFONT font, const std::wstring& text) {
    std::vector<std::wstring> shown;  // one character each, a surrogate pair as one
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c < L' ' || c == L'&' || std::iswspace(c)) continue;
        const bool pair = IS_HIGH_SURROGATE(c) && i + 1 < text.size() && IS_LOW_SURROGATE(text[i + 1]);
        std::wstring character = text.substr(i, pair ? 2 : 1);
        if (pair) ++i;
        if (std::find(shown.begin(), shown.end(), character) == shown.end()) shown.push_back(std::move(character));
    }
    if (shown.empty()) return {};
    GlyphCanvas canvas(font);
    if (!canvas.Ready()) return text;
    std::wstring missing;
    for (const std::wstring& character : shown)
        if (canvas.DrawsBox(character)) missing += character;
    return missing;
}

std::vector<std::wstring> FacesStandingFor(const std::wstring& face) {
    std::vector<std::wstring> faces{face};
    AppendFaces(RegistryText(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes",
                             face),
                faces);
    AppendFaces(RegistryText(HKEY_CURRENT_USER, L"Software\\Wine\\Fonts\\Replacements", face), faces);
    return faces;
}

bool SameFace(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                  TRUE) == CSTR_EQUAL;
}

// The layouts of DLGTEMPLATEEX and DLGTEMPLATE: a fixed header, then the menu, the window
// class and the caption, then the font when the style asks for one.
std::optional<TemplateFont> DialogTemplateFont(HMODULE module, UINT dialog_id) {
    HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(dialog_id), RT_DIALOG);
    if (!resource) return std::nullopt;
    const auto* base = static_cast<const BYTE*>(::LockResource(::LoadResource(module, resource)));
    if (!base) return std::nullopt;
    const auto* words = reinterpret_cast<const WORD*>(base);
    const bool extended = words[0] == 1 && words[1] == 0xFFFF;
    DWORD style = 0;
    const WORD* p = nullptr;
    if (extended) {
        style = *reinterpret_cast<const DWORD*>(base + 12);
        p = reinterpret_cast<const WORD*>(base + 26);
    } else {
        style = *reinterpret_cast<const DWORD*>(base);
        p = reinterpret_cast<const WORD*>(base + 18);
    }
    if (!(style & DS_SETFONT)) return std::nullopt;
    SkipNameOrOrdinal(p);  // menu
    SkipNameOrOrdinal(p);  // window class
    while (*p++ != 0) {    // caption
    }
    TemplateFont font;
    font.points = *p++;
    if (extended) p += 2;  // weight, then italic and charset in one word
    font.face = reinterpret_cast<const wchar_t*>(p);
    return font;
}

}  // namespace vrp::fit
