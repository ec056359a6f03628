// The Publish button against TXCamSim.exe started by COM as a real local server: the reference
// files cross the process boundary as one array, the server ends once the add-in let go of it,
// and a server that dies during the publish gives an error box and a closed page, not a hang.
#include "publish/PublishExecution.h"
#include "publish/PublishPageView.h"
#include "bridge/CamConnection.h"
#include "sim/cam/CamJournal.h"
#include "sim/cam/CamSimServerRegistration.h"
#include "support/ResourceLibraryScope.h"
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

class PublishServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        SetCurrentLanguageName(L"english");
    }
    void TearDown() override {
        registration_.reset();
        ::CoUninitialize();
    }

    // TXCamSim.exe behind QRCAM.TXApp, under a class id of this run's own (Wine's rpcss may still
    // hold class objects of an earlier server under a fixed one).
    ComPtr<ITXApp> Connect(const std::string& scenario_text) {
        std::string error;
        registration_ = camtest::RegisterCamSimServer(
            env_.Folder(), "machine = 1\nname = Mill 1\ngroup = -1\njournal = " + Ascii(journal_) + "\n" + scenario_text,
            error);
        EXPECT_TRUE(registration_) << error;
        if (!registration_) return {};
        EXPECT_EQ(registration_->status(), S_OK);
        const std::set<DWORD> before = camtest::CamSimServersStartedHere();
        int branded = -1;
        ComPtr<ITXApp> cam = ConnectToCamApplication(branded);
        server_ = camtest::NewCamSimServer(before);
        EXPECT_TRUE(server_) << "expected one new TXCamSim.exe started by this process";
        return cam;
    }

    void Press(ITXApp* cam, test::HostPageControls& host, const ReferenceFileList& files) {
        host.SetOutputText(package_);
        PublishAttempt attempt;
        attempt.page = host.page;
        attempt.output_path = TextboxText(host.output_box.get());  // as the page reads it at the press
        attempt.reference_files = files;
        attempt.cam = ComPtr<ITXApp>(cam);
        attempt.cam_version = 2026;
        log_.Take();
        RunPublishAttempt(attempt);
    }

    test::TestEnvironment env_;
    test::RegistrySandbox registry_;  // no viewer registered
    test::LogCapture log_{env_.AppData()};
    std::wstring journal_ = env_.Folder().PathOf(L"cam-journal.txt");
    std::wstring package_ = env_.Folder().PathOf(L"Bracket-Mill 1.txvrpkg");
    std::unique_ptr<camsim::CamSimServerRegistration> registration_;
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
    cam.reset();
    EXPECT_EQ(camtest::WaitForServerEnd(server_), 0u) << "the server ends once its objects are released";
    EXPECT_THAT(camsim::ReadCamJournalFile(journal_),
                test::JournalContainsInOrder({{L"CamRefFileSetPath", {notes}},
                                              {L"PublishVerranoFileRef", {package_, L"-1", L"-1", L"-1", L"[ref1]"}},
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
        EXPECT_EQ(robot.Boxes()[0].text, LoadResourceString(IDS_ERR_PUBLISH_FAILED));
        EXPECT_EQ(robot.Boxes()[0].icon, test::BoxIcon::Error);
        EXPECT_THAT(host.model.JournalOf(L"HostClosePage"), test::JournalIs({{L"HostClosePage", {L"1"}}}));
        EXPECT_FALSE(host.Page()->Shown());
    }
    EXPECT_THAT(log_.Take(), ElementsAre("Publish button clicked", "Getting TXDoc", "Calling Publish API",
                                         "Getting reference file instance", "Publish API failed"));
    EXPECT_TRUE(camtest::ReadFileBytes(package_).empty());
    const JournalEntries journal = camsim::ReadCamJournalFile(journal_);
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back().op, L"PublishVerranoFileRef") << "the server ended inside the call";
}

}  // namespace
}  // namespace vrp
