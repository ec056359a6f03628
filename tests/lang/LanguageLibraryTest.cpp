// Which language library the add-in takes, in a scratch installation per case: the host's
// language, english, or the add-in's own texts; names that are no folder name; files that are
// no library of ours; and that a library is data only, mapped once and kept.
#include "support/LanguageLibrary.h"

#include "support/ResourceLibraryScope.h"
#include "tests/support/ScratchAddinFolder.h"
#include "ui/ResourceModule.h"
#include "ResourceIds.h"
#include "ShippedLanguages.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace vrp {
namespace {

namespace fs = std::filesystem;
using test::ScratchAddinFolder;

// What each source of texts answers for IDS_PUBLISH_NAME.
const std::wstring kEnglishPublish = L"Publish to Verrano";
const std::wstring kGermanPublish = L"In Verrano veröffentlichen";

std::string Narrow(const std::wstring& text) { return fs::path(text).string(); }

std::wstring Library(const ScratchAddinFolder& addin, const std::wstring& language) {
    return addin.Path() + L"lang\\" + language + L"\\VRPRes.dll";
}

// The publish command's name as the add-in would load it with the host language set.
std::wstring PublishNameFor(const std::wstring& language) {
    SetCurrentLanguageName(language);
    return LoadResourceString(IDS_PUBLISH_NAME);
}

class LanguageLibraries : public testing::Test {
protected:
    void TearDown() override { SetCurrentLanguageName(L""); }

