// The registry helpers and the template folder settings, against a per-test registry sandbox;
// what they log is part of what support relies on.
#include "bridge/RegistryValues.h"
#include "bridge/TemplateSettings.h"
#include "support/DiagnosticLog.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RegistrySandbox.h"
#include "tests/support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace vrp {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr wchar_t kSetupSheet[] = L"Software\\SolidWorks\\QUARROW CAM\\SetupSheet";
constexpr wchar_t k2020[] = L"Software\\SolidWorks\\QUARROW CAM\\2020";

class Registry : public ::testing::Test {
protected:
    std::vector<std::string> Logged() { return log_.Take(); }

    test::TestEnvironment env_;
    test::RegistrySandbox registry_;
    test::LogCapture log_{env_.AppData()};
};

TEST_F(Registry, MissingValueOfAnExistingKeyReadsNothingAndLogsFourLines) {
    ASSERT_TRUE(registry_.CreateKey(HKEY_CURRENT_USER, kSetupSheet));
    Logged();
    std::wstring out = L"untouched";
    EXPECT_FALSE(GetRegistryValue(HKEY_CURRENT_USER, kSetupSheet, L"MillTemplateBeingUsed", out));
    EXPECT_EQ(out, L"untouched");
    EXPECT_THAT(Logged(), ElementsAre("GetRegistryValue", "HKEY_CURRENT_USER",
                                      "Software\\SolidWorks\\QUARROW CAM\\SetupSheet", "MillTemplateBeingUsed"));
}

TEST_F(Registry, WrittenValueReadsBackExactly) {
    ASSERT_TRUE(registry_.CreateKey(HKEY_CURRENT_USER, kSetupSheet));
    Logged();
    EXPECT_TRUE(SetRegistryValue(HKEY_CURRENT_USER, kSetupSheet, L"SaveStyleSheetTo", L"D:\\Templates\\"));
    std::wstring out;
    EXPECT_TRUE(GetRegistryValue(HKEY_CURRENT_USER, kSetupSheet, L"SaveStyleSheetTo", out));
    EXPECT_EQ(out, L"D:\\Templates\\");
    EXPECT_THAT(Logged(), ElementsAre("SetRegistryValue", "HKEY_CURRENT_USER",
                                      "Software\\SolidWorks\\QUARROW CAM\\SetupSheet", "SaveStyleSheetTo",
                                      "D:\\Templates\\", "SetRegistryValue Successfully", "GetRegistryValue",
                                      "HKEY_CURRENT_USER", "Software\\SolidWorks\\QUARROW CAM\\SetupSheet",
                                      "SaveStyleSheetTo", "D:\\Templates\\"));
    EXPECT_EQ(registry_.ReadString(HKEY_CURRENT_USER, kSetupSheet, L"SaveStyleSheetTo"), L"D:\\Templates\\");
}

TEST_F(Registry, WritingToAMissingKeyCreatesNothing) {
    Logged();
    EXPECT_FALSE(SetRegistryValue(HKEY_CURRENT_USER, k2020, L"SSTemplatePath", L"x"));
    EXPECT_FALSE(registry_.KeyExists(HKEY_CURRENT_USER, k2020));
    EXPECT_EQ(Logged().back(), "SetRegistryValue failed");
}

TEST_F(Registry, OddValuesReadSafely) {
    const wchar_t no_null[] = {L'a', L'b', L'c'};
    const BYTE odd[] = {'x', 0, 'y', 0, 'z'};
    const DWORD number = 0x00410042;  // as UTF-16: "BA"
    const std::wstring long_text(40000, L'L');
    struct Case {
        const wchar_t* name;
        DWORD type;
        const void* data;
        DWORD size;
        std::wstring expected;
    } cases[] = {
        {L"NoNull", REG_SZ, no_null, sizeof no_null, L"abc"},
        {L"OddBytes", REG_BINARY, odd, sizeof odd, L"xy"},
        {L"Number", REG_DWORD, &number, sizeof number, L"BA"},
        {L"EmbeddedNull", REG_MULTI_SZ, L"one\0two\0", 18, L"one"},
        {L"Empty", REG_SZ, L"", 0, L""},
        {L"Long", REG_SZ, long_text.c_str(), static_cast<DWORD>((long_text.size() + 1) * 2), long_text},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(registry_.SetRaw(HKEY_CURRENT_USER, L"Software\\Odd", c.name, c.type, c.data, c.size));
        std::wstring out = L"untouched";
        EXPECT_TRUE(GetRegistryValue(HKEY_CURRENT_USER, L"Software\\Odd", c.name, out));
        EXPECT_EQ(out, c.expected) << std::filesystem::path(c.name).string();
    }
}

