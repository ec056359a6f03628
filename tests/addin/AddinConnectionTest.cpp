// The add-in object against the host stand-in: what one connection and disconnection ask of
// the host, in order, and that every host object is released again.
#include "addin/CVerranoPublisherAddin.h"
#include "support/ResourceLibraryScope.h"
#include "sim/host/HostApplication.h"
#include "sim/host/HostModel.h"
#include "support/AddinContext.h"
#include "support/DiagnosticLog.h"
#include "support/NVMessageBox.h"
#include "tests/support/JournalMatchers.h"
#include "tests/support/RefCount.h"
#include "tests/support/RegistrySandbox.h"
#include "tests/support/ShellRecording.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UiRobot.h"
#include "ResourceIds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>

namespace vrp {
namespace {

using test::JournalContainsInOrder;
using test::OpsOf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One add-in object and one simulated host per test. The fixture counts the references held on the
// host's objects before the add-in exists and again after everything is let go, so each test also
// checks for leaks. Tests connect and disconnect themselves; TearDown does not disconnect for
// them.
class AddinConnection : public ::testing::Test {
protected:
    void SetUp() override {
        host_.SetRevision(L"30.1.0");
        // Taken before the add-in object is made, so that a reference it fails to give back shows
        // up as a difference in TearDown.
        before_ = host_.OutsideReferences();
        addin_object_ = Make<CVerranoPublisherAddin>();
        addin_ = addin_object_.try_query<ISwAddin>();
    }
    // The order matters: the test's own two pointers go first, then the callbacks object the host
    // was handed, and only then are references and module locks counted. Counting earlier would
    // report holders that are still entitled to their reference.
    void TearDown() override {
        // The add-in's code is linked into this program: its module lock is the program's own.
        if (addin_object_) {
            // Skipped by a test that has already dropped the object itself, as there is then
            // nothing left that must hold the module.
            EXPECT_GE(ModuleLock::Count(), 1) << "the live add-in object holds the module";
        }
        addin_.reset();
        addin_object_.reset();
        host_.ReleaseAddinCallbacks();
        EXPECT_EQ(host_.OutsideReferences(), before_) << "every host object must be released";
        // Taking the list also empties it, so a test that provokes an extra release on purpose
        // takes it first and leaves nothing to find here.
        EXPECT_THAT(host_.TakeOverReleases(), IsEmpty()) << "no host object may be released more than referenced";
        test::ExpectNoModuleLocks();
    }

    // The 7 is the cookie that the journal shows again as L"7" and that AddinCookie() returns. A
    // null flag pointer is accepted: many tests pass nullptr and still expect S_OK.
    HRESULT Connect(VARIANT_BOOL* connected) { return addin_->ConnectToHost(host_.ConnectionDispatch(), 7, connected); }
    // Starts from VARIANT_FALSE, so VARIANT_TRUE can only have come from the call. The check is an
    // EXPECT because googletest's ASSERT macros need a function that returns void.
    VARIANT_BOOL Disconnect() {
        VARIANT_BOOL disconnected = VARIANT_FALSE;
        EXPECT_EQ(addin_->DisconnectFromHost(&disconnected), S_OK);
        return disconnected;
    }
    // Joins the text of the files in the log folder, in whatever order the directory lists them.
    // Throws when the folder does not exist.
    std::string LogText() const {
        const std::filesystem::path folder = std::filesystem::path(env_.AppData()) / L"VerranoPublisherLog";
        std::string text;
        for (const auto& file : std::filesystem::directory_iterator(folder)) {
            // Binary mode keeps the \r\n line ends as they are on disk, and the expected text is
            // written with them.
            std::ifstream in(file.path(), std::ios::binary);
            text += std::string(std::istreambuf_iterator<char>(in), {});
        }
        return text;
    }

    // Deletes the log files; how many could be deleted (an open one cannot).
    size_t RemoveLogFiles() const {
        const std::filesystem::path folder = std::filesystem::path(env_.AppData()) / L"VerranoPublisherLog";
        size_t removed = 0;
        std::vector<std::filesystem::path> files;
        // The paths are collected before anything is deleted, because it is unspecified whether a
        // directory iterator notices files removed while it runs.
        for (const auto& file : std::filesystem::directory_iterator(folder)) files.push_back(file.path());
        for (const auto& file : files) removed += ::DeleteFileW(file.c_str()) ? 1 : 0;
        return removed;
    }

