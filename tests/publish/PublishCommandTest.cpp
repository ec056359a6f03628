// The Publish command against the host and CAM stand-ins: every answer of its result table with
// what the user saw, the log of a run that reaches the page, and runs in a row.
#include "tests/publish/PublishFixture.h"
#include "bridge/CamCallScope.h"
#include "com/Strings.h"
#include "tests/messages/DefaultButton.h"
#include "tests/support/JournalMatchers.h"
#include "tests/support/UiRobot.h"
#include "ResourceIds.h"

#include <gmock/gmock.h>

namespace vrp::test {
namespace {

using ::testing::ElementsAreArray;
using Lines = std::vector<std::string>;

// Adds nothing to the fixture; the derived class gives these tests a suite name of their own.
class PublishCommand : public PublishFixture {};

// What a box of the command reads in English: the texts that speak of the CAM editions name them.
std::wstring BoxText(UINT id) {
    if (id == IDS_ERR_NO_CAM) return L"No CAM application could be started: neither QUARROW CAM nor Tornix is available.";
    if (id == IDS_ASK_USE_STANDALONE_CAM)
        return L"QUARROW CAM is not available, but the standalone CAM application Tornix is installed.\n\n"
               L"Do you want to publish with Tornix?";
    return Text(id);
}

TEST_F(PublishCommand, AnswersAsItsResultTableSays) {
    struct Case {
        const char* name;
        void (*arrange)(sim::HostModel&, camsim::CamScenario&);
        std::vector<int> answers;  // buttons pressed on the boxes, in order
        std::vector<UINT> boxes;   // the texts of the boxes shown, in order
        HRESULT result;
        bool shown;
        int version = 2026;  // handed to the page owner
        int branded = 1;
    } cases[] = {
        {"no CAM application", [](sim::HostModel&, camsim::CamScenario& s) { s.classes.clear(), s.prog_ids.clear(); },
         {IDOK}, {IDS_ERR_NO_CAM}, E_FAIL, false},
        {"the host cannot deliver the active document",
         [](sim::HostModel& h, camsim::CamScenario&) { h.FailCall(L"HostGetActiveDocumentDispatch", E_ACCESSDENIED); },
         {}, {}, E_ACCESSDENIED, false},
        {"the active document does not answer the model-document interface",
         [](sim::HostModel& h, camsim::CamScenario&) { h.RefuseInterface(L"doc:Bracket", IID_IHostModelDoc); },
         {}, {}, E_NOINTERFACE, false},
        {"the document's state is set and the user answers No",
         [](sim::HostModel& h, camsim::CamScenario&) { h.Document(L"Bracket")->SetQueriedState(true); }, {IDNO},
         {IDS_ASK_DOCUMENT_STATE}, S_OK, false},
        {"the document's state is set and the user answers Yes",
         [](sim::HostModel& h, camsim::CamScenario&) { h.Document(L"Bracket")->SetQueriedState(true); }, {IDYES},
         {IDS_ASK_DOCUMENT_STATE}, 1, true},
        {"a state query that fails counts as set",
         [](sim::HostModel& h, camsim::CamScenario&) { h.FailCall(L"HostQueryActiveDocumentState", E_FAIL); }, {IDYES},
         {IDS_ASK_DOCUMENT_STATE}, 1, true},
        {"nothing to publish", [](sim::HostModel&, camsim::CamScenario& s) { s.posting_allowed = VARIANT_FALSE; },
         {IDOK}, {IDS_ERR_NOTHING_TO_POST}, E_FAIL, false},
        {"no document open: the CAM has none either",
         [](sim::HostModel& h, camsim::CamScenario& s) {
             h.SetActiveDocument(nullptr);
             s.has_active_document = false;
         },
         {IDOK}, {IDS_ERR_NO_CAM_DOCUMENT}, E_FAIL, false},
        {"the CAM version cannot be read",
         [](sim::HostModel&, camsim::CamScenario& s) {
             s.failures.push_back({L"CamGetVersionText", 0, camsim::CamFailureKind::Hresult, E_FAIL});
         },
         {}, {}, 1, true, -1},
        // In this process a hung call fails as one the user cancelled (the filter's Cancel).
        {"the CAM stops answering when asked for its document",
         [](sim::HostModel&, camsim::CamScenario& s) {
             s.failures.push_back({L"CamGetActiveDocument", 0, camsim::CamFailureKind::Hang});
         },
         {IDOK}, {IDS_ERR_CAM_NOT_RESPONDING}, E_FAIL, false},
        {"the CAM stops answering when asked for its version",
         [](sim::HostModel&, camsim::CamScenario& s) {
             s.failures.push_back({L"CamGetVersionText", 0, camsim::CamFailureKind::Hang});
         },
         {IDOK}, {IDS_ERR_CAM_NOT_RESPONDING}, E_FAIL, false},
        {"only the standalone CAM, taken", [](sim::HostModel&, camsim::CamScenario& s) {
             s.classes = {CLSID_TornixApplication};
             s.prog_ids = {{L"TORNIX.TXApp", CLSID_TornixApplication}};
         },
         {IDYES}, {IDS_ASK_USE_STANDALONE_CAM}, 1, true, 2026, 0},
        {"all checks pass", [](sim::HostModel&, camsim::CamScenario&) {}, {}, {}, 1, true},
    };
    Open(sim::DocumentSetup::Saved(1, L"D:\\Jobs\\Bracket.SLDPRT"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host_.ClearFailures();
        host_.SetActiveDocument(host_.Document(L"Bracket"));
        host_.Document(L"Bracket")->SetQueriedState(false);
        camsim::CamScenario scenario = camsim::DefaultCamScenario();
        c.arrange(host_, scenario);
        StartCam(scenario);
        Connect();
        {
            UiRobot robot;
            for (int answer : c.answers) robot.Answer(answer);
            const int scope_depth = ResourceLibraryScopeDepth();
            EXPECT_EQ(Publish(), c.result);
            EXPECT_EQ(ResourceLibraryScopeDepth(), scope_depth) << "the scope is left on every path";
            ASSERT_EQ(robot.Boxes().size(), c.boxes.size());
            for (size_t i = 0; i < c.boxes.size(); ++i) EXPECT_EQ(robot.Boxes()[i].text, BoxText(c.boxes[i]));
        }
        EXPECT_EQ(Page()->ShowCount(), c.shown ? 1 : 0);
        if (c.shown) {
            EXPECT_EQ(Owner()->Session().CamVersion(), c.version);
            EXPECT_EQ(Owner()->Session().HostBranded(), c.branded);
        }
        host_.ClearFailures();
        Disconnect();
        EXPECT_EQ(cam_->LiveObjectCount(), 0u);
    }
}

// Enter on the question about a document with unsaved changes goes on to the page, as Yes does:
// nothing is written before the page's own Publish button, so going on destroys nothing.
TEST_F(PublishCommand, EnterOnTheUnsavedDocumentQuestionGoesOnToThePage) {
    Open(sim::DocumentSetup::Saved(1, L"D:\\Jobs\\Bracket.SLDPRT"));
    host_.Document(L"Bracket")->SetQueriedState(true);
    StartCam();
    Connect();
    int enter = 0;
    {
        UiRobot robot;
        robot.AnswerDialog({UiRobot::Inspect([&](HWND box) { enter = EnterButtonOf(box); }), {UiRobot::Press, IDYES}});
        EXPECT_EQ(Publish(), 1);
        ASSERT_EQ(robot.Boxes().size(), 1u);
        EXPECT_EQ(robot.Boxes()[0].text, Text(IDS_ASK_DOCUMENT_STATE));
    }
    EXPECT_EQ(enter, IDYES);
    EXPECT_EQ(Page()->ShowCount(), 1);
}

// The Wait / Cancel question runs the host's messages, so the user can run the Publish command
// from it: that command neither connects a second CAM application nor touches the page while
// the command waits, and the command goes on as the user answers.
TEST_F(PublishCommand, ACommandRunFromTheWaitOrCancelQuestionDoesNotReachIntoTheAttempt) {
    Open(sim::DocumentSetup::Saved(1, L"D:\\Jobs\\Bracket.SLDPRT"));
    StartCam(camsim::DefaultCamScenario());
    Connect();
    const DWORD patience = CamCallScope::SetPatienceForTesting(200);
    auto released = std::make_shared<UniqueHandle>(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HRESULT from_the_question = E_FAIL;
    cam_->ClearJournal();
    log_.Take();
    {
        CamCommandScope command;
        CamCallScope calls([&] {
            from_the_question = Publish();
            return false;
        });
        EXPECT_FALSE(calls.Run([released] { ::WaitForSingleObject(released->get(), INFINITE); }));
    }
    ::SetEvent(released->get());
    CamCallScope::SetPatienceForTesting(patience);
    EXPECT_EQ(from_the_question, S_FALSE);
    EXPECT_TRUE(cam_->Journal().empty()) << "no CAM application was created or asked";
    EXPECT_EQ(Page()->ShowCount(), 0);
    EXPECT_THAT(log_.Take(), ::testing::Not(::testing::Contains(::testing::StartsWith("Publishing for:"))));
}

// Two ways to have no page: the page owner destroyed after connecting, and a host that made no
// page while connecting. Both answer 1, the same result as a run that shows the page, so the
// result alone does not tell them apart.
TEST_F(PublishCommand, WithoutAPageOwnerOrAPageItEndsWithOneAndShowsNothing) {
    Open(sim::DocumentSetup::Saved(1, L"D:\\Jobs\\Bracket.SLDPRT"));
    StartCam();
    Connect();
    addin_->DestroyPublishPage();
    EXPECT_EQ(Publish(), 1);
    EXPECT_EQ(cam_->LiveObjectCount(), 0u) << "nobody keeps the CAM application";
    Disconnect();

    // The host made no page: the page owner lives on without one.
    host_.AnswerNothing(L"HostCreatePropertyManagerPage");
    // The page is created during the connection, so the host's empty answer had to be set up
    // first. The CAM registered above is still in place for this second half.
    Connect();
    EXPECT_EQ(Page(), nullptr);
    EXPECT_EQ(Publish(), 1);
    // In contrast to the first half there is an owner here, and its session keeps the CAM
    // application although there is no page to show.
    EXPECT_TRUE(Owner()->Session().CamApplication());
}

TEST_F(PublishCommand, ARunThatReachesThePageLogsInOrder) {
    Open(sim::DocumentSetup::Saved(1, L"D:\\Jobs\\Bracket.SLDPRT"));
    StartCam();
    Connect();
    // Empties the log, so that lines written while connecting do not stand in front of the
    // expected ones.
    log_.Take();
    ASSERT_EQ(Publish(), 1);
    // The whole log of the run, compared line by line: an added, missing, reworded or moved line
    // fails. The strings are spelled exactly as the log writes them.
    const Lines expected{
        "Publishing for:D:\\Jobs\\Bracket.SLDPRT",
        "Creating QRCAM.TXApp", "SuccessFully created instance  of QRCAM.TXApp",
        "Getting TXDoc", "IsPostingAllowed API available", "IsPostingAllowed API SUCCEEDED",
        "Getting TX version",
        "Showing Publish UI",
        "Showing Publish dialog",
        "Showing output text", "Getting TXDoc",
        "Showing controller name", "Getting TXDoc",
        "Showing template name", "Got GetStyleSheetNameAndPath API", "Successfully called GetStyleSheetNameAndPath API",
    };
    EXPECT_THAT(log_.Take(), ElementsAreArray(expected));
}

// The user cannot change the CAM document while the command runs: the document is fetched once
// and its machine read once for the whole page, each step still logging its ask for it, and both
// are let go of when the command returns. A read that failed is made again by the next step.
TEST_F(PublishCommand, ReadsTheCamDocumentAndItsMachineOnceAndLetsGoOfThemWhenItReturns) {
    using Counts = std::map<std::wstring, size_t>;
    // Each row lists the calls it cares about; other operations in the journal are ignored, and a
    // count of 0 states that a call must not happen. In the last row the first machine read fails,
    // so the name is never asked for and the path has no suffix, while the second read supplies
    // the controller.
    const struct {
        const char* name;
        void (*arrange)(camsim::CamScenario&);
        Counts calls;
        std::wstring output;
        std::wstring controller;
    } rows[] = {
        {"a mill document", [](camsim::CamScenario&) {},
         {{L"CamGetActiveDocument", 1}, {L"CamGetDocumentKind", 1}, {L"CamGetDocumentMachine", 1},
          {L"CamGetMachineType", 1}, {L"CamGetMachineName", 1}, {L"CamGetControllerPath", 1}},
         L"D:\\Jobs\\Bracket-Mill 1.txvrpkg", L"( Fanuc 0i.ctl )"},
        {"a machine-list document",
         [](camsim::CamScenario& s) {
             s.document_kind = 2;
             // Both items start as copies of the default machine, and only the first is then
             // changed. Cell 4 and Haas.ctl in the expected texts, with a single CamListGetItem,
             // show that the first item is the one used.
             s.machine_list.assign(2, s.machine);
             s.machine_list[0].controller_path = L"C:\\Controllers\\Haas.ctl";
             s.machine_list[0].name = L"Cell 4";
         },
         {{L"CamGetActiveDocument", 1}, {L"CamGetDocumentKind", 1}, {L"CamGetDocumentMachineList", 1},
          {L"CamListGetItem", 1}, {L"CamGetMachineName", 1}, {L"CamGetControllerPath", 1}},
         L"D:\\Jobs\\Bracket-Cell 4.txvrpkg", L"( Haas.ctl )"},
        {"the template from the registry reads the machine the page has read",
         [](camsim::CamScenario& s) { s.has_style_sheet_method = false; },
         {{L"CamGetActiveDocument", 1}, {L"CamGetDocumentKind", 1}, {L"CamGetDocumentMachine", 1},
          {L"CamGetMachineType", 1}},
         L"D:\\Jobs\\Bracket-Mill 1.txvrpkg", L"( Fanuc 0i.ctl )"},
        {"a machine that could not be read for the name is read again for the controller",
         [](camsim::CamScenario& s) { s.failures.push_back({L"CamGetDocumentMachine", 1}); },
         {{L"CamGetActiveDocument", 1}, {L"CamGetDocumentKind", 1}, {L"CamGetDocumentMachine", 2},
          {L"CamGetMachineType", 1}, {L"CamGetMachineName", 0}, {L"CamGetControllerPath", 1}},
         L"D:\\Jobs\\Bracket.txvrpkg", L"( Fanuc 0i.ctl )"},
    };
    Open(sim::DocumentSetup::Saved(1, L"D:\\Jobs\\Bracket.SLDPRT"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        camsim::CamScenario scenario = camsim::DefaultCamScenario();
        row.arrange(scenario);
        StartCam(scenario);
        Connect();
        ASSERT_EQ(Publish(), 1);
        Counts calls;
        for (const JournalEntry& call : cam_->Journal())
            if (row.calls.contains(call.op)) ++calls[call.op];
        // Indexing the map gives 0 for an operation the journal never held, which is what lets a
        // row expect 0 calls.
        for (const auto& [op, count] : row.calls) EXPECT_EQ(calls[op], count) << ToUtf8(op);
        EXPECT_EQ(OutputText(), row.output);
        EXPECT_EQ(LabelText(Role::ControllerLabel), row.controller);
        EXPECT_EQ(cam_->LiveObjectCount(), 1u) << "only the page's CAM application is left";
        Disconnect();
        EXPECT_EQ(cam_->LiveObjectCount(), 0u);
    }
}

TEST_F(PublishCommand, RunsInARowEachShowTheRefilledPage) {
    Open(sim::DocumentSetup::Saved(1, L"D:\\Jobs\\Bracket.SLDPRT"));
    StartCam();
    Connect();
    ASSERT_EQ(Publish(), 1);
    // Kept as a bare address for the comparison after the next run; no reference is taken and
    // nothing is called through it.
    ITXApp* first = Owner()->Session().CamApplication();
    ASSERT_TRUE(first);
    // Items the host kept in the list box from the last showing go with the refill.
    ComPtr<IHostPageListbox> list =
        TryQuery<IHostPageListbox>(static_cast<IHostPageListbox*>(Control(Role::ReferenceList)));
    for (const wchar_t* item : {L"C:\\a.pdf", L"C:\\b.pdf"}) {
        UniqueVariant text;
        // The type is set along with the string so that the variant owns it and frees it when the
        // turn ends.
        V_VT(text.get()) = VT_BSTR;
        V_BSTR(text.get()) = ::SysAllocString(item);
        VARIANT_BOOL added = VARIANT_FALSE;
        list->HostListboxAddItems(*text.get(), &added);
    }
    // Makes sure the list really has entries; otherwise finding it empty after the next run would
    // prove nothing.
    ASSERT_EQ(Control(Role::ReferenceList)->Items().size(), 2u);

    ASSERT_EQ(Publish(), 1);
    EXPECT_EQ(Page()->ShowCount(), 2);
    EXPECT_TRUE(Control(Role::ReferenceList)->Items().empty());
    EXPECT_NE(Owner()->Session().CamApplication(), first) << "the new run's CAM application replaces the old one";
    // The third run starts from a list that is already empty, so the refill is seen to work
    // without entries to remove too.
    ASSERT_EQ(Publish(), 1);
    EXPECT_EQ(Page()->ShowCount(), 3);
    EXPECT_TRUE(Control(Role::ReferenceList)->Items().empty());
}

}  // namespace
}  // namespace vrp::test
