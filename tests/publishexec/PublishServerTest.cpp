// The Publish button against TXCamSim.exe started by COM as a real local server: the reference
// files cross the process boundary as one array, the server ends once the add-in let go of it,
// a server that dies during the publish is told as a CAM that stopped responding, with a closed
// page, not a hang, and one that stops answering in the call lets the user give up on it.
#include "publish/PublishExecution.h"
#include "bridge/CamCallScope.h"
#include "publish/CamCallsWithUser.h"
#include "publish/CamOutcomeBoxes.h"
#include "publish/PublishPageView.h"
#include "com/MessageFilter.h"
#include "tests/cam/PublishCallJournal.h"
#include "tests/support/RefCount.h"
#include "sim/cam/CamJournal.h"
#include "sim/cam/CamSimServerRegistration.h"
#include "support/ResourceLibraryScope.h"
#include "tests/cam/CamServerFixture.h"
#include "tests/cam/CamSimOnCamThread.h"
#include "tests/cam/CamTestSupport.h"
#include "tests/publishexec/HostPageControls.h"
#include "tests/support/JournalMatchers.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RegistrySandbox.h"
#include "tests/support/ScratchAddinFolder.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UiRobot.h"
#include "ResourceIds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace vrp {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

std::string Ascii(const std::wstring& text) { return std::string(text.begin(), text.end()); }

class PublishServer : public camtest::CamServerTest {
protected:
    // TXCamSim.exe behind QRCAM.TXApp, under a class id of this run's own (Wine's rpcss may still
    // hold class objects of an earlier server under a fixed one).
    ComPtr<ITXApp> Connect(const std::string& scenario_text) {
        // The server packs only a controller and template it can read.
        const std::wstring controller = env_.Folder().WriteFile(L"Mill.ctl", "controller");
        const std::wstring templ = env_.Folder().WriteFile(L"Standard.xsl", "<xsl/>");
        Register(env_.Folder(), "machine = 1\nname = Mill 1\ncontroller = " + Ascii(controller) +
                                    "\ntemplate path = " + Ascii(templ) + "\ngroup = -1\njournal = " +
                                    Ascii(journal_) + "\n" + scenario_text);
        if (HasFatalFailure()) return {};
        const std::set<DWORD> before = camtest::CamSimServersStartedHere();
        ComPtr<ITXApp> cam = ConnectToCamApplication()->application;
        server_ = camtest::NewCamSimServer(before);
        EXPECT_TRUE(server_) << "expected one new TXCamSim.exe started by this process";
        return cam;
    }

    void Press(ITXApp* cam, test::HostPageControls& host, const ReferenceFileList& files) {
        host.SetOutputText(package_);
        PublishRequest attempt;
        attempt.page = host.page;
        attempt.output_path = TextboxText(host.output_box.get());  // as the page reads it at the press
        attempt.reference_files = files;
        attempt.cam = ComPtr<ITXApp>(cam);
        attempt.cam_release.year = 2026;
        log_.Take();
        RunPublishRequest(attempt);
    }

