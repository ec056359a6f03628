// TXVerrano.exe started as the publisher starts it, with the package path in quotes, and with
// the inputs it must turn down: each run ends on its own within the wait, leaves one record in
// the journal named by TXVERRANO_JOURNAL and exits with the code of what happened.
#include "ViewerTestSupport.h"

#include "sim/cam/CamPackageWriter.h"
#include "sim/cam/ZipWriter.h"
#include "sim/viewer/PackageReader.h"
#include "sim/viewer/ViewerJournal.h"
#include "tests/support/TestEnvironment.h"

#include "com/ThisModule.h"
#include "com/UniqueAny.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

namespace vrp::viewersim {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::MatchesRegex;
using testing::StartsWith;

// Starts the real viewer as a child process and judges it from outside, by its exit code, its
// stderr text and the journal it leaves. The fixture points TXVERRANO_JOURNAL at a file in a
// scratch folder before the test body runs; the child inherits the variable, and JournalRuns reads
// the same file back. RunViewer does the process work and reports through Finished, whose in_time
// has to be checked before the other fields mean anything. A run gets 30 seconds.
constexpr DWORD kWaitMilliseconds = 30000;

// The viewer is expected beside the module that ModulePath(nullptr) names, so both have to be
// built into one folder. Adding 1 to the found position keeps the backslash.
std::wstring Viewer() {
    std::wstring path = ModulePath(nullptr);
    path.resize(path.find_last_of(L'\\') + 1);
    return path + L"TXVerrano.exe";
}

// The defaults describe a run that did not happen: if the pipe or the process cannot be made,
// in_time stays false and the ASSERT_TRUE in the tests stops them.
struct Finished {
    bool in_time = false;
    DWORD exit_code = 0;
    std::string stderr_text;
};

// Runs the command line with stderr on a pipe; a run that does not end in time is killed.
Finished RunViewer(std::wstring command_line) {
    Finished result;
    // TRUE makes both pipe ends inheritable, which the child needs for the write end; the read end
    // is then excluded again, so it stays with this process.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    UniqueHandle read_end, write_end;
    if (!::CreatePipe(read_end.put(), write_end.put(), &inherit, 0)) return result;
    ::SetHandleInformation(read_end.get(), HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Without this flag the handle in hStdError is ignored. The handles for stdin and stdout stay
    // null, so only stderr is captured.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdError = write_end.get();
    PROCESS_INFORMATION started{};
    // The program is given by its own path, so the quoting in the command line under test cannot
    // change which file is started. CreateProcessW may write to the command line buffer, hence the
    // by-value parameter and data(). Handle inheritance has to be TRUE for the pipe, and the null
    // environment passes on this process's variables, the journal path among them.
    if (!::CreateProcessW(Viewer().c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &started)) {
        ADD_FAILURE() << "CreateProcessW failed: " << ::GetLastError();
        return result;
    }
    // CreateProcessW leaves both handles to its caller to close; the wrappers do so on return.
    UniqueHandle process(started.hProcess), thread(started.hThread);
    write_end.reset();  // the pipe ends when the viewer's copy goes
    result.in_time = ::WaitForSingleObject(process.get(), kWaitMilliseconds) == WAIT_OBJECT_0;
    if (!result.in_time) ::TerminateProcess(process.get(), 99);
    ::GetExitCodeProcess(process.get(), &result.exit_code);
    char buffer[4096];
    DWORD read = 0;
    // Bytes written before the viewer ended stay in the pipe and can still be read. Once they are
    // drained ReadFile fails, because no write end is open any more; a copy still held here would
    // leave it waiting for more.
    while (::ReadFile(read_end.get(), buffer, sizeof buffer, &read, nullptr) && read > 0)
        result.stderr_text.append(buffer, read);
    return result;
}

// GoogleTest makes a new fixture object for each test. The members are built in the order they are
// declared, and that order matters: the folder comes from the environment, and the journal path
// from the folder.
class ViewerProcess : public ::testing::Test {
protected:
    void SetUp() override { test::TestEnvironment::SetVariable(L"TXVERRANO_JOURNAL", journal_path_); }

    std::vector<ViewerRun> JournalRuns() const { return ViewerJournal(journal_path_).Read(); }

    test::TestEnvironment environment_;  // gives the variable back when the test ends
    test::ScratchFolder& folder_ = environment_.Folder();
    // The blank in the name means the viewer has to take the variable's value whole.
    const std::wstring journal_path_ = folder_.PathOf(L"viewer journal.txt");
};

TEST_F(ViewerProcess, OpensAQuotedPackagePathAndJournalsWhatItSaw) {
    const std::string manifest = "<verranoPackage writer=\"TXCamSim\"><document kind=\"1\"/></verranoPackage>";
    camsim::ZipWriter zip;
    zip.Add("manifest.xml", manifest);
    zip.Add("template/Standard.xsl", "<xsl/>");
    const std::wstring package = folder_.WriteFile(L"out dir\\part-Mill.txvrpkg", zip.Finish());
    // Kept in a variable because the journal has to repeat it character for character, quotes
    // included; RunViewer works on a copy.
    const std::wstring command_line = L"\"" + Viewer() + L"\" \"" + package + L"\"";

    const Finished run = RunViewer(command_line);
    ASSERT_TRUE(run.in_time);
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_EQ(run.stderr_text, "");
    const std::vector<ViewerRun> runs = JournalRuns();
    ASSERT_EQ(runs.size(), 1u);
    // The time of the run is not known beforehand, so only its shape is checked.
    EXPECT_THAT(ToUtf8(runs[0].time), MatchesRegex(R"(\d\d\d\d-\d\d-\d\d \d\d:\d\d:\d\d)"));
    EXPECT_EQ(runs[0].command_line, command_line);
    EXPECT_EQ(runs[0].package, package);
    EXPECT_THAT(runs[0].entries,
                ElementsAre(ViewerEntry{L"manifest.xml", manifest.size()}, ViewerEntry{L"template/Standard.xsl", 6}));
    EXPECT_THAT(runs[0].manifest, ElementsAre(ManifestElement{L"verranoPackage", {{L"writer", L"TXCamSim"}}},
                                              ManifestElement{L"verranoPackage/document", {{L"kind", L"1"}}}));
    EXPECT_EQ(runs[0].exit_code, 0);
    EXPECT_EQ(runs[0].message, L"opened: 2 entries, 2 manifest elements");
}

// What the CAM stand-in packs: the viewer journals each reference file with how it is to be used.
TEST_F(ViewerProcess, JournalsEachReferenceFileWithItsUse) {
    camsim::CamScenario scenario;
    scenario.machine.controller_path = folder_.WriteFile(L"Mill.ctl", "controller");
    camsim::CamPackageContent content;
    // The scenario names no template, so the package is asked to go without one.
    content.include_template = VARIANT_FALSE;
    const std::wstring notes = folder_.WriteFile(L"notes.txt", "notes");
    const std::wstring drawing = folder_.WriteFile(L"drawing.pdf", "drawing");
    // Both files exist and only the flag differs, so the use reported for each must come from the
    // package and not from what is on the disk.
    content.reference_files = {{L"ref1", VARIANT_FALSE, L"Notes", notes, L"-"},
                               {L"ref2", VARIANT_TRUE, L"Drawing", drawing, L"-"}};
    const std::wstring package = folder_.PathOf(L"part-Mill.txvrpkg");
    ASSERT_TRUE(camsim::CamPackageWriter(scenario).Write(package, content));

    const Finished run = RunViewer(L"\"" + Viewer() + L"\" \"" + package + L"\"");
    ASSERT_TRUE(run.in_time);
    EXPECT_EQ(run.exit_code, 0u);
    const std::vector<ViewerRun> runs = JournalRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_THAT(runs[0].references,
                ElementsAre(PackageReference{notes, L"reference only"}, PackageReference{drawing, L"embedded"}));
}

TEST_F(ViewerProcess, EachFailureHasItsExitCodeAndOneLineOnStderr) {
    camsim::ZipWriter no_manifest;
    no_manifest.Add("readme.txt", "hello");
    const std::wstring quoted_viewer = L"\"" + Viewer() + L"\"";
    struct Row {
        const char* what;
        // Starts with the blank that parts it from the viewer's path, or is empty. The last row
        // leaves its path unquoted although the file name holds a blank.
        std::wstring arguments;
        ViewerOutcome outcome;
        const char* message;
    } rows[] = {
        {"no argument", L"", ViewerOutcome::NoArgument, "no package path on the command line"},
        {"a missing file", L" \"" + folder_.PathOf(L"missing.txvrpkg") + L"\"", ViewerOutcome::CannotOpen,
         "cannot open "},
        {"an empty file", L" \"" + folder_.WriteFile(L"empty.txvrpkg") + L"\"", ViewerOutcome::Damaged,
         "not a Verrano package or damaged: the file is empty"},
        {"a ZIP without a manifest", L" " + folder_.WriteFile(L"no manifest.txvrpkg", no_manifest.Finish()),
         ViewerOutcome::BadManifest, "no readable Verrano manifest: the package has no manifest.xml"},
    };
    for (const Row& row : rows) {
        const Finished run = RunViewer(quoted_viewer + row.arguments);
        // Stops the test at once: a run that was cut off may have left no record, and the
        // comparison by index below would then pair records with the wrong rows.
        ASSERT_TRUE(run.in_time) << row.what;
        EXPECT_EQ(run.exit_code, static_cast<DWORD>(row.outcome)) << row.what;
        EXPECT_THAT(run.stderr_text, AllOf(StartsWith("TXVerrano: "), HasSubstr(row.message), EndsWith("\n")))
            << row.what;
        // Together with the newline required at the end, a count of one means a single line.
        EXPECT_EQ(std::count(run.stderr_text.begin(), run.stderr_text.end(), '\n'), 1) << row.what;
    }
    const std::vector<ViewerRun> runs = JournalRuns();
    // The rows ran in order against one journal, so record i belongs to row i. The sizes have to
    // match first, since i indexes both.
    ASSERT_EQ(runs.size(), std::size(rows));
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].exit_code, static_cast<int>(rows[i].outcome)) << rows[i].what;
        EXPECT_THAT(ToUtf8(runs[i].message), HasSubstr(rows[i].message)) << rows[i].what;
    }
    // Record 3 is the ZIP without a manifest, whose entries are journaled although the run failed.
    EXPECT_THAT(runs[3].entries, ElementsAre(ViewerEntry{L"readme.txt", 5}));

    // A package that opens but whose journal cannot be written still fails the run.
    test::TestEnvironment::SetVariable(L"TXVERRANO_JOURNAL", folder_.PathOf(L"gone\\journal.txt"));
    camsim::ZipWriter good;
    good.Add("manifest.xml", "<verranoPackage/>");
    const std::wstring package = folder_.WriteFile(L"good.txvrpkg", good.Finish());
    // This run inherits the new value of the variable, a path in a folder that does not exist.
    const Finished unjournaled = RunViewer(quoted_viewer + L" \"" + package + L"\"");
    ASSERT_TRUE(unjournaled.in_time);
    // The journal's failure takes the place of the 0 that the package by itself would have given.
    EXPECT_EQ(unjournaled.exit_code, static_cast<DWORD>(ViewerOutcome::JournalNotWritten));
    EXPECT_THAT(unjournaled.stderr_text, HasSubstr("TXVerrano: cannot write the journal "));
}

}  // namespace
}  // namespace vrp::viewersim
