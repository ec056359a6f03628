// The language resource libraries as the add-in uses them: loaded from bin/lang/<language>/,
// every text looked up by id, both dialogs created, the logo and the bitmaps loaded at the sizes
// the add-in asks for. The same checks run against every language.
#include "ResourceIds.h"
#include "com/UniqueAny.h"
#include "ShippedLanguages.h"
#include "TextIds.h"
#include "sim/ui/DialogWindows.h"
#include "tests/support/DialogProbe.h"
#include "ui/WindowFontDc.h"

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ostream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using testing::IsEmpty;
using vrp::sim::ClassOf;
using vrp::sim::WindowText;
using vrp::test::ChildWindows;
using vrp::test::LibraryText;
using vrp::test::OpenQuietDialog;
using vrp::test::UniqueDialog;

// What this test knows exactly of a language library.
struct KnownLanguage {
    const char* folder;
    LANGID language;
    // Texts known exactly: they show that the right library answered and, with their non-ASCII
    // characters, that the UTF-8 scripts reached the string table as the right UTF-16.
    std::vector<std::pair<UINT, std::wstring>> known_texts;
    std::wstring accept_caption;
    // Words the language shares with English, which need no translation.
    std::set<UINT> same_as_english;
    // The dialogs' font as the templates name it, with its size in points.
    std::wstring dialog_face = L"MS Shell Dlg";
    int dialog_points = 8;
};

const KnownLanguage kKnownLanguages[] = {
    {"english",
     MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
     {{IDS_PAGE_PUBLISH, L"Publish"}, {IDS_BTN_CLOSE, L"Close"}},
     L"OK",
     {}},
    {"german",
     MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN),
     {{IDS_PAGE_PUBLISH, L"Veröffentlichen"},
      {IDS_BTN_CLOSE, L"Schließen"},
      {IDS_PAGE_GROUP_REFERENCES, L"Zusätzliche Referenzdateien"}},
     L"Übernehmen",
     {}},
    // The no-break space before "?" and ":" is French typography.
    {"french",
     MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH),
     {{IDS_PAGE_PUBLISH, L"Publier"},
      {IDS_ABOUT_NAME, L"À propos"},
      {IDS_ASK_OVERWRITE, L"Le fichier\n%s\nexiste déjà.\n\nVoulez-vous le remplacer\u00A0?"}},
     L"OK",
     {}},
    {"italian",
     MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN),
     {{IDS_PAGE_PUBLISH, L"Pubblica"},
      {IDS_BTN_CLOSE, L"Chiudi"},
      {IDS_ASK_OVERWRITE, L"Il file\n%s\nesiste già.\n\nSovrascriverlo?"}},
     L"OK",
     {}},
    {"spanish",
     MAKELANGID(LANG_SPANISH, SUBLANG_SPANISH_MODERN),
     {{IDS_PAGE_PUBLISH, L"Publicar"},
      {IDS_BTN_CLOSE, L"Cerrar"},
      {IDS_ASK_OVERWRITE, L"El archivo\n%s\nya existe.\n\n¿Desea sobrescribirlo?"}},
     L"Aceptar",
     {IDS_TUTORIAL_NAME}},
    {"japanese",
     MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN),
     {{IDS_PAGE_PUBLISH, L"発行"}, {IDS_BTN_CLOSE, L"閉じる"}, {IDS_PAGE_GROUP_REFERENCES, L"追加の参照ファイル"}},
     L"OK",
     {},
     L"MS UI Gothic",
     9},
    {"chinese-simplified",
     MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED),
     {{IDS_PAGE_PUBLISH, L"发布"}, {IDS_BTN_CLOSE, L"关闭"}, {IDS_PAGE_GROUP_REFERENCES, L"附加参考文件"}},
     L"确定",
     {},
     L"宋体",
     9},
    // Written from English at build time under Windows' pseudo-locale: the format field, the line
    // breaks and the mnemonics come through as they are.
    {"pseudo",
     MAKELANGID(0x101, 0x01),
     {{IDS_PAGE_PUBLISH, L"[Þübĺîšĥ --]"},
      {IDS_ASK_OVERWRITE, L"[Ţĥé ƒîĺé ---\n%s\nàĺŕéàďý éxîšţš. --- -\n\nÐö ýöü wàñţ ţö övéŕwŕîţé îţ? --- --- ---]"}},
     L"[ÖK -]",
     {}},
};

