// The Publish button: the output path tests, the publish call into the CAM stand-in (in this
// process, with its journal), the error boxes, and the question after a publish, with the shell
// recorded instead of started.
#include "publish/PublishExecution.h"
#include "publish/CamCallsWithUser.h"
#include "publish/PublishPageView.h"
#include "support/FileNameRules.h"
#include "support/MessageFormat.h"
#include "support/NVFileAndFolderUtilities.h"
#include "support/ResourceLibraryScope.h"
#include "tests/cam/PublishCallJournal.h"
#include "tests/cam/CamObjectsFixture.h"
#include "tests/cam/CamTestSupport.h"
#include "tests/files/PathSpellings.h"
#include "tests/messages/DefaultButton.h"
#include "tests/publishexec/HostPageControls.h"
#include "tests/support/JournalMatchers.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RegistrySandbox.h"
#include "tests/support/ScratchAddinFolder.h"
#include "tests/support/ShellRecording.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UiRobot.h"
#include "ResourceIds.h"
#include "ShippedLanguages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <optional>

namespace vrp {
namespace {

using camsim::CamFailure;
using camsim::CamFailureKind;
using camsim::CamScenario;
using test::BoxIcon;
using test::JournalIs;
using test::UiRobot;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Lines = std::vector<std::string>;

// Registry key the tests write the viewer's folder under. The year in it has to match kCamVersion,
// because the lookup builds its key from the CAM year: with 2026 it reads "Tornix 2026x64", as the
// log expected for a successful publish shows. Change the two together, or the tests that register
// a viewer find none.
constexpr wchar_t kViewerKey[] = L"Software\\Halvern\\TornixVerrano\\Tornix 2026x64";
constexpr long kCamVersion = 2026;

// Expected texts are loaded through LoadResourceString instead of being written out here, so a
// comparison follows whatever language SetCurrentLanguageName set last. The check is therefore on
// which resource id was shown, and it holds in each language.
std::wstring Text(UINT id) { return LoadResourceString(id); }
// For the texts that name a file: the path is put into the loaded text with FormatResourceText.
// Comparing such a box with the one-argument form would fail, since that one still holds its
// placeholder.
std::wstring Text(UINT id, const std::wstring& path) { return FormatResourceText(LoadResourceString(id), {path}); }

// Tries a real open for reading and writing and reports whether it worked. OPEN_EXISTING means a
// missing file is never created by the question, and sharing both ways keeps this open from
// failing merely because another handle that shares is already there.
bool OpensForWriting(const std::wstring& path) {
    return bool(UniqueFileHandle(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr)));
}

// A file that cannot be opened for writing: one with the read-only attribute, or where the
// platform lets its owner write it anyway (root under Wine: the attribute is a permission bit),
// a sysfs file, which has no writer the kernel could open. Empty when there is neither.
std::wstring ReadOnlyFile(test::ScratchFolder& folder) {
    const std::wstring path = folder.WriteFile(L"ReadOnly.txvrpkg", "kept");
    // Setting the attribute is not enough to return the path. The open is tried as well, because
    // where the attribute does not bind the current user the file would still open, and the
    // "read-only file" case would then test nothing.
    if (::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY) && !OpensForWriting(path)) return path;
    const std::wstring sysfs = L"Z:\\sys\\kernel\\uevent_seqnum";
    // The fallback must both exist and refuse a write. The existence check comes first because a
    // missing file fails to open too and would pass for a read-only one. The empty result is what
    // the caller's ASSERT_FALSE stops on.
    return ::GetFileAttributesW(sysfs.c_str()) != INVALID_FILE_ATTRIBUTES && !OpensForWriting(sysfs) ? sysfs
                                                                                                     : std::wstring();
}

// The widest output folder, its separator included, that leaves room within MAX_PATH for the
// name of the probe file the folder write test creates in it.
constexpr size_t kWidestFolder = kMaxClassicPathLength - NVFileAndFolderUtilities::kLongestProbeNameLength;

// Fixture for the tests of the publish steps. It holds a scratch folder for packages and reference
// files, a registry sandbox for the viewer key and a log capture that the tests read back. Tests
// take a scenario from Scenario(), change the fields they care about, make the CAM application
// from it, and then call either a single step or, through AttemptOn, the whole press of the
// button.
class PublishExecution : public camtest::CamObjects {
protected:
    // The base is set up first, then the language is put to English. The language is set outside
    // this object and one test walks through all the shipped ones, so each test has to start from
    // a known one.
    void SetUp() override {
        CamObjects::SetUp();
        SetCurrentLanguageName(L"english");
    }
    void TearDown() override {
        CamObjects::TearDown();
    }

    // The path ends in a separator: callers append a name directly, as in Folder() +
    // L"New.txvrpkg", and FolderOfLength counts on that when it adds its first component.
    std::wstring Folder() { return env_.Folder().Path(); }
    // An existing folder below the scratch folder whose path, with its separator, has this length.
    std::wstring FolderOfLength(size_t length) {
        std::wstring relative;
        // Counts down the characters still to add, separators included. With 250 left, the first
        // turn adds 200 letters and a separator (201), leaving 49; the second adds 48 and a
        // separator, leaving 0. The length asked for must not be below that of the scratch folder,
        // since the unsigned difference would wrap to a huge count.
        for (size_t left = length - Folder().size(); left > 0;) {
            const size_t part = std::min<size_t>(left - 1, 200);  // one component below the Unix limit
            relative += std::wstring(part, L'f') + L"\\";
            left -= part + 1;
        }
        const std::wstring folder = env_.Folder().CreateFolder(relative);
        // The cases built on this folder sit exactly on a limit or one character past it, so a
        // path that is off by one would test the wrong side. The length is checked here, at the
        // source, and not left to show up as a puzzling refusal later.
        EXPECT_EQ(folder.size(), length);
        EXPECT_NE(::GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES) << "the long folder exists";
        return folder;
    }
    // Only the path: nothing is created here, so a file found at this place after a publish was
    // written by the CAM application. The name holds a space on purpose of the viewer call, whose
    // argument has to arrive in quotes.
    std::wstring Package() { return env_.Folder().PathOf(L"Bracket-Mill 1.txvrpkg"); }

    // The default CAM with its controller and template on disk: a CAM application packs only
    // what it can read.
    CamScenario Scenario() {
        // The returned scenario is a copy that tests go on to change (has_publish_ref, failures,
        // publish and so on). They must do so before they make the CAM application from it.
        CamScenario scenario = camsim::DefaultCamScenario();
        scenario.machine.controller_path = env_.Folder().WriteFile(L"Cam\\Fanuc 0i.ctl", "controller");
        scenario.template_path = env_.Folder().WriteFile(L"Cam\\Standard.xsl", "<xsl/>");
        return scenario;
    }

    // An attempt on this page with this CAM, the output path read from the page's box as the
    // Publish button reads it at the press.
    static PublishRequest AttemptOn(const test::HostPageControls& host, ComPtr<ITXApp> cam) {
        PublishRequest attempt;
        attempt.page = host.page;
        // This is the one read of the output text box, and it leaves one HostGetTextboxText entry
        // in the host's journal. Tests therefore call SetOutputText before AttemptOn, and those
        // that expect exactly one entry prove that RunPublishRequest works from output_path and
        // does not go back to the box.
        attempt.output_path = TextboxText(host.output_box.get());
        // The pointer came in by value, so the request takes over that reference while the test
        // keeps its own.
        attempt.cam = std::move(cam);
        // The year picks the registry key in which the viewer is looked up after a publish, so it
        // has to be the one that kViewerKey names.
        attempt.cam_release.year = kCamVersion;
        return attempt;
    }

    // Must stay ahead of log_: members are initialised in the order of their declaration, and log_
    // is built from env_.AppData().
    test::TestEnvironment env_;
    // Takes the viewer folder values that tests write under HKEY_LOCAL_MACHINE. It is a member of
    // the fixture, so a value set inside a loop is still there in the next turn of the same test.
    test::RegistrySandbox registry_;
    test::LogCapture log_{env_.AppData()};
};

// ---- ValidateOutputFile

