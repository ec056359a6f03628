// The diagnostic log as support reads it after whole flows: a good connection (the add-in, its
// host, the language library, the CAM application and its version), and each kind of failed
// publish. The fixed lines stay as they were, word for word and in order; the detail lines sit
// right after the fixed line they explain. This program carries the add-in module's own
// resources (version, type library, texts), so it stands in for the DLL.
#include "addin/CVerranoPublisherAddin.h"
#include "bridge/CamDocument.h"
#include "com/GuidText.h"
#include "com/ThisModule.h"
#include "publish/CamOutcomeBoxes.h"
#include "publish/PublishExecution.h"
#include "sim/cam/CamSimRegistration.h"
#include "tests/cam/CamSimOnCamThread.h"
#include "sim/host/HostModel.h"
#include "support/MessageFormat.h"
#include "support/NVMessageBox.h"
#include "support/ResourceLibraryScope.h"
#include "tests/cam/CamObjectsFixture.h"
#include "tests/cam/CamServerFixture.h"
#include "tests/cam/CamTestSupport.h"
#include "tests/publishexec/HostPageControls.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RefCount.h"
#include "tests/support/RegistrySandbox.h"
#include "tests/support/ScratchAddinFolder.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UiRobot.h"
#include "ResourceIds.h"
#include "Version.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace vrp {
namespace {

using camsim::CamFailureKind;
using camsim::CamScenario;
using ::testing::ElementsAreArray;
using Lines = std::vector<std::string>;

// Whole flows run against a simulated host and CAM application, and the captured log is compared
// line by line with a list of steps. A step pairs a fixed line with its detail lines, so one table
// yields both the full log and the log without details. Before the action of interest a test
// empties the capture, so setup lines do not count. The first fixture works with CAM objects
// created for the test, the second with a separate server process.
std::string Narrow(const std::wstring& text) { return std::filesystem::path(text).string(); }
// Tables hold detail text without the mark; it is added here as the log writes it.
std::string Detail(const std::string& text) { return "Detail: " + text; }

// What the log says of a box of the language library's text id, its %s the file (without the
// "Detail: " mark, as a Step's details are written).
std::string BoxLine(UINT id, const std::wstring& file, MessageBoxKind kind = MessageBoxKind::Error) {
    return Narrow(MessageBoxDetail(id, kind, FormatResourceText(LoadResourceString(id), {file}), L""));
}

// A fixed line and the detail lines that follow it.
struct Step {
    std::string line;
    // Empty by default, so a step with nothing to explain can be written as its fixed line alone.
    Lines details = {};
};

// Flattens the steps in file order: a step "A" with details "b" and "c" becomes "A", "Detail: b",
// "Detail: c".
Lines LogOf(const std::vector<Step>& steps) {
    Lines lines;
    for (const Step& step : steps) {
        lines.push_back(step.line);
        for (const std::string& detail : step.details) lines.push_back(Detail(detail));
    }
    return lines;
}

// Gives the same log as a reader who ignores the detail lines would see it.
Lines FixedLinesOf(const std::vector<Step>& steps) {
    Lines lines;
    for (const Step& step : steps) lines.push_back(step.line);
    return lines;
}

class LogFlow : public camtest::CamObjects {
protected:
    void SetUp() override {
        CamObjects::SetUp();
        SetCurrentLanguageName(L"english");
    }
    void TearDown() override {
        CamObjects::TearDown();
    }

    // The log since the last look, every line and the fixed lines alone; hands back every line.
    Lines ExpectLog(const std::vector<Step>& steps) {
        // Taking the lines also empties the capture, so the next call sees what was logged after
        // this one.
        const Lines all = log_.TakeWithDetails();
        EXPECT_THAT(all, ElementsAreArray(LogOf(steps)));
        Lines fixed = all;
        // The second comparison separates two kinds of failure: if a detail changed but this one
        // still passes, the fixed lines are intact.
        std::erase_if(fixed, [](const std::string& line) { return line.rfind("Detail: ", 0) == 0; });
        EXPECT_THAT(fixed, ElementsAreArray(FixedLinesOf(steps))) << "the fixed lines are as they always were";
        return all;
    }