    // A server lost while the reference file's entry is made or filled: after the answers to
    // the boxes before it, the user reads that the CAM application stopped responding, the page
    // closes, nothing is published and nothing of the server is left running.
    // patience: the add-in's, or a short one for a server that hangs (set once connected: the
    // creation is waited for with it too).
    void ExpectStoppedRespondingAtTheReferenceEntry(const std::string& scenario_text, std::vector<int> answers,
                                                    DWORD patience = CamCallScope::kPatienceMilliseconds) {
        const std::wstring notes = env_.Folder().WriteFile(L"Notes.txt", "setup notes");
        ComPtr<ITXApp> cam = Connect(scenario_text);
        ASSERT_TRUE(cam);
        const camtest::ShortPatience waiting(patience);
        {
            test::HostPageControls host;
            test::UiRobot robot;
            for (const int answer : answers) robot.Answer(answer);
            robot.Answer(IDOK);
            Press(cam.get(), host, {{notes, 1, L"Setup", L"2025-01-02 03:04:05"}});
            ASSERT_EQ(robot.Boxes().size(), answers.size() + 1);
            EXPECT_EQ(robot.Boxes().back().text, LoadResourceString(IDS_ERR_CAM_NOT_RESPONDING));
            EXPECT_EQ(robot.Boxes().back().icon, test::BoxIcon::Error);
            EXPECT_THAT(host.model.JournalOf(L"HostClosePage"), test::JournalIs({{L"HostClosePage", {L"1"}}}));
        }
        const auto lines = log_.Take();
        EXPECT_THAT(lines, Contains("Unable to create reference file instance. Publish API not called."));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("CAM application stopped responding, HRESULT 0x", 0), 0u) << lines.back();
        EXPECT_THAT(test::OpsOf(camsim::ReadCamJournalFile(journal_)),
                    ::testing::Not(Contains(L"PublishVerranoFileRef")));
        // A call given up on ends with the hung server's hang time; the CAM thread then lets go of
        // what the attempt left it, and the application goes last.
        camtest::OnCamThread([] {});
        UserCamCallScope().Release(cam);
        EXPECT_NE(camtest::WaitForServerEnd(server_), static_cast<DWORD>(STILL_ACTIVE)) << "nothing is left running";
        EXPECT_TRUE(camtest::ReadFileBytes(package_).empty());
    }

    test::TestEnvironment env_;
    test::RegistrySandbox registry_;  // no viewer registered
    test::LogCapture log_{env_.AppData()};
    std::wstring journal_ = env_.Folder().PathOf(L"cam-journal.txt");
    std::wstring package_ = env_.Folder().PathOf(L"Bracket-Mill 1.txvrpkg");
    UniqueHandle server_;
};

TEST_F(PublishServer, TheReferenceFilesCrossToTheServerAndItEndsWhenReleased) {
    const std::wstring notes = env_.Folder().WriteFile(L"Notes.txt", "setup notes");
    ComPtr<ITXApp> cam = Connect("");
    ASSERT_TRUE(cam);
    {
        test::HostPageControls host;
        test::UiRobot robot;
        robot.Answer(IDNO);  // the question after the publish: close
        Press(cam.get(), host, {{notes, 1, L"Setup", L"2025-01-02 03:04:05"}});
        ASSERT_EQ(robot.Boxes().size(), 1u);
        EXPECT_EQ(robot.Boxes()[0].buttons.size(), 2u);
        EXPECT_THAT(host.model.JournalOf(L"HostClosePage"), test::JournalIs({{L"HostClosePage", {L"1"}}}));
    }
    EXPECT_THAT(log_.Take(), Contains("Succeesfully Published"));
    UserCamCallScope().Release(cam);
    EXPECT_EQ(camtest::WaitForServerEnd(server_), 0u) << "the server ends once its objects are released";
    EXPECT_THAT(camsim::ReadCamJournalFile(journal_),
                test::JournalContainsInOrder({{L"CamRefFileSetPath", {notes}},
                                              test::PublishVerranoFileRefEntry(package_, {}, L"[ref1]"),
                                              {L"ServerExit", {L"0"}}}))
        << "every object of the server was released";
    std::string error;
    const auto members = camtest::ReadZip(camtest::ReadFileBytes(package_), error);
    ASSERT_EQ(error, "");
    std::vector<std::string> names;
    for (const auto& member : members) names.push_back(member.name);
    EXPECT_THAT(names, Contains("references/1/Notes.txt"));
}

TEST_F(PublishServer, AServerThatDiesDuringThePublishGivesAnErrorAndAClosedPage) {
    ComPtr<ITXApp> cam = Connect("fail PublishVerranoFileRef = fault\n");
    ASSERT_TRUE(cam);
    {
        test::HostPageControls host;
        test::UiRobot robot;
        robot.Answer(IDOK);
        Press(cam.get(), host, {{L"C:\\Gone.txt", 0, L"", L"-"}});
        ASSERT_EQ(robot.Boxes().size(), 1u);
        EXPECT_EQ(robot.Boxes()[0].text, LoadResourceString(IDS_ERR_CAM_NOT_RESPONDING)) << "not a refusal";
        EXPECT_EQ(robot.Boxes()[0].icon, test::BoxIcon::Error);
        EXPECT_THAT(host.model.JournalOf(L"HostClosePage"), test::JournalIs({{L"HostClosePage", {L"1"}}}));
        EXPECT_FALSE(host.Page()->Shown());
    }
    EXPECT_THAT(log_.Take(), ElementsAre("Publish button clicked", "Getting TXDoc", "Calling Publish API",
                                         "Getting reference file instance", "Publish API failed",
                                         ::testing::StartsWith("CAM application stopped responding, HRESULT 0x800706")));
    EXPECT_TRUE(camtest::ReadFileBytes(package_).empty());
    const JournalEntries journal = camsim::ReadCamJournalFile(journal_);
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back().op, L"PublishVerranoFileRef") << "the server ended inside the call";
    UserCamCallScope().Release(cam);
    EXPECT_NE(camtest::WaitForServerEnd(server_), static_cast<DWORD>(STILL_ACTIVE)) << "nothing is left running";
}