TEST_F(PublishExecution, OutputPathTestsRunInOrderAndTheFirstThatFailsSaysWhy) {
    // Each file here stands for one kind of existing target: one that may be overwritten, one held
    // open and one that refuses writing. Their contents are compared at the end, which shows that
    // testing a path does not alter the file behind it.
    const std::wstring existing = env_.Folder().WriteFile(L"Existing.txvrpkg", "old package");
    const std::wstring locked = env_.Folder().WriteFile(L"Locked.txvrpkg", "held");
    const std::wstring read_only = ReadOnlyFile(env_.Folder());
    ASSERT_FALSE(read_only.empty()) << "no file here refuses to be written";
    // Opened with share mode 0, so any further open of the file fails with a sharing violation for
    // as long as this handle lives. That is how another program's hold on the file is played
    // within one process.
    UniqueFileHandle holder(
        ::CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder);
    // Wine maps Z: to the Unix root; /proc is a folder nobody may create files in, root included.
    const std::wstring unwritable = L"Z:\\proc\\Bracket.txvrpkg";
    // Without this folder the "takes no new file" case would be refused for a missing folder, with
    // another box, and would say nothing about the write test.
    ASSERT_NE(::GetFileAttributesW(L"Z:\\proc"), INVALID_FILE_ATTRIBUTES);
    // The longest folder that leaves room for the write test's probe, and a path of 259 characters in it.
    const std::wstring widest = FolderOfLength(kWidestFolder);
    // The extension has 8 characters, so the letters fill the path up to exactly
    // kMaxClassicPathLength. As the folder is kWidestFolder long, the file name comes out at
    // kLongestProbeNameLength, the same room the probe needs. One more character, in the name or
    // in the folder, tips the path over, and two cases below do just that.
    const std::wstring longest = widest + std::wstring(kMaxClassicPathLength - widest.size() - 8, L'n') + L".txvrpkg";

    struct Case {
        const char* name;
        std::wstring path;
        std::wstring last_browsed;
        UINT box;                      // 0: none
        // Given exactly when a box is expected. With no answer queued, a box that should not
        // appear is not quietly confirmed.
        std::optional<int> answer;
        bool go_on;
        const char* refused_by = nullptr;  // the test the log names; none when the path goes on
    } cases[] = {
        {"relative name", L"Bracket.txvrpkg", L"", IDS_ERR_OUTPUT_FOLDER, IDOK, false, "the folder is not a full path"},
        {"relative to the current drive's folder", L"C:Bracket.txvrpkg", L"", IDS_ERR_OUTPUT_FOLDER, IDOK, false,
         "the folder is not a full path"},
        {"relative to the current drive's root", L"\\Bracket.txvrpkg", L"", IDS_ERR_OUTPUT_FOLDER, IDOK, false,
         "the folder is not a full path"},
        {"missing folder", Folder() + L"Missing\\Bracket.txvrpkg", L"", IDS_ERR_OUTPUT_FOLDER, IDOK, false,
         "the folder does not exist"},
        {"folder without a file name", Folder(), L"", IDS_ERR_OUTPUT_FOLDER, IDOK, false, "no file name"},
        {"empty", L"", L"", IDS_ERR_OUTPUT_FOLDER, IDOK, false, "the folder is not a full path"},
        {"file held by another program", locked, locked, IDS_ERR_OUTPUT_NOT_WRITABLE, IDOK, false,
         "an existing file that cannot be opened for writing"},
        {"read-only file", read_only, read_only, IDS_ERR_OUTPUT_NOT_WRITABLE, IDOK, false,
         "an existing file that cannot be opened for writing"},
        {"folder that takes no new file", unwritable, L"", IDS_ERR_OUTPUT_NOT_WRITABLE, IDOK, false,
         "the folder cannot be written"},
        {"new file", Folder() + L"New.txvrpkg", L"", 0, std::nullopt, true},
        {"names that only look like devices", Folder() + L"COM10.NUL.txvrpkg", L"", 0, std::nullopt, true},
        {"a device name inside the name", Folder() + L"Bracket-NUL.txvrpkg", L"", 0, std::nullopt, true},
        {"the widest folder, the longest path", longest, L"", 0, std::nullopt, true},
        {"one character more", longest + L"x", L"", IDS_ERR_OUTPUT_PATH_TOO_LONG, IDOK, false,
         "too long for the classic file calls"},
        {"a folder one character wider", FolderOfLength(kWidestFolder + 1) + L"a.txvrpkg", L"",
         IDS_ERR_OUTPUT_PATH_TOO_LONG, IDOK, false, "too long for the classic file calls"},
        {"existing file typed, overwrite", existing, L"", IDS_ASK_OVERWRITE, IDYES, true},
        {"existing file typed, keep", existing, L"", IDS_ASK_OVERWRITE, IDNO, false,
         "an existing file the user would not overwrite"},
        {"existing file chosen in the save-as dialog", existing, existing, 0, std::nullopt, true},
        {"existing file chosen, typed in other case", existing, Folder() + L"EXISTING.txvrpkg", IDS_ASK_OVERWRITE,
         IDNO, false, "an existing file the user would not overwrite"},
    };
    // Each case is judged on four things: the result, the detail line naming the test that
    // refused, the number of boxes, and the text and icon of the box. The order of the tests shows
    // in the paths that could fail more than one: the locked file exists and was browsed to, yet
    // it is refused as not writable.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiRobot robot;
        // Queued before the call, because ValidateOutputFile does not return until its box has
        // been answered.
        if (c.answer) robot.Answer(*c.answer);
        // Throws away what the preparation or the previous case logged, so that the lines taken
        // after the call belong to this path alone.
        log_.Take();
        // The overwrite question is skipped only when the browsed path equals the typed one.
        // Existing.txvrpkg against itself passes without a box, while against EXISTING.txvrpkg it
        // is asked about, although both name the same file: the comparison minds upper and lower
        // case.
        EXPECT_EQ(ValidateOutputFile(c.path, {.last_browsed_path = c.last_browsed}), c.go_on);
        std::vector<std::string> details = log_.TakeWithDetails();
        // The box the user read has its own line; what is left says which test refused.
        const auto box_lines = std::erase_if(details, [](const std::string& line) { return line.starts_with("Detail: box "); });
        // erase_if returned how many box lines it took out. That count has to agree with the boxes
        // the robot saw, none or one, so the log cannot claim a box that was not shown or miss one
        // that was.
        EXPECT_EQ(box_lines, c.box ? 1u : 0u);
        if (c.refused_by)
            EXPECT_THAT(details, ElementsAre("Detail: output path refused, " + std::string(c.refused_by) + ": " +
                                             camtest::Narrow(c.path)));
        else
            EXPECT_THAT(details, ElementsAre());
        // An ASSERT and not an EXPECT, because the first box is indexed right below and an empty
        // list would be read out of bounds.
        ASSERT_EQ(robot.Boxes().size(), c.box ? 1u : 0u);
        if (c.box) {
            const test::Box& box = robot.Boxes()[0];
            // Of the texts in this table only the overwrite question names the file, so it alone
            // is compared with the path filled in. It is also the only one with the warning icon,
            // the refusals being errors.
            EXPECT_EQ(box.text, c.box == IDS_ASK_OVERWRITE ? Text(c.box, c.path) : Text(c.box));
            EXPECT_EQ(box.icon, c.box == IDS_ASK_OVERWRITE ? BoxIcon::Warning : BoxIcon::Error);
        }
    }
    // The tests wrote nothing: no probe file left, every file as it was.
    EXPECT_EQ(camtest::ReadFileBytes(existing), "old package");
    // The holder shares nothing, so the file could not be read back while it is still open.
    holder.reset();
    EXPECT_EQ(camtest::ReadFileBytes(locked), "held");
    WIN32_FIND_DATAW found;
    // The folder write test creates a probe file, which these cases expect to be gone again. The
    // search covers the scratch folder itself, where the "new file" case and its neighbours had
    // their paths tested.
    UniqueFindHandle find(::FindFirstFileW((Folder() + L"*.tmp").c_str(), &found));
    EXPECT_FALSE(find) << "the folder write test left its probe file";
    ::SetFileAttributesW(env_.Folder().PathOf(L"ReadOnly.txvrpkg").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// ---- PublishVerranoFile

ReferanceFileParams Entry(std::wstring path, long option, std::wstring text, std::wstring time) {
    // The order is path, option, text, time. It differs from the order in which the CAM
    // application receives them (option, text, path, time), so a swapped pair would show in the
    // journal.
    return {std::move(path), option, std::move(text), std::move(time)};
}

// Compares the complete journal of CAM calls, in order, for a CAM application that takes reference
// files and for an older one that does not. An extra call fails the test as surely as a missing
// one.
TEST_F(PublishExecution, TheCamReceivesEachReferenceFileAsAnEntryWithItsFourValuesInOrder) {
    const std::wstring drawing = env_.Folder().WriteFile(L"Drawing.pdf", "pdf");
    const std::wstring notes = env_.Folder().WriteFile(L"Notes.txt", "notes");
    // The second entry carries an empty text and a dash for its time. Both must arrive as they
    // are: an empty value is still handed over with its own call and not left out.
    const ReferenceFileList two = {Entry(drawing, 1, L"Setup sheet", L"2025-03-04 05:06:07"),
                                   Entry(notes, 0, L"", L"-")};
    const ReferenceFileList none;
    const PublishOptions no_controller{.include_controller = false};
    // Each entry is created and completely filled before the next is created, and the publish call
    // comes last with both. The option is turned into a VARIANT_BOOL on the way: 1 arrives as -1
    // (VARIANT_TRUE) and 0 stays 0.
    const JournalEntries two_entries = {{L"CamCreateReferenceFileEntry", {}},
                                        {L"CamRefFileSetOption", {L"-1"}},
                                        {L"CamRefFileSetText", {L"Setup sheet"}},
                                        {L"CamRefFileSetPath", {drawing}},
                                        {L"CamRefFileSetFileTime", {L"2025-03-04 05:06:07"}},
                                        {L"CamCreateReferenceFileEntry", {}},
                                        {L"CamRefFileSetOption", {L"0"}},
                                        {L"CamRefFileSetText", {L""}},
                                        {L"CamRefFileSetPath", {notes}},
                                        {L"CamRefFileSetFileTime", {L"-"}},
                                        test::PublishVerranoFileRefEntry(Package(), no_controller, L"[ref1, ref2]")};
    struct Case {
        const char* name;
        bool has_publish_ref;
        const ReferenceFileList* files;
        UINT box;                           // 0: none
        JournalEntries calls;               // after the document was fetched
        std::vector<std::wstring> refused = {};  // interfaces the CAM's objects do not answer
    } cases[] = {
        {"two files", true, &two, 0, two_entries},
        // The document and its entries are called by id through the dispatch interface they came
        // as: their typed interfaces are never asked for.
        {"two files, typed interfaces refused", true, &two, 0, two_entries, {L"TXDoc", L"ITXVRRefFileParams"}},
        {"no files: the empty variant", true, &none, 0,
         {test::PublishVerranoFileRefEntry(Package(), no_controller, L"VT_EMPTY")}},
        {"older CAM, no files", false, &none, 0, {test::CamPublishVerranoFileEntry(Package(), no_controller)}},
        {"older CAM with files: told, then published without them", false, &two, IDS_REF_FILES_UNSUPPORTED,
         {test::CamPublishVerranoFileEntry(Package(), no_controller)}},
    };
    // The cases share one package path and one log, so each has to leave both empty for the next.
    // The log is taken near the end of the turn and the package deleted after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CamScenario scenario = Scenario();
        scenario.has_publish_ref = c.has_publish_ref;
        scenario.refused_interfaces = c.refused;
        ComPtr<ITXApp> app = App(scenario);
        UiRobot robot;
        if (c.box) robot.Answer(IDOK);
        // S_OK is expected even from the older CAM application that was given files. The user has
        // been told that they cannot go along, and the package without them still counts as
        // published.
        EXPECT_EQ(PublishVerranoFile(app.get(), *c.files, Package(), no_controller), S_OK);

        // Fetching the document is common to the cases, so it is put in front here and the table
        // lists only what follows it.
        JournalEntries expected = {{L"CamGetActiveDocument", {}}};
        expected.insert(expected.end(), c.calls.begin(), c.calls.end());
        EXPECT_THAT(Journal(), JournalIs(expected));
        ASSERT_EQ(robot.Boxes().size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(robot.Boxes()[0].text, Text(c.box));
            EXPECT_EQ(robot.Boxes()[0].icon, BoxIcon::Information);
        }
        // "Calling Publish API" is logged before the entries are made, so the line for each file
        // comes after it. Two files give four lines in all; the older CAM application makes no
        // entries and leaves the first two.
        Lines log = {"Getting TXDoc", "Calling Publish API"};
        if (c.has_publish_ref)
            for (size_t i = 0; i < c.files->size(); ++i) log.push_back("Getting reference file instance");
        EXPECT_THAT(log_.Take(), ElementsAreArray(log));
        // Proves that this case wrote the package. It holds only because the file is deleted at
        // the end of each turn; otherwise the package of an earlier case would satisfy it.
        EXPECT_FALSE(camtest::ReadFileBytes(Package()).empty()) << "the CAM wrote the package";
        ::DeleteFileW(Package().c_str());
    }
}