    // A file at lang\<language>\VRPRes.dll that is not a usable library.
    void PlaceBroken(ScratchAddinFolder& addin, const std::wstring& language, const std::string& how) {
        const std::wstring relative = L"lang\\" + language + L"\\VRPRes.dll";
        const std::wstring built = ScratchAddinFolder::ProgramFolder() + L"lang\\english\\VRPRes.dll";
        if (how == "zero bytes") {
            addin.Folder().WriteFile(relative, "");
        } else if (how == "truncated") {
            std::ifstream in(fs::path(built), std::ios::binary);
            std::string head(1024, '\0');
            in.read(head.data(), static_cast<std::streamsize>(head.size()));
            addin.Folder().WriteFile(relative, head);
        } else if (how == "foreign") {
            // A resource-only DLL with bitmaps but none of our texts.
            ASSERT_FALSE(addin.Folder().CopyFileHere(ScratchAddinFolder::ProgramFolder() + L"BitmapTestLibrary.dll",
                                                     relative).empty());
        } else if (how == "a folder") {
            addin.Folder().CreateFolder(relative);
        }
    }
};

TEST(LanguageFolderName, IsOneFolderNameOrNothing) {
    struct Case {
        const wchar_t* name;
        bool valid;
    } cases[] = {
        {L"english", true},      {L"german", true},        {L"German", true},        {L"pt-BR", true},
        {L"chinese_simplified", true}, {L"COM10", true},   {L"CONSOLE", true},       {L"nul_x", true},
        {L"", false},            {L".", false},            {L"..", false},           {L"..\\..\\x", false},
        {L"../x", false},        {L"german\\..", false},   {L"a..b", false},         {L"german\\", false},
        {L"C:", false},          {L"C:\\lang", false},     {L"\\\\server\\share", false}, {L"german.", false},
        {L"german ", false},     {L"ger*man", false},      {L"ger?man", false},      {L"a\"b", false},
        {L"a<b", false},         {L"a|b", false},          {L"tab\there", false},    {L"german:stream", false},
        {L"CON", false},         {L"con", false},          {L"NUL", false},          {L"PRN", false},
        {L"AUX", false},         {L"COM1", false},         {L"com9", false},         {L"LPT1", false},
        {L"lpt0", false},        {L"COM\u00B9", false},    {L"CONIN$", false},       {L"CONOUT$", false},
        {L"NUL.txt", false},     {L"con.dll", false},      {L"LPT1 .x", false},      {L"AUX  ", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsLanguageFolderName(c.name), c.valid) << Narrow(c.name);
    EXPECT_TRUE(IsLanguageFolderName(std::wstring(255, L'x')));
    EXPECT_FALSE(IsLanguageFolderName(std::wstring(256, L'x'))) << "longer than any folder name";
}

TEST_F(LanguageLibraries, HostLanguageThenEnglishThenTheAddinsOwnTexts) {
    struct Case {
        const wchar_t* language;
        std::initializer_list<const wchar_t*> installed;
        const wchar_t* library;  // the language folder used; null for none
        const std::wstring& text;
    } cases[] = {
        {L"german", {L"english", L"german"}, L"german", kGermanPublish},
        {L"German", {L"german"}, L"German", kGermanPublish},  // folder names ignore case
        {L"german", {L"english"}, L"english", kEnglishPublish},
        {L"", {L"english", L"german"}, L"english", kEnglishPublish},
        {L"german", {L"german"}, L"german", kGermanPublish},
        {L"german", {}, nullptr, kEnglishPublish},
        {L"english", {L"german"}, nullptr, kEnglishPublish},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("language '" + Narrow(c.language) + "'");
        ScratchAddinFolder addin;
        for (const wchar_t* language : c.installed) ASSERT_TRUE(addin.InstallLanguageLibrary(language));
        const LanguageLibrary& found = FindLanguageLibrary(c.language);
        if (c.library) {
            EXPECT_NE(found.module, nullptr);
            EXPECT_TRUE(fs::equivalent(found.path, Library(addin, c.library))) << Narrow(found.path);
        } else {
            EXPECT_EQ(found.module, nullptr);
            EXPECT_EQ(found.path, L"");
        }
        EXPECT_EQ(PublishNameFor(c.language), c.text);
        EXPECT_EQ(LoadResourceString(IDS_TITLE), L"Verrano Publisher") << "every box has its title";
    }
}

// Every language the package ships is one folder the add-in finds by the host's name for it,
// with all of them installed side by side; each answers in its own words.
TEST_F(LanguageLibraries, EveryShippedLanguageIsFoundInItsFolder) {
    ScratchAddinFolder addin;
    for (const wchar_t* language : kShippedLanguages) ASSERT_TRUE(addin.InstallLanguageLibrary(language));
    std::set<std::wstring> publish_names;
    for (const wchar_t* language : kShippedLanguages) {
        SCOPED_TRACE(Narrow(language));
        const LanguageLibrary& found = FindLanguageLibrary(language);
        ASSERT_NE(found.module, nullptr);
        EXPECT_TRUE(fs::equivalent(found.path, Library(addin, language))) << Narrow(found.path);
        publish_names.insert(PublishNameFor(language));
    }
    EXPECT_EQ(publish_names.size(), std::size(kShippedLanguages)) << "two languages answer with the same words";
    EXPECT_TRUE(publish_names.count(kEnglishPublish));
    EXPECT_TRUE(publish_names.count(kGermanPublish));
}

// A name that is not one folder name must not reach the file system: "..\outside" used to load
// (and run) the DLL at <add-in>\outside\VRPRes.dll.
TEST_F(LanguageLibraries, ANameThatIsNoFolderNameGetsEnglish) {
    ScratchAddinFolder addin;
    ASSERT_TRUE(addin.InstallLanguageLibrary(L"english"));
    ASSERT_TRUE(addin.InstallLanguageLibrary(L"german"));
    ASSERT_FALSE(addin.Folder().CopyFileHere(Library(addin, L"german"), L"outside\\VRPRes.dll").empty());
    ASSERT_FALSE(addin.Folder().CopyFileHere(Library(addin, L"german"), L"VRPRes.dll").empty());
    for (const wchar_t* name : {L"..\\outside", L"../outside", L"german\\..\\..\\outside", L"..", L".", L"german.",
                                L"CON", L"nul.txt", L"COM1", L"LPT1", L"german\\", L"\\german"}) {
        const std::wstring absolute = addin.Path() + L"outside";
        for (const std::wstring& language : {std::wstring(name), absolute}) {
            SCOPED_TRACE(Narrow(language));
            EXPECT_TRUE(fs::equivalent(FindLanguageLibrary(language).path, Library(addin, L"english")));
            EXPECT_EQ(PublishNameFor(language), kEnglishPublish);
        }
    }
}

TEST_F(LanguageLibraries, AFileThatHoldsNoTextsOfOursIsNoLibrary) {
    for (const char* how : {"zero bytes", "truncated", "foreign", "a folder"}) {
        SCOPED_TRACE(how);
        {
            ScratchAddinFolder addin;
            ASSERT_TRUE(addin.InstallLanguageLibrary(L"english"));
            PlaceBroken(addin, L"german", how);
            EXPECT_TRUE(fs::equivalent(FindLanguageLibrary(L"german").path, Library(addin, L"english")));
            EXPECT_EQ(PublishNameFor(L"german"), kEnglishPublish);
        }
        {
            // Both broken: the add-in's own English texts, never empty names.
            ScratchAddinFolder addin;
            PlaceBroken(addin, L"english", how);
            PlaceBroken(addin, L"german", how);
            EXPECT_EQ(FindLanguageLibrary(L"german").module, nullptr);
            EXPECT_EQ(PublishNameFor(L"german"), kEnglishPublish);
            EXPECT_EQ(LoadResourceString(IDS_TITLE), L"Verrano Publisher");
        }
    }
}

// The library's texts are used, its DllMain never runs; a text it lacks (an older library next
// to a newer add-in) comes from the add-in's own table.
TEST_F(LanguageLibraries, ALibraryIsDataOnly) {
    ::SetEnvironmentVariableW(L"VRP_LIBRARY_CODE_RAN", nullptr);
    ScratchAddinFolder addin;
    ASSERT_TRUE(addin.InstallLanguageLibrary(L"english"));
    ASSERT_FALSE(addin.Folder().CopyFileHere(ScratchAddinFolder::ProgramFolder() + L"LanguageLibraryWithCode.dll",
                                             L"lang\\german\\VRPRes.dll").empty());
    EXPECT_EQ(PublishNameFor(L"german"), L"Code library publish");
    EXPECT_EQ(LoadResourceString(IDS_TITLE), L"Code library title");
    EXPECT_EQ(LoadResourceString(IDS_PUBLISH_HINT), L"Publish the CAM data of the active part as a Verrano package");
    EXPECT_EQ(LoadResourceString(4000), L"") << "an id no table holds";
    EXPECT_EQ(::GetEnvironmentVariableW(L"VRP_LIBRARY_CODE_RAN", nullptr, 0), 0u) << "the library's DllMain ran";

    // The same library loaded as code does run it: the check above can tell.
    HMODULE as_code = ::LoadLibraryW((ScratchAddinFolder::ProgramFolder() + L"LanguageLibraryWithCode.dll").c_str());
    ASSERT_NE(as_code, nullptr);
    EXPECT_NE(::GetEnvironmentVariableW(L"VRP_LIBRARY_CODE_RAN", nullptr, 0), 0u);
    ::FreeLibrary(as_code);
}

// Mapping a data file again would give a new handle each time (and cost a millisecond): every
// scope, language switch and spelling of a path must come back to the first one.
TEST_F(LanguageLibraries, EachPathIsMappedOnceAndKept) {
    ScratchAddinFolder addin;
    ASSERT_TRUE(addin.InstallLanguageLibrary(L"english"));
    ASSERT_TRUE(addin.InstallLanguageLibrary(L"german"));
    const HMODULE german = FindLanguageLibrary(L"german").module;
    const HMODULE english = FindLanguageLibrary(L"english").module;
    ASSERT_NE(german, nullptr);
    ASSERT_NE(english, nullptr);
    EXPECT_NE(german, english);
    EXPECT_EQ(FindLanguageLibrary(L"German").module, german);
    EXPECT_EQ(FindLanguageLibrary(L"french").module, english);
    EXPECT_EQ(FindLanguageLibrary(L"german").module, german);

    SetCurrentLanguageName(L"german");
    for (int i = 0; i < 3; ++i) {
        ResourceLibraryScope scope;
        EXPECT_EQ(scope.library(), german);
        EXPECT_EQ(ui::CurrentResourceModule(), german);
    }

    // Kept even when the file is gone from under it: mapped files cannot be removed, so tests
    // forget the libraries first.
    addin.Folder().Remove(L"lang\\german");
    EXPECT_TRUE(addin.Folder().Exists(L"lang\\german\\VRPRes.dll"));
    EXPECT_EQ(PublishNameFor(L"german"), kGermanPublish);
    ForgetLanguageLibraries();
    addin.Folder().Remove(L"lang\\german");
    EXPECT_FALSE(addin.Folder().Exists(L"lang\\german"));
    EXPECT_EQ(PublishNameFor(L"german"), kEnglishPublish);
}

// Dialogs and bitmaps come from the data-file handle as well as texts.
TEST_F(LanguageLibraries, ServesDialogsAndBitmapsToo) {
    ScratchAddinFolder addin;
    ASSERT_TRUE(addin.InstallLanguageLibrary(L"german"));
    SetCurrentLanguageName(L"german");
    ResourceLibraryScope scope;
    ASSERT_NE(scope.library(), nullptr);
    HWND dialog = ::CreateDialogParamW(ui::CurrentResourceModule(), MAKEINTRESOURCEW(IDD_ABOUT), nullptr,
                                       [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR { return message == WM_INITDIALOG; },
                                       0);
    EXPECT_NE(dialog, nullptr) << ::GetLastError();
    if (dialog) ::DestroyWindow(dialog);
    HANDLE bitmap = ::LoadImageW(ui::CurrentResourceModule(), MAKEINTRESOURCEW(IDB_TOOLBAR_20), IMAGE_BITMAP, 0, 0,
                                 LR_CREATEDIBSECTION);
    EXPECT_NE(bitmap, nullptr);
    if (bitmap) ::DeleteObject(bitmap);
}

}  // namespace
}  // namespace vrp
