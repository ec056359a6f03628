// The rules for names that come from outside: the device names Windows keeps, the characters
// no name may hold, and when two paths are one file.
#include "support/FileIdentity.h"
#include "support/FileNameRules.h"

#include "tests/files/PathSpellings.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <cwctype>
#include <string>
#include <vector>

namespace vrp {
namespace {

using test::ScratchFolder;

std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
    return text;
}

std::string Narrow(const std::wstring& text) {
    std::string narrow;
    for (wchar_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
}

// The one rule for names from outside, as a table: which names are a device, which hold a
// character no file name may hold. The language folders and the output file both take it.
TEST(FileNameRules, DeviceNamesAndForbiddenCharacters) {
    struct Row {
        std::wstring name;
        bool device;
        bool forbidden_character;
    };
    std::vector<Row> rows = {
        // Only look like a device.
        {L"", false, false},
        {L"CONSOLE.txvrpkg", false, false},
        {L"NULL.txvrpkg", false, false},
        {L"COM", false, false},
        {L"LPT.txvrpkg", false, false},
        {L"COM10", false, false},
        {L"LPT12.txvrpkg", false, false},
        {L"COM\u2074.txvrpkg", false, false},
        {L"LPT1x.txvrpkg", false, false},
        {L"PRN-Mill3Axis.txvrpkg", false, false},
        {L"xAUX", false, false},
        {L"CON_1.txvrpkg", false, false},
        {L"CONIN", false, false},
        {L"CONOUT.txvrpkg", false, false},
        // Characters a name may hold.
        {L"Bracket-Mill3Axis.txvrpkg", false, false},
        {L"DMU 50 $#%&'()+,;=@[]^`{}~.txvrpkg", false, false},
        {L"\u30D6\u30E9\u30B1\u30C3\u30C8.txvrpkg", false, false},
        {L"del\u007F.txvrpkg", false, false},
        // Characters it may not.
        {L"DMU 50/5-axis", false, true},
        {L"a\\b", false, true},
        {L"german:stream", false, true},
        {L"ger*man", false, true},
        {L"ger?man", false, true},
        {L"a\"b", false, true},
        {L"a<b", false, true},
        {L"a>b", false, true},
        {L"a|b", false, true},
        {L"tab\there", false, true},
        {std::wstring(L"nul\0inside", 11), false, true},
        {L"unit\x1Fseparator", false, true},
    };
    // Every device, in any case, with any extension, trailing blanks or dot.
    std::vector<std::wstring> devices = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* port : {L"COM", L"LPT"})
        for (wchar_t digit : std::wstring(L"0123456789\u00B9\u00B2\u00B3")) devices.push_back(port + std::wstring(1, digit));
    for (const std::wstring& device : devices) {
        std::wstring lower = device;
        for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
        for (const std::wstring& name : {device, lower, device + L".txvrpkg", lower + L".tar.txvrpkg", device + L" .txvrpkg",
                                         device + L"   .txvrpkg", device + L"  ", device + L"."}) {
            rows.push_back({name, true, false});
        }
    }
    for (const Row& row : rows) {
        EXPECT_EQ(IsReservedDeviceName(row.name), row.device) << Narrow(row.name);
        EXPECT_EQ(HasCharacterNotAllowedInFileName(row.name), row.forbidden_character) << Narrow(row.name);
    }
}

// Names compared as the file system compares them: case folded character by character, never
// by a language's rules (no "ss" for a sharp s), and nothing trimmed.
TEST(FileNameRules, NamesMatchIgnoringCaseOnlyWhereTheFileSystemWould) {
    const struct {
        std::wstring first;
        std::wstring second;
        bool match;
    } rows[] = {
        {L"C:\\Jobs\\Bracket.SLDPRT", L"c:\\jobs\\bracket.sldprt", true},
        {L"\u00DCberpr\u00FCfung", L"\u00FCBERPR\u00DCFUNG", true},
        {L"", L"", true},
        {L"Stra\u00DFe", L"STRASSE", false},
        {L"Bracket", L"Bracket ", false},
        {L"Bracket", L"", false},
        {L"", L"Bracket", false},
        {L"Bracket.txvrpkg", L"Bracket.txvrpkh", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(NamesMatchIgnoringCase(row.first, row.second), row.match) << Narrow(row.first) << " / " << Narrow(row.second);
        EXPECT_EQ(NamesMatchIgnoringCase(row.second, row.first), row.match) << Narrow(row.second) << " / " << Narrow(row.first);
    }
    EXPECT_TRUE(NamesMatchIgnoringCase(std::wstring_view(), std::wstring_view(L"")));
}

class FileIdentityTest : public ::testing::Test {
protected:
    ScratchFolder scratch_{L"identity"};
};

TEST_F(FileIdentityTest, EverySpellingOfAnExistingFileNamesThatFile) {
    const std::wstring part = scratch_.WriteFile(L"Long Folder Name\\Bracket.SLDPRT", "the part");
    const std::wstring link = scratch_.PathOf(L"Long Folder Name\\Linked.SLDPRT");
    ASSERT_TRUE(::CreateHardLinkW(link.c_str(), part.c_str(), nullptr));
    test::OtherDriveSpelling other_drive(part);
    std::wstring slashed = part;
    for (wchar_t& c : slashed)
        if (c == L'\\') c = L'/';
    const struct {
        const char* what;
        std::wstring path;
    } spellings[] = {
        {"8.3 name", test::ShortSpelling(part)},
        {"\\\\?\\ form", L"\\\\?\\" + part},
        {"another drive letter", other_drive.Path()},
        {"upper case", Upper(part)},
        {"trailing dot", part + L"."},
        {"trailing blanks", part + L"  "},
        {"forward slashes", slashed},
        {"through ..", scratch_.PathOf(L"Long Folder Name\\..\\Long Folder Name\\Bracket.SLDPRT")},
        {"hard link", link},
    };
    for (const auto& spelling : spellings) {
        SCOPED_TRACE(spelling.what);
        if (spelling.path.empty()) {
            ADD_FAILURE() << "this platform gives no such spelling";
            continue;
        }
        EXPECT_TRUE(NameTheSameFile(spelling.path, part)) << Narrow(spelling.path);
        EXPECT_TRUE(NameTheSameFile(part, spelling.path)) << Narrow(spelling.path);
    }
}

TEST_F(FileIdentityTest, OtherFilesTheirFolderAndACopyAreOtherFiles) {
    const std::wstring part = scratch_.WriteFile(L"Bracket.SLDPRT", "the part");
    const std::wstring copy = scratch_.WriteFile(L"Copy\\Bracket.SLDPRT", "the part");
    for (const std::wstring& other : {copy, scratch_.WriteFile(L"Bracket.txvrpkg"), scratch_.Path(),
                                      scratch_.PathOf(L"Bracket.SLDPRT.txvrpkg"), scratch_.PathOf(L"Missing\\Bracket.SLDPRT")}) {
        EXPECT_FALSE(NameTheSameFile(other, part)) << Narrow(other);
        EXPECT_FALSE(NameTheSameFile(part, other)) << Narrow(other);
    }
}

// A package not written yet is its folder and its name: the folder spelled any way, the name in
// any case, and without what Windows strips from it unless it came through \\?\.
TEST_F(FileIdentityTest, AFileNotThereYetIsItsFolderAndItsName) {
    const std::wstring folder = scratch_.CreateFolder(L"Output Folder");
    const std::wstring package = folder + L"Bracket-Mill3Axis.txvrpkg";
    test::OtherDriveSpelling other_drive(folder.substr(0, folder.size() - 1));
    ASSERT_FALSE(other_drive.Path().empty());
    const std::wstring short_folder = test::ShortSpelling(folder);
    ASSERT_FALSE(short_folder.empty());
    EXPECT_TRUE(NameTheSameFile(short_folder + L"Bracket-Mill3Axis.txvrpkg", package));
    EXPECT_TRUE(NameTheSameFile(other_drive.Path() + L"\\bracket-mill3axis.TXVRPKG", package));
    EXPECT_TRUE(NameTheSameFile(L"\\\\?\\" + Upper(package), package));
    EXPECT_TRUE(NameTheSameFile(package + L". ", package));
    EXPECT_FALSE(NameTheSameFile(L"\\\\?\\" + package + L".", package)) << "a name of its own through \\\\?\\";
    EXPECT_FALSE(NameTheSameFile(folder + L"Bracket-Mill5Axis.txvrpkg", package));
    EXPECT_FALSE(NameTheSameFile(scratch_.PathOf(L"Bracket-Mill3Axis.txvrpkg"), package));

    const std::wstring written = scratch_.WriteFile(L"Output Folder\\Bracket-Mill3Axis.txvrpkg", "package");
    EXPECT_TRUE(NameTheSameFile(short_folder + L"Bracket-Mill3Axis.txvrpkg", written));
    EXPECT_FALSE(NameTheSameFile(folder + L"Other.txvrpkg", written)) << "a file there and one not there";
}

}  // namespace
}  // namespace vrp