// Codes 1 to 17 have texts of their own at resource id 230 + code, so code 3 shows 233 and code 17
// shows 247. Anything outside that range, 0 and negative codes included, falls back to
// IDS_ERR_PUBLISH_FAILED.
TEST_F(PublishExecution, EachErrorCodeShowsItsOwnTextAndAnyOtherTheGeneralOne) {
    struct Case {
        long code;
        VARIANT_BOOL succeeded;
        HRESULT hr;
        UINT text;
    };
    std::vector<Case> cases;
    // Builds the expected id by the same rule for the whole range, with a plain failure. The cases
    // added after it vary what else the CAM application reports beside the code.
    for (long code = 1; code <= 17; ++code) cases.push_back({code, VARIANT_FALSE, E_FAIL, 230u + code});
    // A publish counts as done only when the HRESULT and the success flag both say so. Here the
    // call returns S_OK but the flag is false, and the next case is the reverse; both are failures
    // and both show the text of their code.
    cases.push_back({5, VARIANT_FALSE, S_OK, 235});        // a success code that reports no success
    cases.push_back({12, VARIANT_TRUE, E_FAIL, 242});      // a failure that claims success
    cases.push_back({0, VARIANT_FALSE, E_FAIL, IDS_ERR_PUBLISH_FAILED});   // no code set
    cases.push_back({18, VARIANT_FALSE, E_FAIL, IDS_ERR_PUBLISH_FAILED});
    cases.push_back({-1, VARIANT_FALSE, S_OK, IDS_ERR_PUBLISH_FAILED});
    // Runs the whole table twice, since the two kinds of CAM application are published through
    // different methods, and the same code has to lead to the same text by either way.
    for (const bool has_publish_ref : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "code " << c.code << (has_publish_ref ? "" : ", older CAM"));
            CamScenario scenario = Scenario();
            scenario.has_publish_ref = has_publish_ref;
            scenario.publish = {c.code, c.succeeded, c.hr};
            ComPtr<ITXApp> app = App(scenario);
            UiRobot robot;
            robot.Answer(IDOK);
            // The result is E_FAIL whatever the CAM application returned, also where its own
            // HRESULT was S_OK, so a caller can rely on the result alone.
            EXPECT_EQ(PublishVerranoFile(app.get(), {}, Package(), PublishOptions{}), E_FAIL);
            ASSERT_EQ(robot.Boxes().size(), 1u);
            EXPECT_EQ(robot.Boxes()[0].text, Text(c.text));
            EXPECT_EQ(robot.Boxes()[0].icon, BoxIcon::Error);
            EXPECT_THAT(log_.Take(), ElementsAre("Getting TXDoc", "Calling Publish API", "Publish API failed"));
        }
    }
    // Guards the comparisons above: if the general text were missing, an empty box text could
    // match an empty expected one.
    EXPECT_FALSE(Text(IDS_ERR_PUBLISH_FAILED).empty());
}

// A fault raised within a CAM call must not get out of PublishVerranoFile. It ends as E_FAIL with
// the text of code 17 (230 + 17 = 247) and a closing log line of its own. The cases place it in
// the publish call of both kinds of CAM application, and in the making and the filling of the
// second entry.
TEST_F(PublishExecution, AFaultInsideTheCamIsReportedAsCode17AndEverythingIsReleased) {
    const ReferenceFileList files = {Entry(L"C:\\a.txt", 1, L"a", L"-"), Entry(L"C:\\b.txt", 0, L"b", L"-")};
    const ReferenceFileList none;
    struct Case {
        const wchar_t* op;
        int occurrence;
        bool has_publish_ref;
        const ReferenceFileList* files;
    } cases[] = {
        // Without files: Wine's DispInvoke holds a copy of an array argument, which a fault
        // inside the method it calls leaves behind. A CAM that faults in its own process only
        // ends itself; in-process this is the test's stand-in alone.
        {L"PublishVerranoFileRef", 0, true, &none},
        {L"CamRefFileSetText", 2, true, &files},  // with one entry already made
        {L"CamCreateReferenceFileEntry", 2, true, &files},
        {L"CamPublishVerranoFile", 0, false, &files},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << camtest::Narrow(c.op));
        CamScenario scenario = Scenario();
        scenario.has_publish_ref = c.has_publish_ref;
        scenario.failures = {{c.op, c.occurrence, CamFailureKind::Fault}};
        ComPtr<ITXApp> app = App(scenario);
        UiRobot robot;
        // The older CAM application brings two boxes, first that the files cannot go along and
        // then the failure, so it needs two answers. This is also why the text is checked on the
        // last box and not on the first.
        if (!c.has_publish_ref) robot.Answer(IDOK);  // the files cannot go along
        robot.Answer(IDOK);
        EXPECT_EQ(PublishVerranoFile(app.get(), *c.files, Package(), PublishOptions{}),
                  E_FAIL);
        ASSERT_FALSE(robot.Boxes().empty());
        EXPECT_EQ(robot.Boxes().back().text, Text(247));
        const Lines log = log_.Take();
        ASSERT_FALSE(log.empty());
        // The crash line takes the place of "Publish API failed" and does not follow it. The next
        // check makes sure that the two outcomes stay distinguishable in the log.
        EXPECT_EQ(log.back(), "Publish API crashed. Unable to Publish on this part.");
        EXPECT_THAT(log, ::testing::Not(::testing::Contains("Publish API failed")));
        EXPECT_TRUE(camtest::ReadFileBytes(Package()).empty());
    }
}