// The server stops answering inside the publish call. The user is asked after the patience time,
// waits once, then cancels. Wine 8 does not end a call on PENDINGMSG_CANCELCALL (it logs "call
// canceled" and waits on), so here the call ends when the hung server ends (its hang time, as a
// user would end it); on Windows it ends with RPC_E_CALL_CANCELED at once. Either way the user
// reads that the CAM stopped responding, the page closes, and the host's filter is back.
TEST_F(PublishServer, AServerThatStopsAnsweringInThePublishLetsTheUserGiveUp) {
    ComPtr<ITXApp> cam = Connect("fail PublishVerranoFileRef = hang\nhang time = 3000\n");
    ASSERT_TRUE(cam);
    const camtest::ShortPatience patience(300);
    ComPtr<PatientMessageFilter> host_filter = Make<PatientMessageFilter>(60000, [] { return false; });
    IMessageFilter* none = nullptr;
    ASSERT_EQ(::CoRegisterMessageFilter(host_filter.get(), &none), S_OK);
    {
        test::HostPageControls host;
        test::UiRobot robot;
        robot.Answer(IDYES);  // Wait
        robot.Answer(IDNO);   // Cancel
        robot.Answer(IDOK);   // the CAM application stopped responding
        Press(cam.get(), host, {});
        ASSERT_EQ(robot.Boxes().size(), 3u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(robot.Boxes()[i].text, LoadResourceString(IDS_ASK_CAM_NOT_RESPONDING));
            EXPECT_EQ(robot.Boxes()[i].buttons,
                      (std::vector<test::BoxButton>{{IDYES, L"Wait"}, {IDNO, L"Cancel"}}));
        }
        EXPECT_EQ(robot.Boxes()[2].text, LoadResourceString(IDS_ERR_CAM_NOT_RESPONDING));
        EXPECT_THAT(host.model.JournalOf(L"HostClosePage"), test::JournalIs({{L"HostClosePage", {L"1"}}}));
    }
    const auto lines = log_.Take();
    EXPECT_THAT(lines, Contains("CAM call cancelled by the user"));
    EXPECT_THAT(lines, Contains("Publish API failed"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("CAM application stopped responding, HRESULT 0x", 0), 0u) << lines.back();
    IMessageFilter* registered = nullptr;
    ASSERT_EQ(::CoRegisterMessageFilter(nullptr, &registered), S_OK);
    EXPECT_EQ(registered, host_filter.get()) << "the host's filter is registered again";
    if (registered) registered->Release();
    test::ExpectRef(host_filter.get(), 1);
    // The call given up on ends with the hung server's hang time; the CAM thread then lets go of
    // what the attempt left it, and the application goes last.
    camtest::OnCamThread([] {});
    UserCamCallScope().Release(cam);
    EXPECT_NE(camtest::WaitForServerEnd(server_), static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_TRUE(camtest::ReadFileBytes(package_).empty());
}

TEST_F(PublishServer, AServerThatDiesMakingAReferenceEntryStoppedResponding) {
    ExpectStoppedRespondingAtTheReferenceEntry("fail CamCreateReferenceFileEntry = fault\n", {});
}

TEST_F(PublishServer, AServerThatDiesFillingAReferenceEntryStoppedResponding) {
    ExpectStoppedRespondingAtTheReferenceEntry("fail CamRefFileSetPath = fault\n", {});
}

// Wine 8 waits on after the cancel until the hung server ends (its hang time), as in the
// publish call's own hang test.
TEST_F(PublishServer, AServerGivenUpOnFillingAReferenceEntryStoppedResponding) {
    ExpectStoppedRespondingAtTheReferenceEntry("fail CamRefFileSetPath = hang\nhang time = 3000\n", {IDNO}, 300);
}

}  // namespace
}  // namespace vrp