// A language library the package ships, or the pseudo-language, from the build's language list.
struct Language {
    std::string name;
    std::wstring path;  // relative to bin, the tests' working directory
    const KnownLanguage* known;  // null for a folder this test has no entry for
};

// Failure messages name the language instead of dumping the parameter's bytes.
void PrintTo(const Language& language, std::ostream* out) { *out << language.name; }

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::vector<Language> TestedLanguages() {
    std::vector<Language> languages;
    for (const wchar_t* folder : vrp::kTestedLanguages) {
        Language language{Narrow(folder), std::wstring(L"lang\\") + folder + L"\\VRPRes.dll", nullptr};
        for (const KnownLanguage& known : kKnownLanguages)
            if (language.name == known.folder) language.known = &known;
        languages.push_back(std::move(language));
    }
    return languages;
}

const Language kEnglish = TestedLanguages().front();

// Every text the add-in loads from a language library: each string id the ids header declares,
// and the publish error texts, which it names by their first and last.
const std::vector<UINT> kTextIds = [] {
    std::vector<UINT> ids(std::begin(kDeclaredTextIds), std::end(kDeclaredTextIds));
    for (UINT id = IDS_PUBLISH_ERROR_FIRST; id <= IDS_PUBLISH_ERROR_LAST; ++id) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}();

// The string ids a library carries, read from its string table: sixteen to a block, block n
// holding ids 16 (n - 1) to 16 n - 1.
std::set<UINT> CarriedTextIds(HMODULE module) {
    std::vector<UINT> blocks;
    ::EnumResourceNamesW(
        module, RT_STRING,
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) -> BOOL {
            if (IS_INTRESOURCE(name))
                reinterpret_cast<std::vector<UINT>*>(found)->push_back(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)));
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&blocks));
    std::set<UINT> ids;
    for (UINT block : blocks)
        for (UINT id = (block - 1) * 16; id < block * 16; ++id)
            if (!LibraryText(module, id).empty()) ids.insert(id);
    return ids;
}

// The add-in fills these texts' %s fields, as many as given: the one path they name, or the CAM
// editions' names. Every other text is shown as it is, so a percent sign there would either show
// up literally or, worse, be read as a format field.
const std::map<UINT, int> kFormatFields = {
    {IDS_ASK_OPEN_RESULT, 1},         {IDS_ASK_OVERWRITE, 1},
    {IDS_ERR_NO_TUTORIAL, 1},         {IDS_ERR_REFERENCE_IS_OUTPUT, 1},
    {IDS_ERR_REFERENCE_NOT_HANDED_OVER, 1},
    {IDS_ASK_USE_STANDALONE_CAM, 3},  // the first choice, then twice the edition offered
    {IDS_ERR_NO_CAM, 1},              // every edition's name
};

// Texts that are names, the same in every language.
const std::set<UINT> kUntranslatedTexts = {IDS_GROUP_TITLE, IDS_TITLE, IDS_PAGE_BROWSE};

constexpr int kLogoWidth = 109;
constexpr int kLogoHeight = 66;

std::wstring FullPath(const wchar_t* relative) {
    wchar_t full[MAX_PATH];
    ::GetFullPathNameW(relative, MAX_PATH, full, nullptr);
    return full;
}