// A CAM that is gone, or that stopped answering and was given up on (a hung call ends as
// cancelled), is not a publish refusal: the user reads that it stopped responding, the log keeps
// the status after the fixed failure line.
TEST_F(PublishExecution, ACamGoneOrGivenUpOnInThePublishIsToldAsStoppedResponding) {
    // hr is what the CAM application is made to return and logged is the status expected in the
    // log. They differ only for the hang, where no HRESULT is returned by the call itself and the
    // cancelled call gives RPC_E_CALL_CANCELED.
    struct Case {
        const wchar_t* op;
        CamFailureKind kind;
        HRESULT hr;
        bool has_publish_ref;
        HRESULT logged;
    } cases[] = {
        {L"PublishVerranoFileRef", CamFailureKind::Hresult, HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE), true,
         HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE)},
        {L"PublishVerranoFileRef", CamFailureKind::Hresult, RPC_E_SERVERFAULT, true, RPC_E_SERVERFAULT},
        {L"PublishVerranoFileRef", CamFailureKind::Hang, S_OK, true, RPC_E_CALL_CANCELED},
        {L"CamPublishVerranoFile", CamFailureKind::Hresult, RPC_E_DISCONNECTED, false, RPC_E_DISCONNECTED},
        {L"CamGetActiveDocument", CamFailureKind::Hresult, HRESULT_FROM_WIN32(RPC_S_CALL_FAILED), true,
         HRESULT_FROM_WIN32(RPC_S_CALL_FAILED)},
    };
    for (const Case& c : cases) {
        // Eleven characters hold "0x", eight digits and the terminating null, for instance
        // 0x80010002 for RPC_E_CALL_CANCELED. The cast to unsigned is there for %X, as HRESULT is
        // a signed type.
        char hex[11];
        std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(c.logged));
        SCOPED_TRACE(testing::Message() << camtest::Narrow(c.op) << " " << hex);
        CamScenario scenario = Scenario();
        scenario.has_publish_ref = c.has_publish_ref;
        scenario.failures = {{c.op, 0, c.kind, c.hr}};
        ComPtr<ITXApp> app = App(scenario);
        UiRobot robot;
        robot.Answer(IDOK);
        EXPECT_EQ(PublishVerranoFile(app.get(), {}, Package(), PublishOptions{}), E_FAIL);
        ASSERT_EQ(robot.Boxes().size(), 1u);
        EXPECT_EQ(robot.Boxes()[0].text, Text(IDS_ERR_CAM_NOT_RESPONDING));
        EXPECT_EQ(robot.Boxes()[0].icon, BoxIcon::Error);
        const Lines log = log_.Take();
        // The line before the last is read next, and with fewer than two lines the unsigned size()
        // - 2 would wrap around.
        ASSERT_GE(log.size(), 2u);
        // The fixed failure line comes first and the status after it, even when it was fetching
        // the document that failed and the publish call was never reached.
        EXPECT_EQ(log[log.size() - 2], "Publish API failed");
        EXPECT_EQ(log.back(), std::string("CAM application stopped responding, HRESULT ") + hex);
        EXPECT_TRUE(camtest::ReadFileBytes(Package()).empty());
    }
}

// A reference file whose entry the CAM application does not make, or does not take a value of,
// would be missing from a package the user reads was published: nothing is published, the box
// names the file (or says that the CAM application stopped responding), and the log keeps the
// call that failed.
TEST_F(PublishExecution, AReferenceFileWhoseEntryCannotBeMadeOrFilledStopsThePublishAndIsNamed) {
    // These two paths need not exist. The publish stops before the call that would make the CAM
    // application read the files, so only the names matter, in the box and in the detail line.
    const ReferenceFileList files = {Entry(L"C:\\a.txt", 1, L"a", L"-"), Entry(L"C:\\b.txt", 0, L"b", L"-")};
    const std::string no_dispatch = "Failed to get IReferanceFileParams dispatch";
    const std::string not_handed_over = ", reference file C:\\a.txt not handed over";
    const std::string second_not_handed_over = ", reference file C:\\b.txt not handed over";
    struct Case {
        const char* name;
        std::vector<CamFailure> failures;
        // Equals the number of the entry that fails: the first failure ends the loop over the
        // files. When the path of the first file is refused, one entry was asked for and the
        // second file is never started.
        int asked;                          // entries asked for
        // Filled only where no entry object came back. A value that is refused on an existing
        // entry adds no fixed line, just the detail line.
        Lines failure_lines;                // the fixed lines of the failed entry
        std::string detail;                 // the failed call as its detail line has it
        // Separates the two kinds of failure. An ordinary refusal such as E_FAIL names the file; a
        // status that means the CAM application is gone, hung or faulted shows the not-responding
        // text instead, because picking another file would not help.
        const wchar_t* named;               // the file in the box; null: the CAM stopped responding
    } cases[] = {
        {"the second entry: a failed call", {{L"CamCreateReferenceFileEntry", 2, CamFailureKind::Hresult, E_OUTOFMEMORY}},
         2, {no_dispatch}, "CamCreateReferenceFileEntry returned HRESULT 0x8007000E (E_OUTOFMEMORY), no entry",
         L"C:\\b.txt"},
        {"the second entry: none given", {{L"CamCreateReferenceFileEntry", 2, CamFailureKind::NoObject}}, 2,
         {no_dispatch}, "CamCreateReferenceFileEntry returned HRESULT 0x00000000 (S_OK), no entry", L"C:\\b.txt"},
        {"the path refused", {{L"CamRefFileSetPath", 1, CamFailureKind::Hresult, E_FAIL}}, 1, {},
         "CamRefFileSetPath returned HRESULT 0x80004005 (E_FAIL)" + not_handed_over, L"C:\\a.txt"},
        {"the option refused", {{L"CamRefFileSetOption", 2, CamFailureKind::Hresult, E_INVALIDARG}}, 2, {},
         "CamRefFileSetOption returned HRESULT 0x80070057 (E_INVALIDARG)" + second_not_handed_over, L"C:\\b.txt"},
        {"the text refused", {{L"CamRefFileSetText", 1, CamFailureKind::Hresult, E_FAIL}}, 1, {},
         "CamRefFileSetText returned HRESULT 0x80004005 (E_FAIL)" + not_handed_over, L"C:\\a.txt"},
        {"the time refused", {{L"CamRefFileSetFileTime", 2, CamFailureKind::Hresult, E_FAIL}}, 2, {},
         "CamRefFileSetFileTime returned HRESULT 0x80004005 (E_FAIL)" + second_not_handed_over, L"C:\\b.txt"},
        // A CAM application that is gone, or was given up on, in any of these calls stopped responding.
        {"gone while the path is set",
         {{L"CamRefFileSetPath", 1, CamFailureKind::Hresult, HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE)}}, 1, {},
         "CamRefFileSetPath returned HRESULT 0x800706BA (RPC_S_SERVER_UNAVAILABLE)" + not_handed_over, nullptr},
        {"a fault COM caught while the path is set", {{L"CamRefFileSetPath", 2, CamFailureKind::Hresult, RPC_E_SERVERFAULT}},
         2, {}, "CamRefFileSetPath returned HRESULT 0x80010105 (RPC_E_SERVERFAULT)" + second_not_handed_over, nullptr},
        {"given up on while the text is set", {{L"CamRefFileSetText", 1, CamFailureKind::Hang}}, 1, {},
         "CamRefFileSetText returned HRESULT 0x80010002 (RPC_E_CALL_CANCELED)" + not_handed_over, nullptr},
        {"gone while the entry is made",
         {{L"CamCreateReferenceFileEntry", 1, CamFailureKind::Hresult, HRESULT_FROM_WIN32(RPC_S_CALL_FAILED)}}, 1,
         {no_dispatch}, "CamCreateReferenceFileEntry returned HRESULT 0x800706BE (RPC_S_CALL_FAILED), no entry", nullptr},
        {"given up on while the entry is made", {{L"CamCreateReferenceFileEntry", 2, CamFailureKind::Hang}}, 2,
         {no_dispatch}, "CamCreateReferenceFileEntry returned HRESULT 0x80010002 (RPC_E_CALL_CANCELED), no entry", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CamScenario scenario = Scenario();
        scenario.failures = c.failures;
        ComPtr<ITXApp> app = App(scenario);
        UiRobot robot;
        robot.Answer(IDOK);
        EXPECT_EQ(PublishVerranoFile(app.get(), files, Package(), PublishOptions{}), E_FAIL);
        ASSERT_EQ(robot.Boxes().size(), 1u);
        EXPECT_EQ(robot.Boxes()[0].text, c.named ? Text(IDS_ERR_REFERENCE_NOT_HANDED_OVER, c.named)
                                                 : Text(IDS_ERR_CAM_NOT_RESPONDING));
        EXPECT_EQ(robot.Boxes()[0].icon, BoxIcon::Error);

        // Taken once with the details and then split, since taking empties the capture. The detail
        // line is looked for in the complete list, and the fixed lines are compared exactly after
        // the details have been removed from a copy.
        const Lines all = log_.TakeWithDetails();
        EXPECT_THAT(all, ::testing::Contains("Detail: " + c.detail));
        Lines fixed = all;
        std::erase_if(fixed, [](const std::string& line) { return line.rfind("Detail: ", 0) == 0; });
        Lines expected = {"Getting TXDoc", "Calling Publish API"};
        // Inserts the same line c.asked times, one for each entry that was begun. For a failure in
        // the second entry the expected log so has two of them before the failure lines.
        expected.insert(expected.end(), c.asked, "Getting reference file instance");
        expected.insert(expected.end(), c.failure_lines.begin(), c.failure_lines.end());
        expected.push_back("Unable to create reference file instance. Publish API not called.");
        if (!c.named) {
            // The status of the call, as every other call of the publish tells it.
            const std::string hex = c.detail.substr(c.detail.find("0x"), 10);
            // The status is cut from the expected detail text: ten characters from "0x" on, so
            // "HRESULT 0x800706BA (RPC_S_SERVER_UNAVAILABLE)" yields 0x800706BA. The table then
            // states each status only once.
            expected.push_back("CAM application stopped responding, HRESULT " + hex);
        }
        EXPECT_THAT(fixed, ElementsAreArray(expected));
        // No package on disk could also mean that the call was made and failed. The journal
        // settles that it was not made at all, so a package lacking a file cannot come about.
        EXPECT_THAT(test::OpsOf(Journal()), ::testing::Not(::testing::Contains(L"PublishVerranoFileRef")));
        EXPECT_TRUE(camtest::ReadFileBytes(Package()).empty()) << "no package";
    }
}

