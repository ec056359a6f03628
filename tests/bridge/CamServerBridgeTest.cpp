// The bridge against TXCamSim.exe started by COM as a real local server: every call below
// crosses processes through the type-library marshaler, the optional method included.
#include "support/ResourceLibraryScope.h"
#include "bridge/CamCallScope.h"
#include "bridge/CamConnection.h"
#include "bridge/CamDocument.h"
#include "bridge/Publishability.h"
#include "bridge/TemplateResolution.h"
#include "publish/CamCallsWithUser.h"
#include "publish/CamOutcomeBoxes.h"
#include "com/UniqueAny.h"
#include "sim/cam/CamSimServerRegistration.h"
#include "tests/cam/CamServerFixture.h"
#include "tests/cam/CamSimOnCamThread.h"
#include "tests/cam/CamTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UiRobot.h"
#include "ResourceIds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace vrp {
namespace {

using ::testing::Contains;

// Lets go of the session's document and application on the CAM thread, as the add-in does.
void ReleaseSession(std::shared_ptr<CamSession>& session) {
    UserCamCallScope calls;
    calls.Release(session, LetGoOfCamObjects);
}

// TXCamSim.exe registered for COM with the scenario text, under a class id of this run's own
// behind QRCAM.TXApp: Wine's rpcss may still hold class objects of an earlier server under a
// fixed one.
class CamServerBridge : public camtest::CamServerTest {
protected:
    void Register(const std::string& scenario_text) { CamServerTest::Register(folder_, scenario_text); }

    test::TestEnvironment env_;
    test::LogCapture log_{env_.AppData()};
    test::ScratchFolder folder_{L"vrp-cambridge"};
};

TEST_F(CamServerBridge, ConnectsChecksAndReadsNamesAcrossProcesses) {
    Register("version = \"Tornix 2026\"\nIsPostingAllowed = no\n"
             "machine = 3\ncontroller = C:\\Controllers\\Turn\\Okuma.ctl\nname = Lathe 2\n"
             "group = 0\ngroup = 0 -1\n");
    test::UiRobot robot;  // no box may appear: the host-branded edition answers
    std::shared_ptr<CamSession> session = ConnectToCamApplication();
    ASSERT_TRUE(session->application);
    EXPECT_EQ(session->release.edition, &kQuarrowCam);
    EXPECT_TRUE(CheckDocumentPublishable(*session));
    // The CAM application's proxies belong to the CAM thread's apartment: the bridge's own
    // queries are made there, as the add-in makes them.
    camtest::OnCamThread([&] {
        EXPECT_EQ(GetCamVersion(session->application.get()).value_or(kUnknownCamYear), 2026);
        ASSERT_TRUE(session->Document().has_value());
        EXPECT_EQ(ReadControllerName(session->DocumentMachine()).value_or(L"?"), L"Okuma.ctl");
        EXPECT_EQ(GetMachineName(session->DocumentMachine()).value_or(L"?"), L"Lathe 2");
        EXPECT_TRUE(AskTemplateUsingApi(session->application.get()).has_value());
    });
    ReleaseSession(session);
    EXPECT_TRUE(robot.Boxes().empty());

    const auto lines = log_.Take();
    EXPECT_THAT(lines, Contains("SuccessFully created instance  of QRCAM.TXApp"));
    EXPECT_THAT(lines, Contains("IsPostingAllowed API NOT available")) << "the walk ran in the server";
}

// The server really crashes (TXCamSim.exe ends itself on the fault) while the check asks it for
// the document, or for its answer on posting.
TEST_F(CamServerBridge, ACamThatCrashesDuringTheCheckIsReportedAsStoppedResponding) {
    for (const char* scenario : {"fail CamGetActiveDocument = fault\n", "fail IsPostingAllowed = fault\n"}) {
        SCOPED_TRACE(scenario);
        Register(scenario);
        test::UiRobot robot;
        robot.Answer(IDOK);
        std::shared_ptr<CamSession> session = ConnectToCamApplication();
        ASSERT_TRUE(session->application);
        log_.Take();
        EXPECT_FALSE(CheckDocumentPublishable(*session));
        ASSERT_EQ(robot.Boxes().size(), 1u);
        EXPECT_EQ(robot.Boxes()[0].text, LoadResourceString(IDS_ERR_CAM_NOT_RESPONDING));
        const auto lines = log_.Take();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("CAM application stopped responding, HRESULT 0x800", 0), 0u) << lines.back();
        ReleaseSession(session);
        registration_.reset();
    }
}