// Mapped for its resources only: nothing in the library could run, and none of it should.
HMODULE OpenAsResources(const wchar_t* path) {
    return ::LoadLibraryExW(FullPath(path).c_str(), nullptr,
                            LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
}

// UTF-8 read as a single-byte code page turns every umlaut into "Ã" plus a second character and
// "©" into "Â©"; neither letter belongs in our texts, nor does the replacement character.
bool LooksMisdecoded(const std::wstring& text) {
    return text.find_first_of(L"\u00C2\u00C3\uFFFD") != std::wstring::npos;
}

std::wstring ResourceId(LPCWSTR id) {
    return IS_INTRESOURCE(id) ? std::to_wstring(reinterpret_cast<ULONG_PTR>(id)) : std::wstring(id);
}

class LangLibrary : public testing::TestWithParam<Language> {
protected:
    void SetUp() override {
        module_ = OpenAsResources(GetParam().path.c_str());
        ASSERT_NE(module_, nullptr) << "cannot open " << testing::PrintToString(GetParam().path)
                                    << ", error " << ::GetLastError();
    }
    void TearDown() override {
        if (module_) ::FreeLibrary(module_);
    }

    HMODULE module_ = nullptr;
};

// A language added to the list needs its facts here: its LANGUAGE statement and a few texts.
TEST_P(LangLibrary, IsKnownToThisTest) {
    EXPECT_NE(GetParam().known, nullptr) << "add " << GetParam().name << " to kKnownLanguages";
}

// Every text the ids header declares, and every one the English library carries: a text left out
// of one language's script fails here, whether or not it was given a name.
TEST_P(LangLibrary, HasEveryText) {
    std::vector<UINT> missing;
    for (UINT id : kTextIds)
        if (LibraryText(module_, id).empty()) missing.push_back(id);
    EXPECT_THAT(missing, IsEmpty()) << "declared in ResourceIds.h";
    const vrp::UniqueHmodule english(OpenAsResources(kEnglish.path.c_str()));
    ASSERT_TRUE(english);
    const std::set<UINT> carried = CarriedTextIds(module_);
    std::vector<UINT> not_carried;
    for (UINT id : CarriedTextIds(english.get()))
        if (!carried.contains(id)) not_carried.push_back(id);
    EXPECT_THAT(not_carried, IsEmpty()) << "in the English library";
    ASSERT_NE(GetParam().known, nullptr);
    for (const auto& [id, expected] : GetParam().known->known_texts) EXPECT_EQ(LibraryText(module_, id), expected) << id;
}

TEST_P(LangLibrary, OnlyTheTextsTheAddinFillsHaveFormatFieldsAndAsManyAsItFills) {
    for (UINT id : kTextIds) {
        const std::wstring text = LibraryText(module_, id);
        const auto percents = std::count(text.begin(), text.end(), L'%');
        const auto found = kFormatFields.find(id);
        const long fields = found == kFormatFields.end() ? 0 : found->second;
        long string_fields = 0;
        for (size_t at = text.find(L"%s"); at != std::wstring::npos; at = text.find(L"%s", at + 2)) ++string_fields;
        EXPECT_TRUE(percents == fields && string_fields == fields)
            << id << " needs exactly " << fields << " %s and no other field: " << text;
    }
}

TEST_P(LangLibrary, TextsAreDecodedAsUtf8) {
    for (UINT id : kTextIds) EXPECT_FALSE(LooksMisdecoded(LibraryText(module_, id))) << id << ": " << LibraryText(module_, id);
}

// The add-in shows the text 230 + n for the CAM application's error n; a copied line would give
// two failures the same explanation.
TEST_P(LangLibrary, PublishErrorsHaveDistinctTexts) {
    std::set<std::wstring> texts;
    for (UINT id = IDS_PUBLISH_ERROR_FIRST; id <= IDS_PUBLISH_ERROR_LAST; ++id) texts.insert(LibraryText(module_, id));
    EXPECT_EQ(texts.size(), static_cast<size_t>(IDS_PUBLISH_ERROR_LAST - IDS_PUBLISH_ERROR_FIRST + 1));
}

// A resource without the library's language would be found only by the loader's fallback
// search, and would be a forgotten LANGUAGE statement in front of some part of the script.
TEST_P(LangLibrary, EveryResourceHasTheLibrarysLanguage) {
    struct Entry {
        std::wstring type, name;
        LANGID language;
    };
    struct Context {
        std::vector<Entry> entries;
        LPCWSTR type = nullptr;
        LPCWSTR name = nullptr;
    } context;
    ::EnumResourceTypesW(
        module_,
        [](HMODULE module, LPWSTR type, LONG_PTR param) -> BOOL {
            auto* c = reinterpret_cast<Context*>(param);
            c->type = type;
            ::EnumResourceNamesW(
                module, type,
                [](HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param) -> BOOL {
                    auto* c = reinterpret_cast<Context*>(param);
                    c->name = name;
                    ::EnumResourceLanguagesW(
                        module, type, name,
                        [](HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR param) -> BOOL {
                            auto* c = reinterpret_cast<Context*>(param);
                            c->entries.push_back({ResourceId(c->type), ResourceId(c->name), language});
                            return TRUE;
                        },
                        param);
                    return TRUE;
                },
                param);
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&context));

    ASSERT_FALSE(context.entries.empty());
    ASSERT_NE(GetParam().known, nullptr);
    for (const Entry& e : context.entries)
        EXPECT_EQ(e.language, GetParam().known->language) << "type " << e.type << ", name " << e.name;
}

// ---- Dialogs ----

enum class Kind { Label, Picture, Edit, ReadOnlyEdit, PushButton, DefaultButton, Radio };

struct Control {
    int id;
    Kind kind;
};

struct DialogLayout {
    const char* name;
    UINT id;
    int default_button;
    std::vector<Control> controls;
};

const std::vector<DialogLayout> kDialogs = {
    {"About",
     IDD_ABOUT,
     IDOK,
     {{IDC_ABOUT_VERSION, Kind::Label},
      {IDC_ABOUT_SERVICE_PACK, Kind::Label},
      {IDC_ABOUT_BUILD_DATE, Kind::Label},
      {IDC_ABOUT_YEARS, Kind::Label},
      {IDC_ABOUT_LOGO, Kind::Picture},
      {IDOK, Kind::DefaultButton}}},
    {"Reference file",
     IDD_REFERENCE_FILE,
     IDC_REF_ACCEPT,
     {{IDC_REF_FILE_PATH, Kind::ReadOnlyEdit},  // the file comes in through the browse button
      {IDC_REF_BROWSE, Kind::PushButton},
      {IDC_REF_OPTION_0, Kind::Radio},
      {IDC_REF_OPTION_1, Kind::Radio},
      {IDC_REF_TEXT, Kind::Edit},
      {IDC_REF_FILE_TIME, Kind::ReadOnlyEdit},
      {IDC_REF_ACCEPT, Kind::DefaultButton},
      {IDC_REF_HELP, Kind::PushButton},
      {IDCANCEL, Kind::PushButton}}},
};

// Whether the control is what the add-in drives it as; empty when it is.
std::string Mismatch(HWND control, Kind kind) {
    const std::wstring cls = ClassOf(control);
    const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(control, GWL_STYLE));
    const DWORD button = style & BS_TYPEMASK;
    bool ok = false;
    switch (kind) {
        case Kind::Label: {
            const DWORD type = style & SS_TYPEMASK;
            ok = cls == L"Static" && (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT ||
                                      type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP);
            break;
        }
        case Kind::Picture: ok = cls == L"Static" && (style & SS_TYPEMASK) == SS_ICON; break;
        case Kind::Edit: ok = cls == L"Edit" && !(style & ES_READONLY); break;
        case Kind::ReadOnlyEdit: ok = cls == L"Edit" && (style & ES_READONLY); break;
        case Kind::PushButton: ok = cls == L"Button" && button == BS_PUSHBUTTON; break;
        case Kind::DefaultButton: ok = cls == L"Button" && button == BS_DEFPUSHBUTTON; break;
        case Kind::Radio: ok = cls == L"Button" && (button == BS_RADIOBUTTON || button == BS_AUTORADIOBUTTON); break;
    }
    if (ok) return {};
    char detail[96];
    std::snprintf(detail, sizeof detail, "class %ls, style 0x%08lx", cls.c_str(), static_cast<unsigned long>(style));
    return detail;
}