TEST_F(Registry, TemplateFolderByEditionVersionAndMachineType) {
    registry_.SetString(HKEY_CURRENT_USER, kSetupSheet, L"SaveStyleSheetTo", L"Q:\\Sheets\\");
    registry_.SetString(HKEY_CURRENT_USER, L"Software\\Halvern\\Tornix\\Tornix 2025x64", L"SSTemplatePath", L"T25\\");
    registry_.SetString(HKEY_CURRENT_USER, L"Software\\Halvern\\Tornix\\Tornix 2026x64", L"SSTemplatePath", L"T26");
    struct Row {
        int type, branded, version;
        const wchar_t* folder;
    } rows[] = {
        {1, 1, -1, L"Q:\\Sheets\\Mill\\"},   {3, 1, 2025, L"Q:\\Sheets\\Turn\\"},
        {4, 1, 2026, L"Q:\\Sheets\\MillTurn\\"}, {2, 1, 2026, L"Q:\\Sheets\\\\"},
        {5, 1, 2026, L"Q:\\Sheets\\\\"},      {1, 0, 2025, L"T25\\Mill\\"},
        {1, 0, 2026, L"T26Mill\\"},  // stored without a trailing backslash: joined as it is
        {1, 0, 2024, L"Mill\\"},              {3, 0, -1, L"Turn\\"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(GetTemplateDirName(row.type, row.branded, row.version), row.folder)
            << row.type << " " << row.branded << " " << row.version;
    EXPECT_EQ(GetSetupSheetRegistryKey(0, 2024), L"");
}

TEST_F(Registry, ViewerFolderPerVersion) {
    registry_.SetString(HKEY_LOCAL_MACHINE, L"Software\\Halvern\\TornixVerrano\\Tornix 2026x64", L"TornixVerrano",
                        L"C:\\Program Files\\Halvern\\Verrano");
    EXPECT_EQ(GetViewerInstallFolder(2026), L"C:\\Program Files\\Halvern\\Verrano");
    EXPECT_EQ(GetViewerInstallFolder(2025), L"");
    Logged();
    EXPECT_EQ(GetViewerInstallFolder(-1), L"");
    EXPECT_THAT(Logged(), ElementsAre("GetRegistryValue", "HKEY_LOCAL_MACHINE",
                                      "Software\\Halvern\\TornixVerrano\\Tornix -1x64", "TornixVerrano"));
}

TEST_F(Registry, TemplateFolderSettingIsCopiedAtConnection) {
    struct Case {
        const char* name;
        const wchar_t* current_user;   // null: no value
        const wchar_t* local_machine;  // null: no value
        bool current_user_key;
        const wchar_t* expected_user_value;  // null: none
        const wchar_t* expected_2020;        // null: not written
        bool reads_local_machine;
    } cases[] = {
        {"current user has it", L"C:\\CU\\", L"C:\\LM\\", true, L"C:\\CU\\", L"C:\\CU\\", false},
        {"only local machine", nullptr, L"C:\\LM\\", true, L"C:\\LM\\", L"C:\\LM\\", true},
        {"empty current user value", L"", L"C:\\LM\\", true, L"C:\\LM\\", L"C:\\LM\\", true},
        {"neither", nullptr, nullptr, true, L"", nullptr, true},
        {"neither and no user key", nullptr, nullptr, false, nullptr, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from empty roots (both are the sandbox's scratch keys).
        ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software");
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software");
        test::RegistrySandbox& sandbox = registry_;
        if (c.current_user_key) {
            sandbox.CreateKey(HKEY_CURRENT_USER, kSetupSheet);
            sandbox.CreateKey(HKEY_CURRENT_USER, k2020);
        }
        if (c.current_user) sandbox.SetString(HKEY_CURRENT_USER, kSetupSheet, L"SaveStyleSheetTo", c.current_user);
        if (c.local_machine) sandbox.SetString(HKEY_LOCAL_MACHINE, kSetupSheet, L"SaveStyleSheetTo", c.local_machine);
        Logged();
        SyncTemplateFolderSetting();
        const auto lines = Logged();

        const auto user_value = sandbox.ReadString(HKEY_CURRENT_USER, kSetupSheet, L"SaveStyleSheetTo");
        EXPECT_EQ(user_value.has_value(), c.expected_user_value != nullptr);
        if (c.expected_user_value && user_value) {
            EXPECT_EQ(*user_value, c.expected_user_value);
        }
        const auto value_2020 = sandbox.ReadString(HKEY_CURRENT_USER, k2020, L"SSTemplatePath");
        EXPECT_EQ(value_2020.has_value(), c.expected_2020 != nullptr);
        if (c.expected_2020 && value_2020) {
            EXPECT_EQ(*value_2020, c.expected_2020);
        }
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "HKEY_LOCAL_MACHINE") > 0, c.reads_local_machine);
        const bool empty_logged =
            std::count(lines.begin(), lines.end(),
                       "Regsitry value is empty in HKEY_CURRENT_USER as well as HKEY_LOCAL_MACHINE") == 1;
        EXPECT_EQ(empty_logged, c.expected_2020 == nullptr);
        EXPECT_FALSE(sandbox.KeyExists(HKEY_CURRENT_USER, k2020) && !c.current_user_key) << "no key is created";
    }
}

}  // namespace
}  // namespace vrp