// The server stops answering in the middle of the check. After the patience time the user is
// asked and cancels; Wine 8 keeps the call waiting after PENDINGMSG_CANCELCALL, so the call ends
// when the hung server ends (its hang time), where Windows ends it at once.
TEST_F(CamServerBridge, ACamThatStopsAnsweringDuringTheCheckLetsTheUserGiveUp) {
    Register("fail IsPostingAllowed = hang\nhang time = 2500\n");
    const auto before = camtest::CamSimServersStartedHere();
    std::shared_ptr<CamSession> session = ConnectToCamApplication();
    ASSERT_TRUE(session->application);
    const camtest::ShortPatience patience(300);
    UniqueHandle server = camtest::NewCamSimServer(before);
    ASSERT_TRUE(server);
    log_.Take();
    {
        CamCommandScope command;
        test::UiRobot robot;
        robot.Answer(IDNO);  // Cancel
        robot.Answer(IDOK);
        EXPECT_FALSE(CheckDocumentPublishable(*session));
        ASSERT_EQ(robot.Boxes().size(), 2u);
        EXPECT_EQ(robot.Boxes()[0].text, LoadResourceString(IDS_ASK_CAM_NOT_RESPONDING));
        EXPECT_EQ(robot.Boxes()[0].icon, test::BoxIcon::Warning);
        EXPECT_EQ(robot.Boxes()[1].text, LoadResourceString(IDS_ERR_CAM_NOT_RESPONDING));
        EXPECT_TRUE(CamCallScope::GaveUp());
        ReleaseSession(session);
    }
    EXPECT_FALSE(CamCallScope::GaveUp()) << "the next command waits again";
    const auto lines = log_.Take();
    EXPECT_THAT(lines, Contains("CAM call cancelled by the user"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("CAM application stopped responding, HRESULT 0x", 0), 0u) << lines.back();
    EXPECT_NE(camtest::WaitForServerEnd(server), static_cast<DWORD>(STILL_ACTIVE));
}

// The Wait / Cancel question is its caller's: the bridge asks the asker it was handed, logs the
// question and the answer, and shows nothing itself.
TEST_F(CamServerBridge, ACallThatHangsAsksTheCallersAskerAndShowsNoBox) {
    Register("fail IsPostingAllowed = hang\nhang time = 2500\n");
    const auto before = camtest::CamSimServersStartedHere();
    CamConnection connection = ConnectCamApplication([](const EditionQuestion&) { return true; }, [] { return false; });
    ASSERT_TRUE(connection.session);
    ASSERT_TRUE(connection.session->application);
    const camtest::ShortPatience patience(300);
    UniqueHandle server = camtest::NewCamSimServer(before);
    ASSERT_TRUE(server);
    log_.Take();
    {
        CamCommandScope command;
        test::UiRobot robot;
        int asked = 0;
        const PublishableVerdict verdict = CheckCamDocument(*connection.session, [&] { return ++asked, false; });
        EXPECT_EQ(verdict.outcome, PublishableVerdict::Outcome::CamStoppedResponding);
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(robot.Boxes().empty());
        const auto lines = log_.Take();
        EXPECT_THAT(lines, Contains("CAM application not responding, asking whether to wait"));
        EXPECT_THAT(lines, Contains("CAM call cancelled by the user"));
        ReleaseSession(connection.session);
    }
    EXPECT_NE(camtest::WaitForServerEnd(server), static_cast<DWORD>(STILL_ACTIVE));
}

// A CAM application that is started but never hands out its application object: the user is
// asked after the patience time, and whether the user cancels or waits until the creation fails,
// the CAM application reads as one that stopped responding, never as one not installed.
TEST_F(CamServerBridge, ACreationThatNeverAnswersIsACamThatStoppedRespondingNotAMissingOne) {
    for (const bool wait : {false, true}) {
        SCOPED_TRACE(wait ? "the user waits" : "the user cancels");
        Register("fail CreateInstance = hang\nhang time = 1500\n");
        const camtest::ShortPatience patience(300);
        int asked = 0;
        CamConnection connection = ConnectCamApplication([](const EditionQuestion&) { return true; }, [&] { return ++asked, wait; });
        EXPECT_EQ(connection.outcome, CamConnection::Outcome::CamStoppedResponding);
        EXPECT_FALSE(connection.session);
        EXPECT_GE(asked, 1);
        EXPECT_TRUE(FAILED(connection.failure));
        camtest::OnCamThread([] {});  // a creation given up on has ended with the server
        registration_.reset();
    }
}

}  // namespace
}  // namespace vrp