    test::TestEnvironment env_;
    test::RegistrySandbox registry_;
    test::LogCapture log_{env_.AppData()};
};

// What every connection logs of the template folder setting when neither root has it: both
// reads, and no write, since there is nothing to write.
std::vector<Step> TemplateSettingSteps() {
    const std::string key = "Software\\SolidWorks\\QUARROW CAM\\SetupSheet";
    return {{"GetRegistryValue"},
            {"HKEY_CURRENT_USER"},
            {key},
            {"SaveStyleSheetTo"},
            {"GetRegistryValue"},
            {"HKEY_LOCAL_MACHINE"},
            {key},
            {"SaveStyleSheetTo"},
            {"Regsitry value is empty in HKEY_CURRENT_USER as well as HKEY_LOCAL_MACHINE",
             {"no template folder setting to copy; the connection goes on without it"}}};
}

TEST_F(LogFlow, AGoodConnectionSaysWhichAddinHostLanguageLibraryAndCamRan) {
    struct Case {
        const char* name;
        std::vector<std::wstring> installed;  // language libraries in the add-in's folder
        std::string loaded;                   // the library's folder; empty: none
        bool cam_prog_id_registered;
    } cases[] = {
        {"the host's language and the CAM's ProgID", {L"english", L"german"}, "german", true},
        {"german missing: english instead, and the CAM's built-in class", {L"english"}, "english", false},
        {"no library at all", {}, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchAddinFolder folder;
        for (const std::wstring& language : c.installed) ASSERT_TRUE(folder.InstallLanguageLibrary(language));
        sim::HostModel host;
        host.SetRevision(L"30.1.0");
        host.SetLanguage(L"german");
        const auto host_references = host.OutsideReferences();
        CamScenario scenario = camsim::DefaultCamScenario();
        scenario.version_text = L"QUARROW CAM 2026";
        if (!c.cam_prog_id_registered) scenario.prog_ids.clear();
        {
            const camtest::CamSimOnCamThread cam = camtest::RegisterCamSimOnCamThread(scenario);
            ASSERT_EQ(cam->status(), S_OK);
            log_.Take();
            ComPtr<ISwAddin> addin = Make<CVerranoPublisherAddin>().try_query<ISwAddin>();
            VARIANT_BOOL connected = VARIANT_FALSE;
            ASSERT_EQ(addin->ConnectToHost(host.ConnectionDispatch(), 7, &connected), S_OK);
            {
                std::shared_ptr<CamSession> session = ConnectToCamApplication();
                ASSERT_TRUE(session->application);
                EXPECT_EQ(GetCamVersion(session->application.get()).value_or(kUnknownCamYear), 2026);
            }
            VARIANT_BOOL disconnected = VARIANT_FALSE;
            EXPECT_EQ(addin->DisconnectFromHost(&disconnected), S_OK);
            addin.reset();
            host.ReleaseAddinCallbacks();
            EXPECT_EQ(cam->LiveObjectCount(), 0u) << "every CAM object must be released";
        }
        EXPECT_EQ(host.OutsideReferences(), host_references) << "every host object must be released";

        const std::string library = Narrow(folder.Path()) + "lang\\" + c.loaded + "\\VRPRes.dll";
        std::vector<Step> steps = TemplateSettingSteps();
        steps.back().details.insert(
            steps.back().details.end(),
            {"add-in file version " VRP_VERSION_TEXT ", " + Narrow(ModulePath(ThisModule())),
             "host revision 30.1.0, language german",
             "language library: german asked, " +
                 (c.loaded.empty() ? std::string("none loaded (the add-in's own texts)")
                                   : c.loaded + " loaded, " + library)});
        const std::string cam_class = Narrow(GuidText(CLSID_QrcamApplication));
        steps.push_back({"Creating QRCAM.TXApp"});
        if (c.cam_prog_id_registered) {
            steps.push_back({"SuccessFully created instance  of QRCAM.TXApp",
                             {"CAM ProgID QRCAM.TXApp, class " + cam_class + " registered for it"}});
        } else {
            steps.push_back({"Unable to get clsid for QRCAM.TXApp, using hardcoded clsid",
                             {"CLSIDFromProgID returned HRESULT 0x800401F3 (CO_E_CLASSSTRING)"}});
            steps.push_back({"SuccessFully created instance  of QRCAM.TXApp",
                             {"CAM ProgID QRCAM.TXApp, class " + cam_class + " built in"}});
        }
        steps.push_back({"Getting TX version", {"CAM version text \"QUARROW CAM 2026\", release year 2026"}});
        ExpectLog(steps);
    }
    test::ExpectNoModuleLocks();
}

// The publish road from the Publish button, for each way the CAM application can fail it. A
// refusal and a server that broke down in the call both read "Publish API failed"; the detail
// line after it tells them apart.
TEST_F(LogFlow, EachKindOfFailedPublishSaysWhatTheCamAnswered) {
    const std::string secret = "setup notes that stay out of the log";
    const std::wstring notes = env_.Folder().WriteFile(L"Notes.txt", secret);
    const std::wstring package = env_.Folder().PathOf(L"Bracket-Mill 1.txvrpkg");
    const ReferenceFileList one_file = {{notes, 1, L"Setup", L"2025-01-02 03:04:05"}};
    const std::string output = "output path " + Narrow(package) + ", reference files: ";
    // The files the page named; the CAM stand-in reads its own, so these are only logged.
    const NamedPackageFiles named{L"C:\\Machines\\Mill.ctl", L"C:\\Templates\\Mill\\Standard.xsl"};
    const std::string asked = "controller C:\\Machines\\Mill.ctl, template C:\\Templates\\Mill\\Standard.xsl";
    struct Case {
        const char* name;
        bool has_publish_ref;
        bool has_document;
        std::vector<camsim::CamFailure> failures;
        camsim::CamPublishResult result;
        ReferenceFileList files;
        std::vector<UINT> boxes;
        std::vector<Step> steps;  // after "Publish button clicked"
    } cases[] = {
        {"the CAM refuses with code 5", true, true, {}, {5, VARIANT_FALSE, S_OK}, one_file, {235},
         {{"Getting TXDoc"},
          {"Calling Publish API", {output + "1", asked}},
          {"Getting reference file instance"},
          {"Publish API failed",
           {"PublishVerranoFileRef returned HRESULT 0x00000000 (S_OK), publish error code 5, succeeded flag false",
            BoxLine(235, notes)}}}},
        {"the CAM server breaks down in the call", true, true,
         {{L"PublishVerranoFileRef", 0, CamFailureKind::Hresult, HRESULT_FROM_WIN32(RPC_S_CALL_FAILED)}}, {},
         one_file, {IDS_ERR_CAM_NOT_RESPONDING},
         {{"Getting TXDoc"},
          {"Calling Publish API", {output + "1", asked}},
          {"Getting reference file instance"},
          {"Publish API failed",
           {"PublishVerranoFileRef returned HRESULT 0x800706BE (RPC_S_CALL_FAILED), the CAM server ended during the "
            "call"}},
          {"CAM application stopped responding, HRESULT 0x800706BE", {BoxLine(IDS_ERR_CAM_NOT_RESPONDING, notes)}}}},
        // Without files: a fault inside the method leaves Wine's copy of an array argument behind.
        {"the CAM's code faults in the call", true, true,
         {{L"PublishVerranoFileRef", 0, CamFailureKind::Fault}}, {}, {}, {247},
         {{"Getting TXDoc"},
          {"Calling Publish API", {output + "0", asked, BoxLine(247, notes)}},
          {"Publish API crashed. Unable to Publish on this part.",
           {"hardware fault 0xC0000005 in the CAM application, publishing through PublishVerranoFileRef"}}}},
        {"the CAM has no document", true, false, {}, {}, one_file, {IDS_ERR_PUBLISH_FAILED},
         {{"Getting TXDoc"},
          {"Failed to get TXDoc dispatch", {"CamGetActiveDocument returned HRESULT 0x00000000 (S_OK), no document"}},
          {"Calling Publish API", {output + "1", asked}},
          {"Publish API failed",
           {"no CAM document, so no publish method was called", BoxLine(IDS_ERR_PUBLISH_FAILED, notes)}}}},
        {"the CAM gives no entry for the reference file", true, true,
         {{L"CamCreateReferenceFileEntry", 0, CamFailureKind::Hresult, E_OUTOFMEMORY}}, {}, one_file,
         {IDS_ERR_REFERENCE_NOT_HANDED_OVER},
         {{"Getting TXDoc"},
          {"Calling Publish API", {output + "1", asked}},
          {"Getting reference file instance"},
          {"Failed to get IReferanceFileParams dispatch",
           {"CamCreateReferenceFileEntry returned HRESULT 0x8007000E (E_OUTOFMEMORY), no entry"}},
          {"Unable to create reference file instance. Publish API not called.",
           {BoxLine(IDS_ERR_REFERENCE_NOT_HANDED_OVER, notes)}}}},
        {"an older CAM refuses with code 3", false, true, {}, {3, VARIANT_FALSE, S_OK}, one_file,
         {IDS_REF_FILES_UNSUPPORTED, 233},
         {{"Getting TXDoc"},
          {"Calling Publish API",
           {output + "1", asked, "the CAM application has no PublishVerranoFileRef, reference files left out: 1",
            BoxLine(IDS_REF_FILES_UNSUPPORTED, notes, MessageBoxKind::Information)}},
          {"Publish API failed",
           {"CamPublishVerranoFile returned HRESULT 0x00000000 (S_OK), publish error code 3, succeeded flag false",
            "publish error code 3 names the controller: C:\\Machines\\Mill.ctl", BoxLine(233, notes)}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CamScenario scenario = camsim::DefaultCamScenario();
        scenario.has_publish_ref = c.has_publish_ref;
        scenario.has_active_document = c.has_document;
        scenario.failures = c.failures;
        scenario.publish = c.result;
        ComPtr<ITXApp> app = App(scenario);
        {
            test::HostPageControls host;
            host.SetOutputText(package);
            test::UiRobot robot;
            for (size_t i = 0; i < c.boxes.size(); ++i) robot.Answer(IDOK);
            log_.Take();

            PublishRequest attempt;
            attempt.page = host.page;
            attempt.output_path = package;
            attempt.last_browsed_path = package;
            attempt.reference_files = c.files;
            attempt.named_files = named;
            attempt.cam = app;
            attempt.cam_release.year = 2026;
            RunPublishRequest(attempt);

            ASSERT_EQ(robot.Boxes().size(), c.boxes.size());
            // A box that names a file names the only one.
            for (size_t i = 0; i < c.boxes.size(); ++i)
                EXPECT_EQ(robot.Boxes()[i].text, FormatResourceText(LoadResourceString(c.boxes[i]), {notes}));
        }
        std::vector<Step> steps{{"Publish button clicked"}};
        steps.insert(steps.end(), c.steps.begin(), c.steps.end());
        for (const std::string& line : ExpectLog(steps)) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

// The same two failures with TXCamSim.exe as a real local server: across the process boundary a
// refusal still brings its code back, and a server that dies in the call leaves an RPC status
// and nothing of its out values, so the log claims neither a code nor a flag.
class LogFlowServer : public camtest::CamServerTest {
protected:
    test::TestEnvironment env_;
    test::RegistrySandbox registry_;
    test::LogCapture log_{env_.AppData()};
};

TEST_F(LogFlowServer, ARefusalAndADeadServerReadApartAfterTheSameFixedLine) {
    const std::wstring package = env_.Folder().PathOf(L"Bracket-Mill 1.txvrpkg");
    struct Case {
        const char* name;
        std::string scenario;
        UINT box;
        ::testing::Matcher<std::string> detail;
    } cases[] = {
        {"refused with code 5", "publish error = 5\npublish succeeded = 0\n", 235,
         "Detail: PublishVerranoFileRef returned HRESULT 0x00000000 (S_OK), publish error code 5, succeeded flag "
         "false"},
        {"the server dies in the call", "fail PublishVerranoFileRef = fault\n", IDS_ERR_CAM_NOT_RESPONDING,
         ::testing::AllOf(::testing::StartsWith("Detail: PublishVerranoFileRef returned HRESULT 0x800706"),
                          ::testing::EndsWith(", the CAM server ended during the call"),
                          ::testing::Not(::testing::HasSubstr("flag")), ::testing::Not(::testing::HasSubstr("code 0")))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Register(env_.Folder(), "machine = 1\nname = Mill 1\ngroup = -1\n" + c.scenario);
        ASSERT_FALSE(HasFatalFailure());
        const std::set<DWORD> before = camtest::CamSimServersStartedHere();
        ComPtr<ITXApp> cam = ConnectToCamApplication()->application;
        ASSERT_TRUE(cam);
        UniqueHandle server = camtest::NewCamSimServer(before);
        ASSERT_TRUE(server);
        log_.Take();
        {
            test::UiRobot robot;
            robot.Answer(IDOK);
            EXPECT_EQ(PublishVerranoFile(cam.get(), {}, package, PublishOptions{}), E_FAIL);
            ASSERT_EQ(robot.Boxes().size(), 1u);
            EXPECT_EQ(robot.Boxes()[0].text, LoadResourceString(c.box));
        }
        const Lines log = log_.TakeWithDetails();
        const auto failed = std::find(log.begin(), log.end(), "Publish API failed");
        ASSERT_NE(failed, log.end());
        ASSERT_NE(failed + 1, log.end());
        EXPECT_THAT(failed[1], c.detail);
        cam.reset();
        EXPECT_NE(camtest::WaitForServerEnd(server), static_cast<DWORD>(STILL_ACTIVE)) << "nothing is left running";
        registration_.reset();
    }
}

}  // namespace
}  // namespace vrp
