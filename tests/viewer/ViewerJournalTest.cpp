// The journal's lines as other programs read them, and records that come back as they went in
// whatever their fields hold.
#include "ViewerTestSupport.h"

#include "sim/viewer/ViewerJournal.h"
#include "tests/support/ScratchFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vrp::viewersim {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Builds one full record as a sample, pins its text byte for byte through ViewerJournal::Format,
// then sends records through Append and Read and compares them with the originals. A complete
// record runs from its Run line to its Result line, with the facts that apply in between. Reading
// is lenient: a missing file, unknown lines and a record without its end still give a usable list.
ViewerRun OpenedRun() {
    ViewerRun run;
    run.time = L"2025-03-04 05:06:07";
    run.command_line = LR"("C:\Verrano\TXVerrano.exe" "C:\out\part-Mill.txvrpkg")";
    run.has_package = true;
    run.package = LR"(C:\out\part-Mill.txvrpkg)";
    run.entries = {{L"manifest.xml", 412}, {L"controller/VF2.ctl", 16}};
    run.manifest = {{L"verranoPackage", {{L"writer", L"TXCamSim"}}},
                    {L"verranoPackage/machine", {{L"type", L"1"}, {L"name", L"VF2"}}}};
    run.references = {{LR"(C:\Jobs\notes.txt)", L"reference only"}, {LR"(C:\Jobs\fixture.pdf)", L"embedded"}};
    run.exit_code = 0;
    run.message = L"opened: 2 entries, 2 manifest elements";
    return run;
}

TEST(ViewerJournal, WritesOneLinePerFactTabSeparatedWithCrLf) {
    EXPECT_EQ(ViewerJournal::Format(OpenedRun()),
              "Run\t2025-03-04 05:06:07\r\n"
              "CommandLine\t\"C:\\Verrano\\TXVerrano.exe\" \"C:\\out\\part-Mill.txvrpkg\"\r\n"
              "Package\tC:\\out\\part-Mill.txvrpkg\r\n"
              "Entry\tmanifest.xml\t412\r\n"
              "Entry\tcontroller/VF2.ctl\t16\r\n"
              "Manifest\tverranoPackage\twriter=TXCamSim\r\n"
              "Manifest\tverranoPackage/machine\ttype=1\tname=VF2\r\n"
              "Reference\tC:\\Jobs\\notes.txt\treference only\r\n"
              "Reference\tC:\\Jobs\\fixture.pdf\tembedded\r\n"
              "Result\t0\topened: 2 entries, 2 manifest elements\r\n");
    // has_package stays false here, so the Package line is left out and not written empty. Lists
    // without items add no lines either.
    ViewerRun no_argument;
    no_argument.time = L"2025-03-04 05:06:08";
    no_argument.command_line = L"TXVerrano.exe";
    no_argument.exit_code = 1;
    no_argument.message = L"no package path on the command line";
    EXPECT_EQ(ViewerJournal::Format(no_argument),
              "Run\t2025-03-04 05:06:08\r\n"
              "CommandLine\tTXVerrano.exe\r\n"
              "Result\t1\tno package path on the command line\r\n");
}

TEST(ViewerJournal, RecordsComeBackFromTheFileAsTheyWentIn) {
    test::ScratchFolder folder(L"vrp-viewer");
    const ViewerJournal journal(folder.PathOf(L"TXVerrano.journal.txt"));
    // The file does not exist yet, which reads as no runs and not as a failure.
    EXPECT_THAT(journal.Read(), ElementsAre());

    // The fields hold what could upset the line format: tabs, line breaks, percent signs, an
    // equals sign inside a value, blanks at the ends and empty texts. The literal %41 has to come
    // back as three characters and not as the letter A, and 4294967295 is the largest 32-bit size.
    ViewerRun awkward = OpenedRun();
    awkward.command_line = L"TXVerrano.exe C:\\100% done\\a\tb.txvrpkg";
    awkward.package = L"C:\\100% done\\a\tb.txvrpkg";
    awkward.entries = {{L"line\r\nbreak.txt", 0}, {L"m\u00FCller %41 .txt ", 4294967295u}};
    awkward.manifest = {{L"verranoPackage", {{L"text", L"a=b\tc "}, {L"empty", L""}}}, {L"verranoPackage/x", {}}};
    awkward.references = {{L"C:\\50%\ta.txt", L"embedded"}, {L"", L"unknown"}};
    awkward.message = L"  spaced  ";
    std::wstring error;
    ASSERT_TRUE(journal.Append(awkward, error)) << ToUtf8(error);
    // The second Append must add to the file and not replace it; Read then gives the runs oldest
    // first.
    ASSERT_TRUE(journal.Append(OpenedRun(), error)) << ToUtf8(error);
    EXPECT_THAT(journal.Read(), ElementsAre(awkward, OpenedRun()));

    // A record cut short, and lines that belong to no record or are of an unknown kind.
    const std::wstring hand_written =
        folder.WriteFile(L"hand.txt", "stray line\r\nRun\tT\r\nFuture\tx\r\nEntry\ta.txt\tbig\r\nPackage\t50%\r\n");
    // The stray line comes before any Run and the Future line is of an unknown kind, so both are
    // dropped without ending the record. A size that is no number reads as 0, and a percent sign
    // with nothing after it stands for itself.
    const std::vector<ViewerRun> runs = ViewerJournal(hand_written).Read();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].time, L"T");
    EXPECT_THAT(runs[0].entries, ElementsAre(ViewerEntry{L"a.txt", 0}));
    EXPECT_EQ(runs[0].package, L"50%");
    // There is no Result line, and -1 keeps such a run apart from 0, the code of an opened
    // package.
    EXPECT_EQ(runs[0].exit_code, -1);
}

TEST(ViewerJournal, AJournalThatCannotBeWrittenSaysWhy) {
    test::ScratchFolder folder(L"vrp-viewer");
    // PathOf does not create the folder, so the journal file cannot be created in it.
    const std::wstring path = folder.PathOf(L"no such folder\\journal.txt");
    std::wstring error;
    EXPECT_FALSE(ViewerJournal(path).Append(OpenedRun(), error));
    EXPECT_THAT(ToUtf8(error), HasSubstr("cannot write the journal " + ToUtf8(path) + ": "));
}

}  // namespace
}  // namespace vrp::viewersim
