// The scenario text the local server reads: every key lands in its field, blanks inside quotes
// survive, lines attach to the machine or entry above them, and bad lines are named.
#include "sim/cam/CamClassIds.h"
#include "sim/cam/CamScenario.h"
#include "tests/support/ScratchFolder.h"

#include "CamApi.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vrp::camtest {
namespace {

using camsim::CamFailureKind;
using camsim::CamScenario;

// Feeds scenario text to ParseCamScenario, and files to LoadCamScenarioFile, then compares the
// fields of the resulting CamScenario. Both return false on failure and put a message into the
// error string. One long text covers the keys and their order, and shorter ones cover defaults,
// rejected lines and file encoding. Flags turns a machine's groups into nested vectors so that a
// single comparison covers them all.
std::vector<std::vector<VARIANT_BOOL>> Flags(const camsim::CamMachineData& machine) {
    std::vector<std::vector<VARIANT_BOOL>> groups;
    for (const auto& group : machine.groups) groups.push_back(group.item_flags);
    return groups;
}

// The order of lines matters in this text: controller, name and group belong to the single machine
// until the first "entry" line, and from then on to the latest entry.
TEST(CamScenarioText, EveryKeyLandsInItsField) {
    // Line ends are mixed on purpose, "\r\n" on the first two lines and "\n" after them, and both
    // must be accepted. Keys that may repeat, such as class, progid, group and fail, add to a
    // list.
    const std::wstring text =
        L"# a comment\r\n"
        L"class = QrcamApplication\r\n"
        L"class = {01234567-89AB-CDEF-0123-456789ABCDEF}\n"
        L"progid QRCAM.TXApp = {01234567-89AB-CDEF-0123-456789ABCDEF}\n"
        L"progid TORNIX.TXApp = TornixApplication\n"
        L"version = \" 2025\"\n"
        L"ITXApp4 = no\n"
        L"GetStyleSheetNameAndPath = no\n"
        L"IsPostingAllowed = no\n"
        L"PublishVerranoFileRef = no\n"
        L"template name = Mill (xslt)\n"
        L"template path = C:\\T\\Mill\\Mill.xslt\n"
        L"template extra =\n"
        L"document = 2\n"
        L"posting allowed = 1\n"
        L"machine = 4\n"
        L"controller = C:\\C\\MT.ctl\n"
        L"name = MT 1\n"
        L"group = -1 0 1\n"
        L"group =\n"
        L"entry\n"
        L"controller = A.ctl\n"
        L"name = Cell A\n"
        L"groups = none\n"
        L"entry = second\n"
        L"group = 0\n"
        L"publish error = 12\n"
        L"publish succeeded = 0\n"
        L"publish hresult = 0x80004005\n"
        L"publish unwritable = yes\n"
        L"fail CamListGetItem#2 = noobject\n"
        L"fail CamGetVersionText = 0x8001010A\n"
        L"fail IsPostingAllowed = fault\n"
        L"fail PublishVerranoFileRef#1 = hang\n"
        L"hang time = 1500\n"
        L"idle time = 2500\n"
        L"refuse = ITXMillTurnMachine ITXDocMachine\n"
        L"journal = C:\\j.txt\n";
    CamScenario s;
    std::wstring error;
    ASSERT_TRUE(camsim::ParseCamScenario(text, s, error)) << std::string(error.begin(), error.end());

    CLSID custom{};
    ASSERT_TRUE(camsim::ParseCamClass(L"{01234567-89AB-CDEF-0123-456789ABCDEF}", custom));
    // One class is given by name and one as a GUID in braces. Both forms end up as a CLSID, in the
    // order of their lines.
    EXPECT_EQ(s.classes, (std::vector<CLSID>{CLSID_QrcamApplication, custom}));
    ASSERT_EQ(s.prog_ids.size(), 2u);
    EXPECT_EQ(s.prog_ids[0].prog_id, L"QRCAM.TXApp");
    EXPECT_EQ(s.prog_ids[0].clsid, custom);
    EXPECT_EQ(s.prog_ids[1].prog_id, L"TORNIX.TXApp");
    EXPECT_EQ(s.prog_ids[1].clsid, CLSID_TornixApplication);
    // The quotes are dropped but the blank inside them stays.
    EXPECT_EQ(s.version_text, L" 2025");
    EXPECT_FALSE(s.has_app4);
    EXPECT_FALSE(s.has_style_sheet_method);
    EXPECT_FALSE(s.has_is_posting_allowed);
    EXPECT_FALSE(s.has_publish_ref);
    EXPECT_EQ(s.template_name, L"Mill (xslt)");
    EXPECT_EQ(s.template_path, L"C:\\T\\Mill\\Mill.xslt");
    // A key with "=" and nothing after it is valid and gives an empty text. A line such as
    // "version" without "=" is an error, as the bad lines further down show.
    EXPECT_EQ(s.template_extra, L"");
    EXPECT_TRUE(s.has_active_document);
    EXPECT_EQ(s.document_kind, 2);
    EXPECT_EQ(s.posting_allowed, 1);
    EXPECT_EQ(s.machine.type, 4);
    EXPECT_EQ(s.machine.controller_path, L"C:\\C\\MT.ctl");
    EXPECT_EQ(s.machine.name, L"MT 1");
    EXPECT_TRUE(s.machine.has_group_list);
    // Flags are kept as written, so 1 stays 1 and is not turned into -1. The bare "group =" adds a
    // group without items, which differs from having no group.
    EXPECT_EQ(Flags(s.machine), (std::vector<std::vector<VARIANT_BOOL>>{{-1, 0, 1}, {}}));
    ASSERT_EQ(s.machine_list.size(), 2u);
    EXPECT_EQ(s.machine_list[0].controller_path, L"A.ctl");
    EXPECT_EQ(s.machine_list[0].name, L"Cell A");
    // "groups = none" says that the machine has no group list at all. The first machine, which has
    // group lines, keeps has_group_list true.
    EXPECT_FALSE(s.machine_list[0].has_group_list);
    EXPECT_EQ(Flags(s.machine_list[1]), (std::vector<std::vector<VARIANT_BOOL>>{{0}}));
    EXPECT_EQ(s.publish.error_code, 12);
    EXPECT_EQ(s.publish.succeeded, 0);
    // The value 0x80004005 in the text is E_FAIL, read as hexadecimal.
    EXPECT_EQ(s.publish.hr, E_FAIL);
    EXPECT_TRUE(s.publish.unwritable);
    ASSERT_EQ(s.failures.size(), 4u);
    EXPECT_EQ(s.failures[0].op, L"CamListGetItem");
    // The number after "#" picks the occurrence. A line without one is stored as 0, as for
    // CamGetVersionText below, and since "#0" is rejected in the text, 0 can only mean that no
    // number was given.
    EXPECT_EQ(s.failures[0].occurrence, 2);
    EXPECT_EQ(s.failures[0].kind, CamFailureKind::NoObject);
    EXPECT_EQ(s.failures[1].op, L"CamGetVersionText");
    EXPECT_EQ(s.failures[1].occurrence, 0);
    EXPECT_EQ(s.failures[1].kind, CamFailureKind::Hresult);
    EXPECT_EQ(s.failures[1].hr, RPC_E_SERVERCALL_RETRYLATER);
    EXPECT_EQ(s.failures[2].kind, CamFailureKind::Fault);
    EXPECT_EQ(s.failures[3].op, L"PublishVerranoFileRef");
    EXPECT_EQ(s.failures[3].kind, CamFailureKind::Hang);
    EXPECT_EQ(s.hang_milliseconds, 1500u);
    EXPECT_EQ(s.idle_milliseconds, 2500u);
    EXPECT_EQ(s.refused_interfaces, (std::vector<std::wstring>{L"ITXMillTurnMachine", L"ITXDocMachine"}));
    EXPECT_EQ(s.journal_file, L"C:\\j.txt");
}

// The text sets two keys, and the other fields checked here must keep the struct's defaults.
// IsPostingAllowed is therefore present unless a scenario says no. A pair of quotes with nothing
// between them is a valid, empty version.
TEST(CamScenarioText, AnEmptyTextIsTheStructsDefaultsAndNoneMeansNoDocument) {
    CamScenario s;
    std::wstring error;
    ASSERT_TRUE(camsim::ParseCamScenario(L"document = none\nversion = \"\"\n", s, error));
    EXPECT_TRUE(s.classes.empty());
    EXPECT_TRUE(s.prog_ids.empty());
    EXPECT_FALSE(s.has_active_document);
    EXPECT_EQ(s.version_text, L"");
    EXPECT_TRUE(s.has_is_posting_allowed);
    EXPECT_TRUE(s.machine.groups.empty());
}

TEST(CamScenarioText, ABadLineIsNamedAndLeavesTheOutputAlone) {
    struct Row {
        const wchar_t* text;
        const wchar_t* message;
    } rows[] = {
        {L"colour = red\n", L"line 1: unknown key"},
        {L"# fine\nclass = NoSuchApplication\n", L"line 2: unknown class"},
        {L"progid QRCAM.TXApp = {not-a-guid}\n", L"line 1: expected progid"},
        {L"machine = mill\n", L"line 1: expected a machine type"},
        {L"group = -1 yes\n", L"line 1: expected posting flags"},
        {L"IsPostingAllowed = maybe\n", L"line 1: expected yes or no"},
        {L"fail CamListGetItem#0 = noobject\n", L"line 1: expected <op>#<n>"},
        {L"fail CamListGetItem = sometimes\n", L"line 1: expected an HRESULT"},
        {L"version\n", L"line 1: expected \"key = value\""},
        {L"groups = some\n", L"line 1: expected groups = none"},
        {L"hang time = soon\n", L"line 1: expected milliseconds"},
        {L"idle time = -1\n", L"line 1: expected milliseconds"},
    };
    for (const Row& row : rows) {
        CamScenario s;
        // A value the parser did not set: if it wrote into the output before finding the bad line,
        // this could be lost.
        s.version_text = L"untouched";
        std::wstring error;
        EXPECT_FALSE(camsim::ParseCamScenario(row.text, s, error));
        // Only the start of the message is fixed, so its wording may go on after the expected
        // text.
        EXPECT_THAT(error, testing::StartsWith(row.message)) << "for the text " << testing::PrintToString(row.text);
        EXPECT_EQ(s.version_text, L"untouched");
    }
}

TEST(CamScenarioText, AFileIsReadAsUtf8WithOrWithoutByteOrderMark) {
    test::ScratchFolder folder(L"vrp-camscn");
    // If the mark were kept as part of the text, the first key would no longer read "machine" and
    // parsing would fail.
    for (const char* bom : {"", "\xEF\xBB\xBF"}) {
        // The bytes C3 A4 are the UTF-8 form of U+00E4. Read in a single-byte code page they would
        // become two characters and the name below would not match.
        const std::wstring path =
            folder.WriteFile(L"scenario.txt", std::string(bom) + "machine = 1\nname = Fr\xC3\xA4se 1\n");
        CamScenario s;
        std::wstring error;
        ASSERT_TRUE(camsim::LoadCamScenarioFile(path, s, error));
        EXPECT_EQ(s.machine.name, L"Fr\u00e4se 1");
    }
    CamScenario s;
    std::wstring error;
    EXPECT_FALSE(camsim::LoadCamScenarioFile(folder.PathOf(L"missing.txt"), s, error));
    // The message has to name the file that could not be read.
    EXPECT_THAT(error, testing::HasSubstr(L"missing.txt"));
}

}  // namespace
}  // namespace vrp::camtest