    // Members are destroyed in reverse order, so the environment and the registry sandbox outlast
    // the host, and the host outlasts the add-in pointers.
    test::TestEnvironment env_;
    test::RegistrySandbox registry_;
    sim::HostModel host_;
    std::map<std::wstring, ULONG> before_;
    // The class itself, for what the tests read beyond the interface, such as
    // GetHostTypeLibraryMajor; addin_ is the same object seen as the host sees it.
    ComPtr<CVerranoPublisherAddin> addin_object_;
    ComPtr<ISwAddin> addin_;
};

// The texts the add-in hands the host come from the english library beside the test program.
std::wstring Text(UINT id) {
    // A side effect to mind: the current language stays english afterwards, so a test must check
    // CurrentLanguageName() before it calls Text.
    SetCurrentLanguageName(L"english");
    return LoadResourceString(id);
}

// Reads the first icon list in the journal. The result is empty when none was set, so callers
// assert the count of six before they loop over it; a loop over nothing would pass unnoticed.
std::vector<std::wstring> IconFiles(const sim::HostModel& host) {
    for (const JournalEntry& entry : host.Journal()) {
        if (entry.op != L"HostSetCommandGroupIconList") continue;
        std::wstring list = entry.args.at(0);
        std::vector<std::wstring> files;
        // "[a, b]" has 6 characters, so this keeps the 4 from index 1: "a, b". The loop then finds
        // the comma at 1, takes "a", goes on at 3 and takes "b".
        list = list.substr(1, list.size() - 2);  // "[a, b]"
        for (size_t start = 0;;) {
            const size_t comma = list.find(L", ", start);
            // For the last name comma is npos; the count is then far too large and substr cuts it
            // at the end of the string.
            files.push_back(list.substr(start, comma - start));
            if (comma == std::wstring::npos) break;
            start = comma + 2;
        }
        return files;
    }
    return {};
}

// The calls expected for one tab that does not exist yet: it is looked up, added, and filled with
// three boxes holding one command each.
vrp::JournalEntries TabJournal(long type) {
    const std::wstring t = std::to_wstring(type);
    const std::wstring title = Text(102);
    vrp::JournalEntries tab{{L"HostGetCommandTab", {t, title}}, {L"HostAddCommandTab", {t, title}}};
    for (int i = 0; i < 3; ++i) {
        tab.push_back({L"HostAddCommandTabBox", {}});
        tab.push_back({L"HostGetCommandId", {std::to_wstring(i)}});
        // The command ids count up from 33001, so the box for i = 1 asks for id "1" and then adds
        // "[33002]".
        tab.push_back({L"HostAddCommandsToTabBox", {L"1", L"[" + std::to_wstring(33001 + i) + L"]", L"[2]"}});
    }
    return tab;
}

// Compares the whole conversation with the host, call by call, so a call added, dropped or moved
// in the add-in has to be changed here too.
TEST_F(AddinConnection, ConnectsRegistersTheCommandSetAndDisconnectsInOrder) {
    VARIANT_BOOL connected = VARIANT_FALSE;
    ASSERT_EQ(Connect(&connected), S_OK);
    EXPECT_EQ(connected, VARIANT_TRUE);
    // Checked before the first call of Text, which would set english itself and make this pass
    // whatever the connection did.
    EXPECT_EQ(CurrentLanguageName(), L"english");
    EXPECT_EQ(addin_object_->GetHostTypeLibraryMajor(), 30);

    // The names are taken while connected, when the files must exist; the same names are looked
    // for again after disconnection.
    const std::vector<std::wstring> icons = IconFiles(host_);
    ASSERT_EQ(icons.size(), 6u);
    for (const std::wstring& icon : icons) EXPECT_TRUE(std::filesystem::exists(icon)) << "icon file " << icon.size();

    EXPECT_EQ(Disconnect(), VARIANT_TRUE);
    for (const std::wstring& icon : icons) EXPECT_FALSE(std::filesystem::exists(icon)) << "icon files go at disconnection";

    // Built after the disconnection because entry 7 is copied from the recorded journal: the names
    // of the temporary files differ from run to run.
    vrp::JournalEntries expected{
        {L"HostGetApplicationInterface", {}},
        {L"HostGetLanguageName", {}},
        {L"HostGetCommandManager", {L"7"}},
        {L"HostSetAddinCallbacks", {std::to_wstring(host_.AddinModuleHandle()), L"object", L"7"}},
        {L"HostGetRevisionNumber", {}},
        {L"HostGetStoredCommandGroupIds", {L"1"}},
        {L"HostCreateCommandGroup", {L"1", Text(102), Text(104), Text(103), L"-1", L"false"}},
        host_.Journal().at(7),  // the icon list: six temporary files, checked above
        {L"HostAddCommandItem", {Text(103), L"-1", Text(104), Text(102), L"0", L"UI_TB_PublishVerrano",
                                 L"UI_TB_PublishVerranosUpdate", L"2", L"2"}},
        {L"HostAddCommandItem", {Text(107), L"-1", Text(106), Text(105), L"1", L"UI_TB_Tutorial",
                                 L"UI_TB_TutorialUpdate", L"3", L"2"}},
        {L"HostAddCommandItem", {Text(257), L"-1", Text(256), Text(255), L"2", L"UI_TB_About", L"UI_TB_AboutUpdate",
                                 L"3", L"2"}},
        {L"HostSetCommandGroupHasToolbar", {L"true"}},
        {L"HostSetCommandGroupHasMenu", {L"false"}},
        {L"HostActivateCommandGroup", {}},
    };
    // The tab of type 2 is built before the tab of type 1, and the comparison is sensitive to that
    // order.
    for (long type : {2, 1})
        for (const JournalEntry& entry : TabJournal(type)) expected.push_back(entry);
    // The publish page comes next; what is built on it is the publish page tests' business.
    expected.push_back({L"HostCreatePropertyManagerPage", {Text(228), L"2", L"object", L"0"}});
    // The application sink, and the documents open at connection (none).
    expected.push_back({L"FindConnectionPoint", {L"DHostAppEvents"}});
    expected.push_back({L"Advise", {L"DHostAppEvents", L"object"}});
    // The last call of the connection. The two after it belong to the disconnection: the command
    // group is removed first, then the application sink is unadvised.
    expected.push_back({L"HostGetFirstDocument", {}});
    expected.push_back({L"HostRemoveCommandGroup", {L"1"}});
    expected.push_back({L"Unadvise", {L"DHostAppEvents", L"1"}});
    // Leaves out the calls made on the page's own objects but keeps the call that creates the
    // page, which is in the expected list.
    vrp::JournalEntries without_page;
    for (size_t i = 0; i < host_.Journal().size(); ++i)
        if (!host_.IsPageObjectCall(i)) without_page.push_back(host_.Journal()[i]);
    EXPECT_THAT(without_page, test::JournalIs(expected));
    // Entry 7 was compared with a copy of itself above, so its name is pinned here separately.
    EXPECT_EQ(host_.Journal().at(7).op, L"HostSetCommandGroupIconList");
    EXPECT_EQ(host_.AddinCookie(), 7);
}

// A host that drops the add-in without disconnecting it used to leave the six icon files in the
// user's temp folder for good.
TEST_F(AddinConnection, ReleasedWithoutDisconnectingItLeavesNoIconFiles) {
    ASSERT_EQ(Connect(nullptr), S_OK);
    const std::vector<std::wstring> icons = IconFiles(host_);
    ASSERT_EQ(icons.size(), 6u);
    // Without this, the check at the end would also pass if the files had never been written.
    for (const std::wstring& icon : icons) ASSERT_TRUE(std::filesystem::exists(icon));
    addin_.reset();
    addin_object_.reset();
    host_.ReleaseAddinCallbacks();
    // The application sink still advised holds the add-in until the host lets go of it too.
    host_.AllowSinksLeftConnected();
    host_.DropOutsiders();
    // DisconnectFromHost was never called, so the files have to go with the add-in object itself,
    // once its last holder has let go.
    for (const std::wstring& icon : icons) EXPECT_FALSE(std::filesystem::exists(icon));
    CloseDiagnosticLog();  // the host never disconnected
}

// Tests the check that TearDown relies on: an extra Release must be noticed and put down to the
// right object.
TEST_F(AddinConnection, AReleaseTooManyOfAHostObjectIsFlagged) {
    ASSERT_EQ(Connect(nullptr), S_OK);
    // Taken from the add-in's references while it is connected: its own last release at
    // disconnection then runs into the host's references.
    host_.Application()->AsDispatch()->Release();
    // Nothing shows yet, because the add-in's own reference covers the stolen one. Only its
    // regular release at disconnection is one too many.
    EXPECT_THAT(host_.OverReleases(), IsEmpty());
    Disconnect();
    EXPECT_EQ(host_.TakeOverReleases(), (std::map<std::wstring, int>{{L"app", 1}}));
}

// Three cases on one add-in object: stored ids {3, 2} give "false", {2, 3, 3} give "true", and
// nothing stored gives "false". The value is read from argument 5 of HostCreateCommandGroup.
TEST_F(AddinConnection, StoredIdsOfAnEarlierRunDecideIgnorePrevious) {
    struct Case {
        std::optional<std::vector<long>> stored;
        const wchar_t* ignore_previous;
    } cases[] = {{std::vector<long>{3, 2}, L"false"}, {std::vector<long>{2, 3, 3}, L"true"}, {std::nullopt, L"false"}};
    for (const Case& c : cases) {
        if (c.stored)
            host_.SetStoredCommandGroupIds(1, {true, *c.stored});
        else
            host_.ForgetStoredIds(1);
        // Each round must see its own calls only; otherwise the second round would find two
        // HostCreateCommandGroup entries and fail the count.
        host_.ClearJournal();
        ASSERT_EQ(Connect(nullptr), S_OK);
        Disconnect();
        const vrp::JournalEntries create = host_.JournalOf(L"HostCreateCommandGroup");
        ASSERT_EQ(create.size(), 1u);
        EXPECT_EQ(create[0].args.at(5), c.ignore_previous);
    }
}

TEST_F(AddinConnection, AnExistingTabIsRemovedAndRebuilt) {
    // Only the tab of type 2 exists beforehand, so type 2 must go through get, remove and add,
    // while type 1 goes straight from get to add.
    host_.AddCommandTab(2, Text(102));
    ASSERT_EQ(Connect(nullptr), S_OK);
    Disconnect();
    const std::wstring title = Text(102);
    // Other calls may stand between these, such as the ones that fill the boxes. The removal is
    // therefore counted separately below, to rule out a second one.
    EXPECT_THAT(host_.Journal(), test::JournalContainsInOrder({{L"HostGetCommandTab", {L"2", title}},
                                                               {L"HostRemoveCommandTab", {L"tab:2:" + title}},
                                                               {L"HostAddCommandTab", {L"2", title}},
                                                               {L"HostAddCommandTabBox", {}},
                                                               {L"HostGetCommandTab", {L"1", title}},
                                                               {L"HostAddCommandTab", {L"1", title}}}));
    EXPECT_EQ(host_.JournalOf(L"HostRemoveCommandTab").size(), 1u) << "the part tab did not exist";
}

// Covers both ways the host can withhold its application: a failing HRESULT, and S_OK with no
// object. The add-in must treat the two alike and differ only in the detail it logs.
TEST_F(AddinConnection, WithoutTheApplicationItIsHalfConnected) {
    for (bool nothing : {false, true}) {
        // Removes the failure set in the round before, so that each round tests one kind of
        // answer.
        host_.ClearFailures();
        host_.ClearJournal();
        if (nothing)
            host_.AnswerNothing(L"HostGetApplicationInterface");
        else
            host_.FailCall(L"HostGetApplicationInterface", E_NOINTERFACE);
        // Neither VARIANT_TRUE nor VARIANT_FALSE, so the check below proves that the failing call
        // wrote the flag.
        VARIANT_BOOL connected = 0x5a5a;
        EXPECT_EQ(Connect(&connected), E_FAIL);
        EXPECT_EQ(connected, VARIANT_FALSE) << "a host that reads the flag anyway must read no";
        // The log is complete and closed at once, not when the DLL unloads: the file can go. The
        // fixed line is followed by what the host answered.
        const std::string answered = nothing ? "0x00000000 (S_OK)" : "0x80004002 (E_NOINTERFACE)";
        EXPECT_NE(LogText().find(" Data : Unable to get ISldWorks\r\n Data : Detail: HostGetApplicationInterface "
                                 "returned HRESULT " + answered + "\r\nStart_End : "),
                  std::string::npos)
            << LogText();
        // Besides proving the file is closed, this clears the folder, so the next round reads and
        // counts only its own log.
        EXPECT_EQ(RemoveLogFiles(), 1u) << "the log file is still open";
        // Disconnecting a half-connected add-in still answers yes and asks nothing of the host:
        // the journal holds just the one call that failed.
        EXPECT_EQ(Disconnect(), VARIANT_TRUE);
        EXPECT_THAT(OpsOf(host_.Journal()), ElementsAre(L"HostGetApplicationInterface"));
    }
}

TEST_F(AddinConnection, AnUnopenableLogLeavesTheAddinWorking) {
    // A file where the log folder should be: no log can be written for this connection.
    std::ofstream(std::filesystem::path(env_.AppData()) / L"VerranoPublisherLog") << "in the way";
    VARIANT_BOOL connected = VARIANT_FALSE;
    ASSERT_EQ(Connect(&connected), S_OK);
    EXPECT_EQ(connected, VARIANT_TRUE);
    // The commands are registered as usual, which shows that the connection ran on past the
    // missing log.
    EXPECT_EQ(host_.JournalOf(L"HostAddCommandItem").size(), 3u);
    EXPECT_EQ(Disconnect(), VARIANT_TRUE);
}

// The number before the first dot counts, but "13.0" gives 0 where "14.0" gives 14, and text
// without a number gives 0. All rows use one add-in object, so the 0 after 14 also shows that no
// value is left over from the last connection.
TEST_F(AddinConnection, RevisionTextGivesTheTypeLibraryMajor) {
    struct Row {
        const wchar_t* revision;
        unsigned short major;
    } rows[] = {{L"30.1.0", 30}, {L"29.5.0", 29}, {L"14.0", 14}, {L"13.0", 0}, {L"no number", 0}};
    for (const Row& row : rows) {
        host_.SetRevision(row.revision);
        ASSERT_EQ(Connect(nullptr), S_OK);
        EXPECT_EQ(addin_object_->GetHostTypeLibraryMajor(), row.major);
        Disconnect();
    }
}

TEST_F(AddinConnection, LanguageNameFromTheHost) {
    struct Row {
        std::optional<std::wstring> reported;
        const wchar_t* language;
    } rows[] = {{L"german", L"german"}, {std::nullopt, L"english"}, {L"", L""}};
    // The row without a reported name follows german on the same object, so english there cannot
    // be a leftover.
    for (const Row& row : rows) {
        host_.SetLanguage(row.reported);
        ASSERT_EQ(Connect(nullptr), S_OK);
        EXPECT_EQ(CurrentLanguageName(), row.language);
        Disconnect();
        EXPECT_EQ(CurrentLanguageName(), row.language) << "kept after disconnection";
    }
}

// Each connection works in a context the add-in makes for it and ends with it: what it reads
// and what is set in it meanwhile are its own, two add-ins connected at once end in any order
// (the one still connected stays in force), and the context before comes back with the
// language the last connection read.
TEST_F(AddinConnection, EachConnectionHasAContextOfItsOwnUntilItDisconnects) {
    AddinContext* const before = &CurrentAddinContext();
    const DWORD patience_before = before->cam_calls.patience_milliseconds;
    host_.SetLanguage(L"german");
    ASSERT_EQ(Connect(nullptr), S_OK);
    AddinContext* const first = &CurrentAddinContext();
    EXPECT_NE(first, before);
    EXPECT_EQ(first->language, L"german");
    // A value that differs from the one before, so that a leak into the outer context would be
    // seen at the end.
    first->cam_calls.patience_milliseconds = patience_before + 1;

    sim::HostModel other_host;
    other_host.SetRevision(L"30.1.0");
    other_host.SetLanguage(L"french");
    ComPtr<ISwAddin> second = Make<CVerranoPublisherAddin>().try_query<ISwAddin>();
    VARIANT_BOOL flag = VARIANT_FALSE;
    ASSERT_EQ(second->ConnectToHost(other_host.ConnectionDispatch(), 8, &flag), S_OK);
    AddinContext* const second_context = &CurrentAddinContext();
    EXPECT_NE(second_context, first);
    EXPECT_NE(second_context, before);
    EXPECT_EQ(second_context->language, L"french");

    // The older connection ends first on purpose. Contexts put back in strict last-in, first-out
    // order would bring the wrong one into force here.
    Disconnect();
    EXPECT_EQ(&CurrentAddinContext(), second_context) << "the connection still open stays in force";
    EXPECT_EQ(second->DisconnectFromHost(&flag), S_OK);
    EXPECT_EQ(&CurrentAddinContext(), before);
    EXPECT_EQ(before->language, L"french");
    EXPECT_EQ(before->cam_calls.patience_milliseconds, patience_before) << "what a connection set went with it";
    // Released before other_host leaves scope. TearDown counts references on host_ alone, but its
    // module lock check covers this second add-in too.
    second.reset();
    other_host.ReleaseAddinCallbacks();
}

// A box with renamed buttons belongs to the host's thread, not to the connection whose context
// was in force when it came up: another add-in that connects from its loop, and the first one
// disconnecting meanwhile, leave it its captions and its answer.
TEST_F(AddinConnection, ABoxKeepsItsRenamedButtonsWhileConnectionsComeAndGoInItsLoop) {
    ASSERT_EQ(Connect(nullptr), S_OK);
    sim::HostModel other_host;
    other_host.SetRevision(L"30.1.0");
    ComPtr<ISwAddin> second = Make<CVerranoPublisherAddin>().try_query<ISwAddin>();
    VARIANT_BOOL flag = VARIANT_FALSE;
    // Declared before the robot because the lambda given to it writes here while the box is up.
    HHOOK hook_in_the_second_context = nullptr;
    test::UiRobot robot;
    // Two steps in one box: the first swaps the connections from inside the box's message loop,
    // the second presses No and so ends ShowMessageBox.
    robot.AnswerDialog({test::UiRobot::Inspect([&](HWND) {
                            EXPECT_EQ(second->ConnectToHost(other_host.ConnectionDispatch(), 8, &flag), S_OK);
                            Disconnect();
                            hook_in_the_second_context = MessageBoxRenamingHook();
                        }),
                        {test::UiRobot::Press, IDNO}});
    NVMessageBox box(MessageBoxKind::InformationYesNo);
    box.SetButtonTexts(L"Show in folder", L"Close");
    EXPECT_EQ(box.ShowMessageBox(L"Published"), IDNO);

    EXPECT_NE(hook_in_the_second_context, nullptr) << "the box up is seen from the context now in force";
    ASSERT_EQ(robot.Boxes().size(), 1u);
    EXPECT_THAT(robot.Boxes()[0].buttons,
                ElementsAre(test::BoxButton{IDYES, L"Show in folder"}, test::BoxButton{IDNO, L"Close"}));
    // Once the box has closed, no hook may remain, although the context it was opened under has
    // gone in the meantime.
    EXPECT_EQ(MessageBoxRenamingHook(), nullptr);
    EXPECT_EQ(second->DisconnectFromHost(&flag), S_OK);
    second.reset();
    other_host.ReleaseAddinCallbacks();
}

TEST_F(AddinConnection, EnableMethodsAnswerOneByName) {
    ASSERT_EQ(Connect(nullptr), S_OK);
    IDispatch* callbacks = host_.AddinCallbacks();
    ASSERT_NE(callbacks, nullptr);
    for (const wchar_t* name : {L"UI_TB_PublishVerranosUpdate", L"UI_TB_TutorialUpdate", L"UI_TB_AboutUpdate"}) {
        // GetIDsOfNames takes non-const strings, hence the cast.
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        DISPID id = DISPID_UNKNOWN;
        ASSERT_EQ(callbacks->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
        VARIANT result;
        VariantInit(&result);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        ASSERT_EQ(callbacks->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &result, nullptr, nullptr),
                  S_OK);
        // The type is checked before the value, since V_I4 only means something for VT_I4. Such a
        // result owns nothing and needs no VariantClear.
        EXPECT_EQ(V_VT(&result), VT_I4);
        EXPECT_EQ(V_I4(&result), 1);
    }
    Disconnect();
}

// Three answers: no active document gives an empty path, a saved one its own path, and an unsaved
// one the working directory followed by its title, "C:\Work\" + "Part7".
TEST_F(AddinConnection, ActiveDocumentPath) {
    sim::DocumentSetup saved;
    saved.path = L"D:\\Jobs\\Bracket.SLDPRT";
    sim::DocumentSetup unsaved;
    unsaved.title = L"Part7";
    host_.SetWorkingDirectory(L"C:\\Work\\");
    ASSERT_EQ(Connect(nullptr), S_OK);
    EXPECT_EQ(addin_object_->GetActiveDocumentPath(), L"");
    host_.SetActiveDocument(host_.AddDocument(saved));
    EXPECT_EQ(addin_object_->GetActiveDocumentPath(), L"D:\\Jobs\\Bracket.SLDPRT");
    host_.SetActiveDocument(host_.AddDocument(unsaved));
    EXPECT_EQ(addin_object_->GetActiveDocumentPath(), L"C:\\Work\\Part7");
    Disconnect();
}

// Calls a command as the host does, by name and without arguments. A failed name lookup is
// returned as it is, so an expected S_OK covers both the lookup and the call.
HRESULT CallByName(IDispatch* callbacks, const wchar_t* name) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = callbacks->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) return hr;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    return callbacks->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
}