// With no document to publish, the steps still run on to the common failure: the log keeps both
// the missing document and "Publish API failed", and the user gets the general text. A reference
// file is passed in to show that no entry is asked for either.
TEST_F(PublishExecution, WithoutACamDocumentNothingIsCalledAndThePublishFails) {
    CamScenario scenario = Scenario();
    scenario.has_active_document = false;
    ComPtr<ITXApp> app = App(scenario);
    UiRobot robot;
    robot.Answer(IDOK);
    EXPECT_EQ(PublishVerranoFile(app.get(), {Entry(L"C:\\a.txt", 1, L"", L"-")}, Package(), PublishOptions{}),
              E_FAIL);
    ASSERT_EQ(robot.Boxes().size(), 1u);
    EXPECT_EQ(robot.Boxes()[0].text, Text(IDS_ERR_PUBLISH_FAILED));
    EXPECT_THAT(log_.Take(),
                ElementsAre("Getting TXDoc", "Failed to get TXDoc dispatch", "Calling Publish API", "Publish API failed"));
    // Exactly one call, the one that found no document. Anything after it would have gone to an
    // object that is not there.
    EXPECT_THAT(Journal(), JournalIs({{L"CamGetActiveDocument", {}}}));
}

// ---- OfferToOpenResult

TEST_F(PublishExecution, AfterThePublishTheUserOpensTheViewerShowsTheFolderOrNeitherAndThePageCloses) {
    // One folder with the viewer in it and one without. A registered folder is not enough for the
    // viewer button to be offered; the program has to be found there.
    const std::wstring viewer_folder = env_.Folder().CreateFolder(L"Verrano Viewer");  // with its separator
    const std::wstring viewer = env_.Folder().WriteFile(L"Verrano Viewer\\TXVerrano.exe", "MZ");
    const std::wstring without_viewer = env_.Folder().CreateFolder(L"Empty");
    const std::wstring package = Package();
    using ui::ShellAction;
    using ui::ShellRequest;
    const std::vector<test::BoxButton> three = {
        {IDYES, Text(IDS_BTN_OPEN_IN_VIEWER)}, {IDNO, Text(IDS_BTN_SHOW_IN_FOLDER)}, {IDCANCEL, Text(IDS_BTN_CLOSE)}};
    // Without a viewer the remaining choices move up, so the same answer means something else:
    // IDYES shows the folder here, but opens the viewer among the three. Code that acts on the
    // answer has to know which set of buttons was shown.
    const std::vector<test::BoxButton> two = {{IDYES, Text(IDS_BTN_SHOW_IN_FOLDER)}, {IDNO, Text(IDS_BTN_CLOSE)}};
    // Drops the last character, which is the separator that CreateFolder leaves on its result. The
    // registry cases need the folder both with and without it.
    auto no_separator = [](std::wstring folder) { return folder.substr(0, folder.size() - 1); };
    struct Case {
        const char* name;
        // The program name is joined with a separator of its own. A value that already ends in one
        // therefore gives a doubled separator in the expected program path, which Windows accepts.
        std::optional<std::wstring> folder;  // the registry's viewer folder; none: no value
        int answer;
        std::vector<test::BoxButton> buttons;
        std::vector<ShellRequest> shell;
    } cases[] = {
        {"viewer, open it", no_separator(viewer_folder), IDYES, three,
         {{ShellAction::StartProgram, viewer, L"\"" + package + L"\""}}},
        {"viewer, show the folder", no_separator(viewer_folder), IDNO, three, {{ShellAction::ShowInFolder, package, L""}}},
        {"viewer, close", no_separator(viewer_folder), IDCANCEL, three, {}},
        {"folder value ending in a separator", viewer_folder, IDYES, three,
         {{ShellAction::StartProgram, viewer_folder + L"\\TXVerrano.exe", L"\"" + package + L"\""}}},
        {"folder without the viewer, show the folder", no_separator(without_viewer), IDYES, two,
         {{ShellAction::ShowInFolder, package, L""}}},
        {"no viewer registered, show the folder", std::nullopt, IDYES, two, {{ShellAction::ShowInFolder, package, L""}}},
        {"no viewer registered, close", std::nullopt, IDNO, two, {}},
    };
    // Incremented before use, so the seven cases read the keys for 2031 to 2037. The sandbox lasts
    // for the whole test, and with one shared key the cases without a registered viewer would find
    // the folder left by an earlier case.
    CamYear version = 2030;  // each case reads the viewer folder of a CAM version of its own
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++version;
        // For std::nullopt nothing is written, so the key of that year does not exist at all,
        // which is a different situation from a registered folder that lacks the viewer.
        if (c.folder) {
            ASSERT_TRUE(registry_.SetString(HKEY_LOCAL_MACHINE,
                                            L"Software\\Halvern\\TornixVerrano\\Tornix " + std::to_wstring(version) + L"x64",
                                            L"TornixVerrano", *c.folder));
        }
        test::HostPageControls host;
        test::ShellRecording shell;
        UiRobot robot;
        robot.Answer(c.answer);
        OfferToOpenResult(host.page.get(), {&kQuarrowCam, version}, package);

        ASSERT_EQ(robot.Boxes().size(), 1u);
        const test::Box& box = robot.Boxes()[0];
        EXPECT_EQ(box.text, Text(IDS_ASK_OPEN_RESULT, package));
        EXPECT_EQ(box.icon, BoxIcon::Information);
        EXPECT_EQ(box.buttons, c.buttons);
        // Compares kind, target and arguments together. The package path is passed to the viewer
        // in quotes because its name has a space, and would otherwise be split into two arguments.
        EXPECT_EQ(shell.Requests(), c.shell);
        // Required in every case, also when the user chose neither: the page closes once the
        // package is there, independent of the answer.
        EXPECT_THAT(host.model.JournalOf(L"HostClosePage"), JournalIs({{L"HostClosePage", {L"1"}}}));
    }
}