// Width in pixels of a control's text drawn in the control's own font, on one line.
int TextWidth(HWND control, const std::wstring& text) {
    const vrp::ui::WindowFontDc dc(control);
    RECT extent{};
    ::DrawTextW(dc.get(), text.c_str(), -1, &extent, DT_CALCRECT | DT_SINGLELINE);
    return extent.right - extent.left;
}

// Room a control of this kind needs beside its text: the radio circle, a button's or a group
// box frame's margins.
int Chrome(HWND control) {
    if (ClassOf(control) != L"Button") return 0;
    switch (::GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK) {
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX: return ::GetSystemMetrics(SM_CXMENUCHECK) + 4;
        case BS_GROUPBOX: return 16;
        default: return 8;
    }
}


TEST_P(LangLibrary, DialogsHaveTheirControls) {
    for (const DialogLayout& layout : kDialogs) {
        SCOPED_TRACE(layout.name);
        UniqueDialog dialog = OpenQuietDialog(module_, layout.id);
        ASSERT_TRUE(dialog) << "error " << ::GetLastError();
        EXPECT_FALSE(::IsWindowVisible(dialog.get()));
        EXPECT_FALSE(WindowText(dialog.get()).empty()) << "no caption";

        for (const Control& c : layout.controls) {
            HWND control = ::GetDlgItem(dialog.get(), c.id);
            ASSERT_NE(control, nullptr) << "no control " << c.id;
            EXPECT_EQ(Mismatch(control, c.kind), "") << "control " << c.id;
        }
        const LRESULT default_id = ::SendMessageW(dialog.get(), DM_GETDEFID, 0, 0);
        EXPECT_EQ(HIWORD(default_id), DC_HASDEFID);
        EXPECT_EQ(LOWORD(default_id), layout.default_button) << "Enter must press this button";
    }
}