TEST_F(AddinConnection, AboutCommandShowsVersionBuildDateAndLogo) {
    ASSERT_EQ(Connect(nullptr), S_OK);
    test::UiRobot robot;
    // Must be set up before the command, which does not return until someone closes the box.
    robot.AnswerDialog({{test::UiRobot::Press, IDOK}});
    EXPECT_EQ(CallByName(host_.AddinCallbacks(), L"UI_TB_About"), S_OK);
    ASSERT_EQ(robot.Boxes().size(), 1u);
    const test::Box& about = robot.Boxes()[0];
    EXPECT_EQ(about.ControlText(IDC_ABOUT_VERSION), L"2026");
    EXPECT_EQ(about.ControlText(IDC_ABOUT_SERVICE_PACK), L"SP0");
    EXPECT_EQ(about.ControlText(IDC_ABOUT_YEARS), L"2025/2026");
    // Accepts, for example, "2025/2026 (05-Jan-2026)" but not a one-digit day. The detour through
    // path turns the wide text into the narrow string that std::regex needs.
    EXPECT_TRUE(std::regex_match(std::filesystem::path(about.ControlText(IDC_ABOUT_BUILD_DATE)).string(),
                                 std::regex(R"(\d{4}/\d{4} \(\d{2}-[A-Z][a-z]{2}-\d{4}\))")))
        << std::filesystem::path(about.ControlText(IDC_ABOUT_BUILD_DATE)).string();
    ASSERT_NE(about.Control(IDC_ABOUT_LOGO), nullptr);
    EXPECT_TRUE(about.Control(IDC_ABOUT_LOGO)->has_image);
    Disconnect();
}

TEST_F(AddinConnection, TutorialCommandOpensTheTutorialOfTheHostLanguage) {
    // Set before Connect, because the add-in reads the language while it connects.
    host_.SetLanguage(L"german");
    ASSERT_EQ(Connect(nullptr), S_OK);
    test::ShellRecording shell;
    EXPECT_EQ(CallByName(host_.AddinCallbacks(), L"UI_TB_Tutorial"), S_OK);
    ASSERT_EQ(shell.Requests().size(), 1u);
    EXPECT_NE(shell.Requests()[0].path.find(L"lang\\german\\Verrano_Publisher_Tutorial.pdf"), std::wstring::npos);
    Disconnect();
}

}  // namespace
}  // namespace vrp