TEST_F(PublishExecution, AViewerFolderThatIsNotFullyQualifiedMeansNoViewerNotOneFromTheCurrentFolderOrADriveRoot) {
    // Programs planted where each relative folder would lead, with the current folder at the
    // scratch folder: none of them may be taken for the viewer.
    wchar_t previous[MAX_PATH] = {};
    // The current folder belongs to the whole process, so it is remembered here and put back at
    // the end of the test.
    ASSERT_TRUE(::GetCurrentDirectoryW(MAX_PATH, previous));
    ASSERT_TRUE(::SetCurrentDirectoryW(Folder().c_str()));
    const std::wstring drive(1, Folder()[0]);
    const std::wstring planted = drive + L":\\TXVerrano.exe";
    // The file planted next lies in the root of a real drive, outside the scratch folder. Making
    // sure that nothing has this name protects a file already there, and CREATE_NEW below would
    // refuse to replace one as well.
    ASSERT_EQ(::GetFileAttributesW(planted.c_str()), INVALID_FILE_ATTRIBUTES);
    {
        // The block closes the handle before the loop starts. Still open with share mode 0, the
        // planted file could be passed over for being locked instead of for where it lies.
        UniqueFileHandle file(
            ::CreateFileW(planted.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file);
    }
    env_.Folder().WriteFile(L"TXVerrano.exe", "MZ");
    env_.Folder().WriteFile(L"bin2\\TXVerrano.exe", "MZ");
    // Each value would reach a planted program if it were simply joined with the program name:
    // "bin2" through the current folder, and a bare drive such as "C:" as C:\TXVerrano.exe in the
    // root. A value counts only if it is a full path by itself.
    for (const std::wstring& folder : {std::wstring(), std::wstring(L"bin2"), std::wstring(L"."), drive + L":",
                                       std::wstring(L"\\"), std::wstring(L"\\\\")}) {
        SCOPED_TRACE(camtest::Narrow(folder));
        ASSERT_TRUE(registry_.SetString(HKEY_LOCAL_MACHINE, kViewerKey, L"TornixVerrano", folder));
        test::HostPageControls host;
        test::ShellRecording shell;
        UiRobot robot;
        // Two buttons are expected, and there IDYES means showing the folder. Were the viewer
        // offered by mistake, the same answer would start it, and the recorded request would give
        // it away.
        robot.Answer(IDYES);
        OfferToOpenResult(host.page.get(), {&kQuarrowCam, kCamVersion}, Package());
        ASSERT_EQ(robot.Boxes().size(), 1u);
        EXPECT_EQ(robot.Boxes()[0].buttons.size(), 2u) << "the question without the viewer";
        EXPECT_THAT(shell.Requests(), ElementsAre(ui::ShellRequest{ui::ShellAction::ShowInFolder, Package(), L""}));
    }
    ::DeleteFileW(planted.c_str());
    ::SetCurrentDirectoryW(previous);
}

// ---- RunPublishRequest

TEST_F(PublishExecution, ThePublishButtonTestsPublishesAsksAndClosesThePage) {
    // Registers a viewer that exists, so the successful case gets the question with three buttons.
    // The cases then follow a press to each of its ends: published, refused by the CAM
    // application, and stopped by the path test.
    const std::wstring viewer = env_.Folder().WriteFile(L"Viewer\\TXVerrano.exe", "MZ");
    ASSERT_TRUE(registry_.SetString(HKEY_LOCAL_MACHINE, kViewerKey, L"TornixVerrano", Folder() + L"Viewer"));
    const std::wstring notes = env_.Folder().WriteFile(L"Notes.txt", "setup notes");
    const ReferenceFileList files = {Entry(notes, 1, L"Setup", L"2025-01-02 03:04:05")};
    struct Case {
        const char* name;
        std::wstring path;
        camsim::CamPublishResult result;
        std::vector<UINT> boxes;
        // Tells the two failures apart. A publish that the CAM application refuses closes the page
        // as a success does, while a bad output path leaves it open for correction.
        bool closed;
        Lines log;
    } cases[] = {
        {"published", Package(), {}, {IDS_ASK_OPEN_RESULT}, true,
         {"Publish button clicked", "Getting TXDoc", "Calling Publish API", "Getting reference file instance",
          "Succeesfully Published", "Getting SW version of document", "GetRegistryValue", "HKEY_LOCAL_MACHINE",
          "Software\\Halvern\\TornixVerrano\\Tornix 2026x64", "TornixVerrano", camtest::Narrow(Folder() + L"Viewer")}},
        {"the CAM reports error 3", Package(), {3, VARIANT_FALSE, S_OK}, {233}, true,
         {"Publish button clicked", "Getting TXDoc", "Calling Publish API", "Getting reference file instance",
          "Publish API failed"}},
        {"an output path that fails its test", L"Bracket.txvrpkg", {}, {IDS_ERR_OUTPUT_FOLDER}, false,
         {"Publish button clicked"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CamScenario scenario = Scenario();
        scenario.publish = c.result;
        ComPtr<ITXApp> app = App(scenario);
        test::HostPageControls host;
        host.SetOutputText(c.path);
        test::ShellRecording shell;
        UiRobot robot;
        // Answers are queued in the order in which the boxes will come. The question after the
        // publish gets IDCANCEL, its close button among the three, which is why no shell request
        // may be recorded in any of the cases.
        for (size_t i = 0; i < c.boxes.size(); ++i) robot.Answer(c.boxes[i] == IDS_ASK_OPEN_RESULT ? IDCANCEL : IDOK);
        // Empties the capture just before the press, so the comparison with the table covers the
        // log of RunPublishRequest and nothing from the setup.
        log_.Take();

        PublishRequest attempt = AttemptOn(host, app);
        attempt.last_browsed_path = c.path;  // chosen in the save-as dialog: no second question
        attempt.options.include_controller = false;
        attempt.reference_files = files;
        RunPublishRequest(attempt);

        // The loop below indexes the boxes by the table's count, so a missing box has to stop the
        // test here.
        ASSERT_EQ(robot.Boxes().size(), c.boxes.size());
        for (size_t i = 0; i < c.boxes.size(); ++i)
            EXPECT_EQ(robot.Boxes()[i].text, c.boxes[i] == IDS_ASK_OPEN_RESULT ? Text(c.boxes[i], c.path)
                                                                               : Text(c.boxes[i]));
        if (c.closed) {
            EXPECT_THAT(host.model.JournalOf(L"HostClosePage"), JournalIs({{L"HostClosePage", {L"1"}}}));
            EXPECT_FALSE(host.Page()->Shown());
        } else {
            EXPECT_THAT(host.model.JournalOf(L"HostClosePage"), JournalIs({}));
            EXPECT_TRUE(host.Page()->Shown()) << "the user corrects the path on the open page";
        }
        EXPECT_THAT(log_.Take(), ElementsAreArray(c.log));
        // Holds for the three cases for two reasons: the published one is answered with close, and
        // the others never get as far as the question.
        EXPECT_TRUE(shell.Requests().empty());
        EXPECT_THAT(host.model.JournalOn(test::ControlTarget(page::Role::OutputFile)), JournalIs({{L"HostGetTextboxText", {}}}))
            << "the output box is read once";
    }
    // The package the CAM wrote in the first case carries the reference file.
    std::string error;
    // Still the package of the first case: in the second the CAM application reports an error and
    // in the third it is not called. An empty error text means that the bytes were read as a
    // complete archive.
    const std::vector<camtest::ZipMember> members = camtest::ReadZip(camtest::ReadFileBytes(Package()), error);
    ASSERT_EQ(error, "");
    std::vector<std::string> names;
    for (const auto& member : members) names.push_back(member.name);
    EXPECT_THAT(names, ::testing::Contains("references/1/Notes.txt"));
}

// A package for a folder named in Japanese, with a reference file from a folder named in Chinese,
// publishes whatever the host's language: the path reaches the CAM application, the question
// after it in that language names it, and the viewer is started on it.
TEST_F(PublishExecution, JapaneseAndChinesePathsPublishInEveryLanguage) {
    // Viewer folder, reference file and package folder all have names that no single Windows code
    // page for Western languages can hold. A conversion through such a code page anywhere on the
    // way would damage one of them.
    const std::wstring viewer = env_.Folder().WriteFile(L"ビューアー\\TXVerrano.exe", "MZ");
    ASSERT_TRUE(registry_.SetString(HKEY_LOCAL_MACHINE, kViewerKey, L"TornixVerrano", Folder() + L"ビューアー"));
    const std::wstring notes = env_.Folder().WriteFile(L"加工数据\\装夹说明.txt", "setup notes");
    env_.Folder().CreateFolder(L"ジョブ");
    const std::wstring package = env_.Folder().PathOf(L"ジョブ\\ブラケット-立形3軸.txvrpkg");
    for (const wchar_t* language : kShippedLanguages) {
        SCOPED_TRACE(camtest::Narrow(language));
        // Set before the page is made and before any text is loaded. From here on Text() reads the
        // same language as the box it is compared with.
        SetCurrentLanguageName(language);
        ::DeleteFileW(package.c_str());
        ComPtr<ITXApp> app = App(Scenario());
        test::HostPageControls host;
        host.SetOutputText(package);
        test::ShellRecording shell;
        UiRobot robot;
        robot.Answer(IDYES);  // open it in the viewer

        PublishRequest attempt = AttemptOn(host, app);
        attempt.last_browsed_path = package;
        attempt.reference_files = {Entry(notes, 1, L"装夹与工件原点", L"2025-01-02 03:04:05")};
        RunPublishRequest(attempt);

        ASSERT_EQ(robot.Boxes().size(), 1u);
        const test::Box& box = robot.Boxes()[0];
        // Without this check a language whose library failed to load could pass unnoticed, because
        // the box and the expected text would both come from the same other library.
        EXPECT_TRUE(ResourceLibraryPath().ends_with(std::wstring(L"lang\\") + language + L"\\VRPRes.dll"));
        EXPECT_EQ(box.text, Text(IDS_ASK_OPEN_RESULT, package));
        // The text comparison alone would hold if formatting damaged the path the same way on both
        // sides. Finding the path unaltered within the box rules that out.
        EXPECT_NE(box.text.find(package), std::wstring::npos);
        ASSERT_EQ(box.buttons.size(), 3u);
        EXPECT_EQ(box.buttons[0], (test::BoxButton{IDYES, Text(IDS_BTN_OPEN_IN_VIEWER)}));
        EXPECT_EQ(shell.Requests(),
                  (std::vector<ui::ShellRequest>{{ui::ShellAction::StartProgram, viewer, L"\"" + package + L"\""}}));

        std::string error;
        const std::vector<camtest::ZipMember> members = camtest::ReadZip(camtest::ReadFileBytes(package), error);
        ASSERT_EQ(error, "");
        std::vector<std::string> names;
        for (const auto& member : members) names.push_back(member.name);
        // Member names are compared as UTF-8 bytes, so the reference file has to keep its Chinese
        // name inside the package too, not just on the way to the CAM application.
        EXPECT_THAT(names, ::testing::Contains("references/1/" + ToUtf8(L"装夹说明.txt")));
    }
    // Puts the language back for whatever runs next. Should an ASSERT above end the test early,
    // SetUp of the next test in this fixture does the same.
    SetCurrentLanguageName(L"english");
}

TEST_F(PublishExecution, PathsThatCannotBeThePackageAreRefusedBeforeAnythingIsAskedOrCalled) {
    // The targets exist before the press: the part itself, an old package that is also listed as a
    // reference file, and two folders, one of them with the package extension. Each would be lost
    // or would block the write if the path were accepted.
    const std::wstring document = env_.Folder().WriteFile(L"Bracket.SLDPRT", "the part");
    const std::wstring notes = env_.Folder().WriteFile(L"Notes.txt", "setup notes");
    const std::wstring existing = env_.Folder().WriteFile(L"Existing.txvrpkg", "old package");
    env_.Folder().CreateFolder(L"Sub");
    env_.Folder().CreateFolder(L"Folder.txvrpkg");
    // 300 characters is well past the 259 that the classic calls take, yet the folder really
    // exists. The refusal is thus for the length and not for a missing folder.
    const std::wstring deep = FolderOfLength(300);
    const ReferenceFileList files = {Entry(notes, 1, L"Setup", L"-"), Entry(existing, 0, L"", L"-")};
    // A device name is judged on the part before the first dot, in either case and with trailing
    // spaces dropped: "con.tar.txvrpkg" and "PRN .txvrpkg" are refused. "COM10.NUL.txvrpkg" passes
    // in the first test, since COM10 is no device and the NUL stands after the dot.
    struct Case {
        std::wstring path;
        UINT box;
        const char* refused_by;  // the test the log names
    } cases[] = {
        {Folder() + L"NUL.txvrpkg", IDS_ERR_OUTPUT_NOT_WRITABLE, "a device name"},
        {Folder() + L"nul", IDS_ERR_OUTPUT_NOT_WRITABLE, "a device name"},
        {Folder() + L"Com1.txvrpkg", IDS_ERR_OUTPUT_NOT_WRITABLE, "a device name"},
        {Folder() + L"AUX.txvrpkg", IDS_ERR_OUTPUT_NOT_WRITABLE, "a device name"},
        {Folder() + L"con.tar.txvrpkg", IDS_ERR_OUTPUT_NOT_WRITABLE, "a device name"},
        {Folder() + L"PRN .txvrpkg", IDS_ERR_OUTPUT_NOT_WRITABLE, "a device name"},
        {Folder() + L"lpt9.TXVRPKG", IDS_ERR_OUTPUT_NOT_WRITABLE, "a device name"},
        {Folder() + L"COM\u00B9.txvrpkg", IDS_ERR_OUTPUT_NOT_WRITABLE, "a device name"},
        {Folder() + L"CONOUT$.txvrpkg", IDS_ERR_OUTPUT_NOT_WRITABLE, "a device name"},
        {Folder() + L"Sub", IDS_ERR_OUTPUT_NOT_WRITABLE, "an existing folder"},
        {Folder() + L"Folder.txvrpkg", IDS_ERR_OUTPUT_NOT_WRITABLE, "an existing folder"},
        {Folder() + L"a*b.txvrpkg", IDS_ERR_OUTPUT_FOLDER, "a character no file name may hold"},
        {Folder() + L"a?b.txvrpkg", IDS_ERR_OUTPUT_FOLDER, "a character no file name may hold"},
        {Folder() + L"a|b.txvrpkg", IDS_ERR_OUTPUT_FOLDER, "a character no file name may hold"},
        {Folder() + L"a\"b.txvrpkg", IDS_ERR_OUTPUT_FOLDER, "a character no file name may hold"},
        {Folder() + L"a<b>.txvrpkg", IDS_ERR_OUTPUT_FOLDER, "a character no file name may hold"},
        {Folder() + L"a\tb.txvrpkg", IDS_ERR_OUTPUT_FOLDER, "a character no file name may hold"},
        {Folder() + L"a\x01.txvrpkg", IDS_ERR_OUTPUT_FOLDER, "a character no file name may hold"},
        {Folder() + L"a:stream.txvrpkg", IDS_ERR_OUTPUT_FOLDER, "a character no file name may hold"},
        {deep + L"Bracket.txvrpkg", IDS_ERR_OUTPUT_PATH_TOO_LONG, "too long for the classic file calls"},
        {document, IDS_ERR_OUTPUT_IS_DOCUMENT, "the active document's own file"},
        {Folder() + L"Sub\\..\\bracket.sldprt", IDS_ERR_OUTPUT_IS_DOCUMENT, "the active document's own file"},
        {Folder() + L"EXISTING.txvrpkg", IDS_ERR_REFERENCE_IS_OUTPUT, "one of the reference files"},
    };
    // The CAM application, the page and the robot are new in each turn, so the empty journals
    // checked below speak for this path alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(camtest::Narrow(c.path));
        ComPtr<ITXApp> app = App(Scenario());
        test::HostPageControls host;
        host.SetOutputText(c.path);
        UiRobot robot;
        robot.Answer(IDOK);
        log_.Take();

        PublishRequest attempt = AttemptOn(host, app);
        attempt.reference_files = files;
        // Gives the path tests the active document to compare with. The match is on the file and
        // not on the spelling: "Sub\..\bracket.sldprt" leads back to Bracket.SLDPRT and is
        // refused.
        attempt.document_path = document;
        RunPublishRequest(attempt);

        ASSERT_EQ(robot.Boxes().size(), 1u) << "refused, and nothing asked";
        // The box names the file as it stands in the reference list, Existing.txvrpkg, and not as
        // it was typed, so the user can find the entry it means.
        EXPECT_EQ(robot.Boxes()[0].text,
                  c.box == IDS_ERR_REFERENCE_IS_OUTPUT ? Text(c.box, existing) : Text(c.box));
        EXPECT_EQ(robot.Boxes()[0].icon, BoxIcon::Error);
        EXPECT_THAT(Journal(), JournalIs({})) << "the CAM application is not called";
        EXPECT_THAT(host.model.JournalOf(L"HostClosePage"), JournalIs({}));
        EXPECT_TRUE(host.Page()->Shown()) << "the user corrects the path on the open page";
        // The complete log of a refused press, in order: the click, the test that refused with the
        // path as typed, then the box. "Getting TXDoc" does not appear, which agrees with the
        // empty CAM journal.
        EXPECT_THAT(log_.TakeWithDetails(),
                    ElementsAre("Publish button clicked",
                                "Detail: output path refused, " + std::string(c.refused_by) + ": " +
                                    camtest::Narrow(c.path),
                                ::testing::StartsWith("Detail: box " + std::to_string(c.box) + " (error): ")));
    }
    EXPECT_EQ(camtest::ReadFileBytes(document), "the part");
    EXPECT_EQ(camtest::ReadFileBytes(existing), "old package");
}

// The part and a reference file spelled another way are still themselves: the box that names
// the fault, never the overwrite question, whose Yes would write the package over them.
TEST_F(PublishExecution, ThePartOrAReferenceFileSpelledAnotherWayIsRefusedAsItself) {
    // The reference file has the package extension, so by its name it would be a normal output
    // path. Nothing but the comparison with the reference list can stop it.
    const std::wstring document = env_.Folder().WriteFile(L"Bracket.SLDPRT", "the part");
    const std::wstring notes = env_.Folder().WriteFile(L"Setup Notes.txvrpkg", "setup notes");
    const ReferenceFileList files = {Entry(notes, 1, L"Setup", L"-")};
    const struct {
        std::wstring file;
        UINT box;
    } targets[] = {{document, IDS_ERR_OUTPUT_IS_DOCUMENT}, {notes, IDS_ERR_REFERENCE_IS_OUTPUT}};
    for (const auto& target : targets) {
        // Made outside the inner loop so that it stays in place while all the spellings of this
        // file are tried, and made anew for the next file.
        test::OtherDriveSpelling other_drive(target.file);
        std::wstring upper = target.file;
        for (wchar_t& c : upper) c = static_cast<wchar_t>(::towupper(c));
        const std::wstring spellings[] = {test::ShortSpelling(target.file), L"\\\\?\\" + target.file, other_drive.Path(),
                                          upper, target.file + L".", target.file + L" "};
        for (const std::wstring& spelling : spellings) {
            SCOPED_TRACE(camtest::Narrow(target.file) + " as " + camtest::Narrow(spelling));
            // A helper that cannot produce its spelling would otherwise hand over an empty path.
            // That is refused as well, though for another reason.
            ASSERT_FALSE(spelling.empty()) << "this platform gives every spelling";
            ComPtr<ITXApp> app = App(Scenario());
            test::HostPageControls host;
            host.SetOutputText(spelling);
            UiRobot robot;
            robot.Answer(IDOK);

            PublishRequest attempt = AttemptOn(host, app);
            attempt.reference_files = files;
            attempt.document_path = document;
            RunPublishRequest(attempt);

            ASSERT_EQ(robot.Boxes().size(), 1u);
            // Whatever spelling was typed, the text has to hold the path from the reference list.
            EXPECT_EQ(robot.Boxes()[0].text,
                      target.box == IDS_ERR_REFERENCE_IS_OUTPUT ? Text(target.box, notes) : Text(target.box));
            EXPECT_THAT(Journal(), JournalIs({})) << "the CAM application is not called";
        }
    }
    EXPECT_EQ(camtest::ReadFileBytes(document), "the part");
    EXPECT_EQ(camtest::ReadFileBytes(notes), "setup notes");
}

// Enter on the overwrite question answers its first button, Yes, as every question of the add-in
// does; the file stays until the publish writes over it. Enter on the question whether to wait
// for a CAM application that does not answer waits: Cancel gives up the publish.
TEST_F(PublishExecution, EnterAnswersYesToTheOverwriteQuestionAndWaitsForTheCam) {
    // Both questions are checked the same way: a step that inspects the open box finds out which
    // button Enter would press, and then a button is pressed explicitly so that the call can
    // return.
    const std::wstring existing = env_.Folder().WriteFile(L"Existing.txvrpkg", "old package");
    const ReferenceFileList none;
    int enter = 0;
    {
        UiRobot robot;
        // Enter's button is read while the box is up, since its window is gone afterwards. The
        // press that follows is No, so the first half shows two things at once: Yes is the
        // default, and No makes ValidateOutputFile return false.
        robot.AnswerDialog({UiRobot::Inspect([&](HWND box) { enter = test::EnterButtonOf(box); }), {UiRobot::Press, IDNO}});
        EXPECT_FALSE(ValidateOutputFile(existing, OutputFileContext{L"", L"", &none}));
        ASSERT_EQ(robot.Boxes().size(), 1u);
        EXPECT_EQ(robot.Boxes()[0].text, Text(IDS_ASK_OVERWRITE, existing));
    }
    EXPECT_EQ(enter, IDYES);

    // Cleared so that the second check cannot pass on the value left by the first question, which
    // is also IDYES.
    enter = 0;
    {
        UiRobot robot;
        robot.AnswerDialog({UiRobot::Inspect([&](HWND box) { enter = test::EnterButtonOf(box); }), {UiRobot::Press, IDYES}});
        // IDYES carries the wait button here and makes the function return true, so pressing Enter
        // without reading keeps the publish going and does not throw it away.
        EXPECT_TRUE(AskUserToKeepWaitingForCam());
        ASSERT_EQ(robot.Boxes().size(), 1u);
        EXPECT_EQ(robot.Boxes()[0].buttons.at(0), (test::BoxButton{IDYES, Text(IDS_BTN_WAIT)}));
    }
    EXPECT_EQ(enter, IDYES);
    // Asking alone must not touch the file, not even to empty it in advance.
    EXPECT_EQ(camtest::ReadFileBytes(existing), "old package");
}

TEST_F(PublishExecution, TheFileAskedAboutIsTheFileWrittenWhateverTheBoxHoldsAfterTheQuestion) {
    // Both files exist, so a write to the wrong one would show in its content. The path in the box
    // changes from the first to the second at the worst moment, between the question and the
    // publish.
    const std::wstring asked = env_.Folder().WriteFile(L"Asked.txvrpkg", "asked about");
    const std::wstring victim = env_.Folder().WriteFile(L"Victim.txvrpkg", "nobody asked");
    ComPtr<ITXApp> app = App(Scenario());
    test::HostPageControls host;
    host.SetOutputText(asked);
    test::ShellRecording shell;
    {
        UiRobot robot;
        // While the question is up, the text box changes under it.
        robot.AnswerDialog({UiRobot::Inspect([&](HWND) { host.SetOutputText(victim); }), {UiRobot::Press, IDYES}});
        robot.Answer(IDNO);  // no viewer: show the folder? No.

        // The path is fixed here, before the question appears. last_browsed_path is left unset,
        // which is what makes the overwrite question come up at all.
        PublishRequest attempt = AttemptOn(host, app);
        RunPublishRequest(attempt);

        ASSERT_EQ(robot.Boxes().size(), 2u);
        EXPECT_EQ(robot.Boxes()[0].text, Text(IDS_ASK_OVERWRITE, asked));
        EXPECT_EQ(robot.Boxes()[1].text, Text(IDS_ASK_OPEN_RESULT, asked));
    }
    // Comes before the loop because the loop alone would also pass if no publish call had been
    // made. The first argument of that call is the output path.
    EXPECT_THAT(test::OpsOf(Journal()), ::testing::Contains(L"PublishVerranoFileRef"));
    for (const JournalEntry& call : Journal()) {
        if (call.op == L"PublishVerranoFileRef") {
            EXPECT_EQ(call.args.at(0), asked);
        }
    }
    std::string error;
    // The old content was plain text, so getting members out of the file proves that a real
    // package has taken its place.
    EXPECT_FALSE(camtest::ReadZip(camtest::ReadFileBytes(asked), error).empty()) << "the package replaced it";
    EXPECT_EQ(camtest::ReadFileBytes(victim), "nobody asked");
    EXPECT_THAT(host.model.JournalOn(test::ControlTarget(page::Role::OutputFile)), JournalIs({{L"HostGetTextboxText", {}}}));
}

// A reference file deleted between Add and Publish is still sent (the add-in does not look at
// it again); the CAM application cannot read it and answers its code 10: the user reads why,
// no package is written, and the page closes as after any failed publish.
TEST_F(PublishExecution, AReferenceFileDeletedAfterItWasAddedFailsThePublishWithItsOwnText) {
    const std::wstring notes = env_.Folder().WriteFile(L"Notes.txt", "setup notes");
    const std::wstring drawing = env_.Folder().WriteFile(L"Drawing.pdf", "drawing");
    const ReferenceFileList files = {Entry(notes, 1, L"Setup", L"2025-01-02 03:04:05"),
                                     Entry(drawing, 0, L"", L"2025-01-02 03:04:05")};
    // Deleted after the list was built, as if it had gone between Add and Publish. The list still
    // holds its path, and the time noted for it.
    ASSERT_TRUE(::DeleteFileW(drawing.c_str()));
    ComPtr<ITXApp> app = App(Scenario());
    test::HostPageControls host;
    host.SetOutputText(Package());
    test::ShellRecording shell;
    UiRobot robot;
    robot.Answer(IDOK);
    log_.Take();

    PublishRequest attempt = AttemptOn(host, app);
    attempt.last_browsed_path = Package();
    attempt.reference_files = files;
    RunPublishRequest(attempt);

    ASSERT_EQ(robot.Boxes().size(), 1u);
    // 240 is 230 + 10, the text that belongs to the CAM application's code 10.
    EXPECT_EQ(robot.Boxes()[0].text, Text(240));
    EXPECT_EQ(robot.Boxes()[0].icon, BoxIcon::Error);
    EXPECT_EQ(::GetFileAttributesW(Package().c_str()), INVALID_FILE_ATTRIBUTES) << "no package";
    EXPECT_THAT(test::OpsOf(Journal()), ::testing::Contains(L"PublishVerranoFileRef")) << "the file was sent";
    EXPECT_THAT(host.model.JournalOf(L"HostClosePage"), JournalIs({{L"HostClosePage", {L"1"}}}));
    const std::vector<std::string> log = log_.TakeWithDetails();
    // "Getting reference file instance" stands here twice: an entry was made for the deleted file
    // just as for the other one, and the failure came only with the publish call.
    const std::vector<std::string> fixed = {"Publish button clicked", "Getting TXDoc", "Calling Publish API",
                                            "Getting reference file instance", "Getting reference file instance",
                                            "Publish API failed"};
    std::vector<std::string> fixed_lines = log;
    std::erase_if(fixed_lines, [](const std::string& line) { return line.starts_with("Detail: "); });
    EXPECT_EQ(fixed_lines, fixed);
    // The log names the file the code is about, the one that went away, before the box the user read.
    ASSERT_GE(log.size(), 2u);
    // Code 10 does not say which file it means, so the add-in tries to open the reference files
    // itself and logs the one that fails. Notes.txt still opens; Drawing.pdf is the one named. The
    // line stands just before that of the box.
    EXPECT_THAT(log[log.size() - 2], ::testing::EndsWith("publish error code 10 names a reference file, this one does "
                                                         "not open for reading: " + camtest::Narrow(drawing)));
    EXPECT_THAT(log.back(), ::testing::StartsWith("Detail: box 240 (error): "));
    EXPECT_TRUE(shell.Requests().empty()) << "nothing offered to open";
}

// Reads each language's library straight from its file, without the add-in's own loading, so a
// language that lacks the text fails by itself and cannot borrow it from another.
TEST(PublishFailureText, EveryLanguageHasTheGeneralPublishFailureAsAPlainText) {
    for (const wchar_t* language : kShippedLanguages) {
        const std::wstring path = test::ScratchAddinFolder::ProgramFolder() + L"lang\\" + language + L"\\VRPRes.dll";
        // Loaded as data only: string resources can be read, but no code of the library runs and
        // its imports are not resolved. The test so needs nothing but the file.
        UniqueHmodule library(
            ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE));
        ASSERT_TRUE(library) << camtest::Narrow(path);
        wchar_t text[512] = {};
        // LoadStringW returns the number of characters copied and 0 when the id is missing from
        // the library, so this fails for a language in which the text was forgotten.
        EXPECT_GT(::LoadStringW(library.get(), IDS_ERR_PUBLISH_FAILED, text, 512), 0);
        // The text is shown without being formatted, so a percent sign left in a translation, such
        // as a %1, would reach the user as it stands.
        EXPECT_EQ(std::wstring(text).find(L'%'), std::wstring::npos) << "shown as it is, with no argument";
    }
}

}  // namespace
}  // namespace vrp