TEST_P(LangLibrary, DialogTextsFitTheirControls) {
    for (const DialogLayout& layout : kDialogs) {
        SCOPED_TRACE(layout.name);
        UniqueDialog dialog = OpenQuietDialog(module_, layout.id);
        ASSERT_TRUE(dialog);
        RECT client;
        ::GetClientRect(dialog.get(), &client);

        for (HWND child : ChildWindows(dialog.get())) {
            const std::wstring text = WindowText(child);
            const int id = ::GetDlgCtrlID(child);
            RECT r;
            ::GetWindowRect(child, &r);
            ::MapWindowPoints(nullptr, dialog.get(), reinterpret_cast<POINT*>(&r), 2);
            EXPECT_TRUE(r.left >= client.left && r.top >= client.top && r.right <= client.right &&
                        r.bottom <= client.bottom)
                << "control " << id << " (" << text << ") reaches outside the dialog";

            // Labels are one line high: a text wider than its control wraps into the clipped-off
            // second line. Edit fields scroll and the picture has no text.
            if (text.empty() || ClassOf(child) == L"Edit") continue;
            EXPECT_LE(TextWidth(child, text) + Chrome(child), r.right - r.left)
                << "text of control " << id << " is cut off: " << text;
        }
    }
}

// Dialog templates reach windres by another path than the string table; their texts need the
// same check, and one exact caption shows the characters themselves.
TEST_P(LangLibrary, DialogTextsAreDecodedAsUtf8) {
    for (const DialogLayout& layout : kDialogs) {
        SCOPED_TRACE(layout.name);
        UniqueDialog dialog = OpenQuietDialog(module_, layout.id);
        ASSERT_TRUE(dialog);
        EXPECT_FALSE(LooksMisdecoded(WindowText(dialog.get()))) << WindowText(dialog.get());
        for (HWND child : ChildWindows(dialog.get()))
            EXPECT_FALSE(LooksMisdecoded(WindowText(child))) << "control " << ::GetDlgCtrlID(child) << ": "
                                                             << WindowText(child);
    }
    UniqueDialog reference = OpenQuietDialog(module_, IDD_REFERENCE_FILE);
    ASSERT_TRUE(reference);
    ASSERT_NE(GetParam().known, nullptr);
    EXPECT_EQ(WindowText(::GetDlgItem(reference.get(), IDC_REF_ACCEPT)), GetParam().known->accept_caption);
}

// The dialogs come up in the font their template names, and that font draws every character of
// their texts itself: a face the system lacks would be swapped for one without kana or hanzi,
// and the texts would show as empty boxes. (Under Wine the CJK faces are the replacements the
// test prefix maps to Debian's fonts.)
TEST_P(LangLibrary, DialogFontDrawsEveryCharacter) {
    ASSERT_NE(GetParam().known, nullptr);
    for (const DialogLayout& layout : kDialogs) {
        SCOPED_TRACE(layout.name);
        UniqueDialog dialog = OpenQuietDialog(module_, layout.id);
        ASSERT_TRUE(dialog);
        const auto font = reinterpret_cast<HFONT>(::SendMessageW(dialog.get(), WM_GETFONT, 0, 0));
        LOGFONTW named{};
        ASSERT_EQ(::GetObjectW(font, sizeof named, &named), static_cast<int>(sizeof named));
        EXPECT_EQ(std::wstring(named.lfFaceName), GetParam().known->dialog_face);
        const vrp::ui::WindowFontDc dc(dialog.get());
        EXPECT_EQ(named.lfHeight,
                  -::MulDiv(GetParam().known->dialog_points, ::GetDeviceCaps(dc.get(), LOGPIXELSY), 72));

        std::vector<HWND> windows = ChildWindows(dialog.get());
        windows.push_back(dialog.get());
        for (HWND window : windows) {
            const std::wstring text = WindowText(window);
            if (text.empty()) continue;
            std::vector<WORD> glyphs(text.size());
            ::GetGlyphIndicesW(dc.get(), text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                               GGI_MARK_NONEXISTING_GLYPHS);
            for (size_t i = 0; i < text.size(); ++i)
                EXPECT_NE(glyphs[i], 0xFFFF) << "no glyph for U+" << std::hex << static_cast<unsigned>(text[i])
                                             << " in the text of control " << std::dec << ::GetDlgCtrlID(window)
                                             << ": " << text;
        }
    }
}

