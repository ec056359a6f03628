// The bridge against TXCamSim.exe started by COM as a real local server: every call below
// crosses processes through the type-library marshaler, the optional method included.
#include "support/ResourceLibraryScope.h"
#include "bridge/CamConnection.h"
#include "bridge/CamDocument.h"
#include "bridge/Publishability.h"
#include "bridge/TemplateResolution.h"
#include "com/ThisModule.h"
#include "sim/cam/CamScenario.h"
#include "sim/cam/CamSimServerRegistration.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UiRobot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace vrp {
namespace {

using ::testing::Contains;

std::wstring BinFolder() {
    std::wstring path = ModulePath(nullptr);
    path.resize(path.find_last_of(L'\\') + 1);
    return path;
}

std::string Ascii(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(CamServerBridge, ConnectsChecksAndReadsNamesAcrossProcesses) {
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        test::TestEnvironment env;
        test::LogCapture log(env.AppData());
        SetCurrentLanguageName(L"english");

        // A class id of this run's own behind QRCAM.TXApp: Wine's rpcss may still hold class
        // objects of an earlier server under a fixed one.
        CLSID clsid{};
        ASSERT_EQ(::CoCreateGuid(&clsid), S_OK);
        wchar_t clsid_text[40];
        ::StringFromGUID2(clsid, clsid_text, 40);
        test::ScratchFolder folder{L"vrp-cambridge"};
        const std::wstring scenario_file = folder.WriteFile(
            L"scenario.txt", "class = " + Ascii(clsid_text) + "\nprogid QRCAM.TXApp = " + Ascii(clsid_text) +
                                 "\nversion = \"Tornix 2026\"\nIsPostingAllowed = no\n"
                                 "machine = 3\ncontroller = C:\\Controllers\\Turn\\Okuma.ctl\nname = Lathe 2\n"
                                 "group = 0\ngroup = 0 -1\n");
        camsim::CamScenario scenario;
        std::wstring error;
        ASSERT_TRUE(camsim::LoadCamScenarioFile(scenario_file, scenario, error)) << Ascii(error);
        camsim::CamSimServerRegistration registration(scenario, BinFolder() + L"TXCamSim.exe", scenario_file,
                                                      BinFolder() + L"CamApi.tlb");
        ASSERT_EQ(registration.status(), S_OK);

        test::UiRobot robot;  // no box may appear: the host-branded edition answers
        int branded = -1;
        ComPtr<ITXApp> application = ConnectToCamApplication(branded);
        ASSERT_TRUE(application);
        EXPECT_EQ(branded, 1);
        EXPECT_TRUE(CheckDocumentPublishable(application.get()));
        EXPECT_EQ(GetCamVersion(application.get()), 2026);
        ComPtr<TXDoc> document = GetCamDocument(application.get());
        ASSERT_TRUE(document);
        EXPECT_EQ(GetControllerName(document.get()), L"Okuma.ctl");
        std::wstring machine;
        EXPECT_TRUE(GetMachineName(document.get(), machine));
        EXPECT_EQ(machine, L"Lathe 2");
        std::wstring path, name;
        EXPECT_TRUE(GetCurrentTemplateUsingApi(application.get(), path, name));
        EXPECT_TRUE(robot.Boxes().empty());

        const auto lines = log.Take();
        EXPECT_THAT(lines, Contains("SuccessFully created instance  of QRCAM.TXApp"));
        EXPECT_THAT(lines, Contains("IsPostingAllowed API NOT available")) << "the walk ran in the server";
        document.reset();
        application.reset();
    }
    ::CoUninitialize();
}

}  // namespace
}  // namespace vrp
