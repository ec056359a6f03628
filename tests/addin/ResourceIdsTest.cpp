// Texts and pictures by id, against a language library whose look-alike resources differ (see
// MarkedLanguageLibrary.h): the command group and its tabs carry string 102, every box carries
// 228, and the icon strips come from the library, not from the module's own copies of the same
// bitmaps, which this program carries as the add-in module does.
#include "addin/CVerranoPublisherAddin.h"
#include "sim/host/HostModel.h"
#include "support/NVMessageBox.h"
#include "support/ResourceLibraryScope.h"
#include "tests/support/MarkedLanguageLibrary.h"
#include "tests/support/RegistrySandbox.h"
#include "tests/support/ScratchAddinFolder.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UiRobot.h"
#include "ResourceIds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vrp {
namespace {

using testing::Contains;
using testing::Each;
using testing::Not;

// Goes through a filesystem path to turn wide text into the narrow text that test messages are
// written in.
std::string Narrow(const std::wstring& text) { return std::filesystem::path(text).string(); }

// The rows of a bitmap as the system loads it, from a module's resources or from a file.
std::vector<BYTE> Rows(HMODULE module, LPCWSTR name) {
    // Without a module, name is taken as a file path. LR_CREATEDIBSECTION keeps the bitmap's own
    // colour format instead of converting it to the screen's, so rows from a file and from a
    // resource can be compared byte by byte.
    const UINT flags = LR_CREATEDIBSECTION | (module ? 0 : LR_LOADFROMFILE);
    UniqueHbitmap bitmap(static_cast<HBITMAP>(::LoadImageW(module, name, IMAGE_BITMAP, 0, 0, flags)));
    DIBSECTION section{};
    // GetObjectW fills a whole DIBSECTION only for a DIB section; for another bitmap it returns a
    // smaller size. That case and a failed load both give an empty list, which the caller has to
    // rule out before it compares.
    if (!bitmap || ::GetObjectW(bitmap.get(), sizeof section, &section) != sizeof section) return {};
    const auto* bits = static_cast<const BYTE*>(section.dsBm.bmBits);
    // Rows are padded to a multiple of four bytes: a 24-bit picture 3 pixels wide and 2 high has
    // 12 bytes a row and gives 24 in all. The bytes are copied because the bitmap is deleted on
    // return.
    return std::vector<BYTE>(bits, bits + static_cast<size_t>(section.dsBm.bmWidthBytes) * section.dsBm.bmHeight);
}

// Gives each test a scratch add-in folder with a marked English library, and a simulated host set
// to the same language. A test that needs a connected add-in calls Connect itself.
class MarkedLibrary : public testing::Test {
protected:
    // The order matters: the library has to be in the folder before it can be marked, and marked
    // before the first text is loaded from it.
    void SetUp() override {
        ASSERT_TRUE(folder_.InstallLanguageLibrary(L"english"));
        std::wstring error;
        ASSERT_TRUE(test::MarkLanguageLibrary(library_path_, error)) << Narrow(error);
        SetCurrentLanguageName(L"english");
        // If both ids gave the same text, the tests could not tell which one the add-in had used.
        ASSERT_NE(LoadResourceString(IDS_GROUP_TITLE), LoadResourceString(IDS_TITLE)) << "the marks tell them apart";
        host_.SetLanguage(L"english");
    }
    // Disconnects only if Connect has run, then drops the add-in before the host lets go of its
    // callbacks. The EXPECT lets the rest of the clean-up run even when disconnecting fails.
    void TearDown() override {
        if (addin_) {
            VARIANT_BOOL disconnected = VARIANT_FALSE;
            EXPECT_EQ(addin_->DisconnectFromHost(&disconnected), S_OK);
        }
        addin_.reset();
        host_.ReleaseAddinCallbacks();
    }

    // Connects through ISwAddin, the interface the fixture keeps. TearDown makes the matching
    // disconnect call.
    void Connect() {
        addin_ = Make<CVerranoPublisherAddin>().try_query<ISwAddin>();
        VARIANT_BOOL connected = VARIANT_FALSE;
        ASSERT_EQ(addin_->ConnectToHost(host_.ConnectionDispatch(), 1, &connected), S_OK);
    }

    // The arguments of every journal entry of op.
    std::vector<std::vector<std::wstring>> ArgsOf(const wchar_t* op) const {
        std::vector<std::vector<std::wstring>> args;
        for (const JournalEntry& entry : host_.JournalOf(op)) args.push_back(entry.args);
        return args;
    }