TEST_P(LangLibrary, LogoFitsThePictureControl) {
    UniqueDialog dialog = OpenQuietDialog(module_, IDD_ABOUT);
    ASSERT_TRUE(dialog);
    RECT picture;
    ::GetClientRect(::GetDlgItem(dialog.get(), IDC_ABOUT_LOGO), &picture);
    EXPECT_GE(picture.right, kLogoWidth);
    EXPECT_GE(picture.bottom, kLogoHeight);
}

// ---- Pictures ----

TEST_P(LangLibrary, LogoLoadsAtTheAboutDialogsSize) {
    HICON icon = static_cast<HICON>(
        ::LoadImageW(module_, MAKEINTRESOURCEW(IDI_ABOUT_LOGO), IMAGE_ICON, kLogoWidth, kLogoHeight, 0));
    ASSERT_NE(icon, nullptr) << "error " << ::GetLastError();
    ICONINFO info{};
    ASSERT_TRUE(::GetIconInfo(icon, &info));
    BITMAP colour{};
    ::GetObjectW(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, kLogoWidth);
    EXPECT_EQ(colour.bmHeight, kLogoHeight);
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
    ::DestroyIcon(icon);

    // LoadImage stretches whatever entry is nearest; the icon has one of exactly this size, so the
    // wide logo is drawn as designed instead of a square one squeezed flat.
    HRSRC group = ::FindResourceW(module_, MAKEINTRESOURCEW(IDI_ABOUT_LOGO), RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    auto* directory = static_cast<BYTE*>(::LockResource(::LoadResource(module_, group)));
    const int entry = ::LookupIconIdFromDirectoryEx(directory, TRUE, kLogoWidth, kLogoHeight, LR_DEFAULTCOLOR);
    HRSRC image = ::FindResourceW(module_, MAKEINTRESOURCEW(entry), RT_ICON);
    ASSERT_NE(image, nullptr);
    const auto* header = static_cast<const BITMAPINFOHEADER*>(::LockResource(::LoadResource(module_, image)));
    EXPECT_EQ(header->biWidth, kLogoWidth);
    EXPECT_EQ(header->biHeight, 2 * kLogoHeight) << "colour and mask rows";
    EXPECT_EQ(header->biBitCount, 32) << "the logo's edges are alpha-blended";
}

struct BitmapSize {
    UINT id;
    LONG width, height;
};

// The toolbar strips hold three icons side by side at each icon size; the page buttons are 16 px.
const BitmapSize kBitmaps[] = {
    {IDB_TOOLBAR_20, 60, 20},    {IDB_TOOLBAR_32, 96, 32},    {IDB_TOOLBAR_40, 120, 40},
    {IDB_TOOLBAR_64, 192, 64},   {IDB_TOOLBAR_96, 288, 96},   {IDB_TOOLBAR_128, 384, 128},
    {IDB_PAGE_ADD, 16, 16},      {IDB_PAGE_REMOVE, 16, 16},   {IDB_PAGE_EDIT, 16, 16},
};

TEST_P(LangLibrary, BitmapsLoadAtTheirSizes) {
    for (const BitmapSize& b : kBitmaps) {
        HBITMAP bitmap = static_cast<HBITMAP>(
            ::LoadImageW(module_, MAKEINTRESOURCEW(b.id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        ASSERT_NE(bitmap, nullptr) << "bitmap " << b.id;
        DIBSECTION dib{};
        ASSERT_EQ(::GetObjectW(bitmap, sizeof dib, &dib), static_cast<int>(sizeof dib)) << "bitmap " << b.id;
        EXPECT_EQ(dib.dsBm.bmWidth, b.width) << "bitmap " << b.id;
        EXPECT_EQ(dib.dsBm.bmHeight, b.height) << "bitmap " << b.id;
        EXPECT_EQ(dib.dsBm.bmBitsPixel, 24) << "bitmap " << b.id;
        ::DeleteObject(bitmap);
    }
}

// ---- The module itself ----

// Loaded the ordinary way, too (a host or a tool may do that): no code runs and no other DLL
// comes along, which is what a resource-only library without a runtime promises.
TEST_P(LangLibrary, LoadsWithoutEntryPointOrImports) {
    HMODULE module = ::LoadLibraryW(FullPath(GetParam().path.c_str()).c_str());
    ASSERT_NE(module, nullptr) << "error " << ::GetLastError();
    const auto* base = reinterpret_cast<const BYTE*>(module);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    EXPECT_EQ(nt->OptionalHeader.AddressOfEntryPoint, 0u);

    std::vector<std::string> imports;
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress && directory.Size >= sizeof(IMAGE_IMPORT_DESCRIPTOR))
        for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress); d->Name; ++d)
            imports.emplace_back(reinterpret_cast<const char*>(base + d->Name));
    EXPECT_THAT(imports, IsEmpty());
    ::FreeLibrary(module);
}

// A test name is letters, digits and '_': chinese-simplified runs as chinese_simplified.
INSTANTIATE_TEST_SUITE_P(Languages, LangLibrary, testing::ValuesIn(TestedLanguages()),
                         [](const testing::TestParamInfo<Language>& info) {
                             std::string name = info.param.name;
                             const auto other = [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); };
                             std::replace_if(name.begin(), name.end(), other, '_');
                             return name;
                         });

