// The rules for names that come from outside: the device names Windows keeps, and when two
// paths are one file.
#include "support/FileIdentity.h"
#include "support/FileNameRules.h"

#include "tests/files/PathSpellings.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <cwctype>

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

TEST(FileNameRules, EveryDeviceNameIsReservedInAnyCaseWithAnyExtensionAndTrailingBlanks) {
    std::vector<std::wstring> devices = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* port : {L"COM", L"LPT"})
        for (wchar_t digit : std::wstring(L"0123456789\u00B9\u00B2\u00B3")) devices.push_back(port + std::wstring(1, digit));
    for (const std::wstring& device : devices) {
        std::wstring lower = device;
        for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
        for (const std::wstring& name : {device, lower, device + L".txvrpkg", lower + L".tar.txvrpkg", device + L" .txvrpkg",
                                         device + L"   .txvrpkg", device + L"  ", device + L"."}) {
            EXPECT_TRUE(IsReservedDeviceName(name)) << Narrow(name);
        }
    }
}

TEST(FileNameRules, NamesThatOnlyLookLikeADeviceAreFree) {
    for (const wchar_t* name : {L"", L"CONSOLE.txvrpkg", L"NULL.txvrpkg", L"COM", L"LPT.txvrpkg", L"COM10", L"LPT12.txvrpkg",
                                L"COM\u2074.txvrpkg", L"LPT1x.txvrpkg", L"PRN-Mill3Axis.txvrpkg", L"xAUX", L"CON_1.txvrpkg",
                                L"Bracket-Mill3Axis.txvrpkg", L"CONIN", L"CONOUT.txvrpkg"}) {
        EXPECT_FALSE(IsReservedDeviceName(name)) << Narrow(name);
    }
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