    test::TestEnvironment env_;
    test::RegistrySandbox registry_;
    test::ScratchAddinFolder folder_;
    // Built from folder_, so it must stay declared after it: members are initialised in order of
    // declaration.
    const std::wstring library_path_ = folder_.Path() + L"lang\\english\\VRPRes.dll";
    sim::HostModel host_;
    // Declared last and therefore destroyed first, while the host and the folder still exist.
    ComPtr<ISwAddin> addin_;
};

TEST_F(MarkedLibrary, TheCommandGroupItsTabsAndThePublishTooltipCarryTheGroupTitle) {
    Connect();
    // The expected text is read from the marked library at run time, so the test does not depend
    // on its wording.
    const std::wstring group_title = LoadResourceString(IDS_GROUP_TITLE);
    const auto groups = ArgsOf(L"HostCreateCommandGroup");
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].at(1), group_title);
    const auto tabs = ArgsOf(L"HostAddCommandTab");
    ASSERT_EQ(tabs.size(), 2u);
    for (const auto& tab : tabs) EXPECT_EQ(tab.at(1), group_title);
    const auto items = ArgsOf(L"HostAddCommandItem");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].at(3), group_title) << "the tooltip of Publish";
    // The box title names the publish page and its output box; nothing of the command group.
    for (size_t i = 0; i < host_.Journal().size(); ++i) {
        const JournalEntry& entry = host_.Journal()[i];
        // The page and the calls on its objects may carry the box title, so they are left out of
        // the search.
        if (entry.op == L"HostCreatePropertyManagerPage" || host_.IsPageObjectCall(i)) continue;
        EXPECT_THAT(entry.args, Not(Contains(LoadResourceString(IDS_TITLE)))) << Narrow(entry.op);
    }
}

TEST_F(MarkedLibrary, EveryBoxCarriesTheBoxTitle) {
    test::UiRobot robot;
    // The answers are queued before the boxes open: OK for the error box, Yes for the question.
    robot.Answer(IDOK);
    robot.Answer(IDYES);
    // One box gets its text by id and the other as a literal, so both ways of showing a box are
    // checked for the title.
    NVMessageBox(MessageBoxKind::Error).ShowMessageBoxById(IDS_PUBLISH_NAME);
    NVMessageBox(MessageBoxKind::WarningYesNo).ShowMessageBox(L"Go on?");
    ASSERT_EQ(robot.Boxes().size(), 2u);
    for (const test::Box& box : robot.Boxes()) EXPECT_EQ(box.title, LoadResourceString(IDS_TITLE));
    EXPECT_EQ(robot.Boxes()[0].text, LoadResourceString(IDS_PUBLISH_NAME));
}

TEST_F(MarkedLibrary, IconStripsComeFromTheLibraryAndNotFromTheModule) {
    Connect();
    const auto lists = ArgsOf(L"HostSetCommandGroupIconList");
    ASSERT_EQ(lists.size(), 1u);
    std::wstring list = lists[0].at(0);  // "[a, b, ...]"
    // Cuts off the first and last character, which are the brackets.
    list = list.substr(1, list.size() - 2);
    std::vector<std::wstring> files;
    // Splits at ", ". For "a, b" the first pass finds the comma at 1 and takes "a"; the second
    // starts at 3, finds none, uses the size 4 as the end and takes "b". The next start is 6, past
    // the end, and the loop stops.
    for (size_t start = 0, comma; start <= list.size(); start = comma + 2) {
        comma = std::min(list.find(L", ", start), list.size());
        files.push_back(list.substr(start, comma - start));
    }
    // Runs from the smallest strip to the largest, and must match the order of the files in the
    // host's list, since the two are paired by index.
    const UINT strips[] = {IDB_TOOLBAR_20, IDB_TOOLBAR_32, IDB_TOOLBAR_40,
                           IDB_TOOLBAR_64, IDB_TOOLBAR_96, IDB_TOOLBAR_128};
    ASSERT_EQ(files.size(), std::size(strips));
    UniqueHmodule library(::LoadLibraryExW(library_path_.c_str(), nullptr,
                                           LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    ASSERT_TRUE(library);
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(strips[i]);
        const std::vector<BYTE> theirs = Rows(library.get(), MAKEINTRESOURCEW(strips[i]));
        // A null name gives the handle of the test program, which carries its own copies of the
        // strips.
        const std::vector<BYTE> own = Rows(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(strips[i]));
        // Rows returns an empty list on failure, so this check keeps two failed loads from passing
        // as equal pictures.
        ASSERT_FALSE(theirs.empty());
        ASSERT_NE(theirs, own) << "the marked library's strips differ from the module's";
        EXPECT_EQ(Rows(nullptr, files[i].c_str()), theirs);
    }
}

}  // namespace
}  // namespace vrp