// Each library in one process with the English one, as when the user switches language; each
// keeps its own texts, and all but the product's names (and the words a language shares with
// English) are translated.
TEST(LangLibraries, EachLanguageTranslatesAllButTheNames) {
    HMODULE english = ::LoadLibraryW(FullPath(kEnglish.path.c_str()).c_str());
    ASSERT_NE(english, nullptr);
    for (const Language& language : TestedLanguages()) {
        if (language.name == kEnglish.name) continue;
        SCOPED_TRACE(language.name);
        ASSERT_NE(language.known, nullptr);
        HMODULE translated = ::LoadLibraryW(FullPath(language.path.c_str()).c_str());
        ASSERT_NE(translated, nullptr);
        EXPECT_NE(english, translated);

        std::vector<UINT> same;
        for (UINT id : kTextIds)
            if (!kUntranslatedTexts.count(id) && !language.known->same_as_english.count(id) &&
                LibraryText(english, id) == LibraryText(translated, id))
                same.push_back(id);
        EXPECT_THAT(same, IsEmpty());
        for (UINT id : kUntranslatedTexts) EXPECT_EQ(LibraryText(english, id), LibraryText(translated, id)) << id;
        ::FreeLibrary(translated);
    }
    ::FreeLibrary(english);
}

// The add-in module's own texts, its last fallback, are the English library's, built from the
// same script: every text there, word for word, and nothing of the library's beyond the texts.
TEST(AddinModuleTexts, AreTheEnglishLibrarysTexts) {
    HMODULE english = OpenAsResources(kEnglish.path.c_str());
    HMODULE addin = OpenAsResources(L"VerranoPublisherAddin.dll");
    ASSERT_NE(english, nullptr);
    ASSERT_NE(addin, nullptr);
    for (UINT id : kTextIds) {
        EXPECT_FALSE(LibraryText(addin, id).empty()) << id;
        EXPECT_EQ(LibraryText(addin, id), LibraryText(english, id)) << id;
    }
    EXPECT_EQ(::FindResourceW(addin, MAKEINTRESOURCEW(IDD_ABOUT), RT_DIALOG), nullptr) << "dialogs stay in the library";
    ::FreeLibrary(addin);
    ::FreeLibrary(english);
}

}  // namespace
