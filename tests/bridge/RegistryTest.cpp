// The registry helpers and the template folder settings, against a per-test registry sandbox;
// what they log is part of what support relies on.
#include "bridge/RegistryValues.h"
#include "bridge/TemplateSettings.h"
#include "com/UniqueAny.h"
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

// Writes known values into the registry sandbox, calls a bridge function, then compares the
// result, the stored values and the logged lines. The helper tests come first, since the folder
// lookups and the copy to the 2020 key are expected to treat values the way those helpers do.
// Tests that compare log lines empty the log after preparing the registry, so that only the lines
// of the call under test remain. Stored results are read back through the sandbox or as raw bytes,
// not through the helper being tested.
constexpr wchar_t kSetupSheet[] = L"Software\\SolidWorks\\QUARROW CAM\\SetupSheet";
// The key of an older release, whose SSTemplatePath receives the copied folder in the sync tests.
constexpr wchar_t k2020[] = L"Software\\SolidWorks\\QUARROW CAM\\2020";

// A value's type and bytes as stored; nullopt when there is none.
using RawBytes = std::pair<DWORD, std::vector<BYTE>>;
// Reads without interpreting anything, so a test can tell that both type and bytes are unchanged;
// a text comparison would miss a REG_EXPAND_SZ value rewritten as REG_SZ. A missing key and a
// missing value both give nullopt.
std::optional<RawBytes> RawValue(HKEY root, const wchar_t* key, const wchar_t* name) {
    UniqueHkey opened;
    if (::RegOpenKeyExW(root, key, 0, KEY_READ, opened.put()) != ERROR_SUCCESS) return std::nullopt;
    DWORD type = REG_NONE, size = 0;
    // The first query passes no buffer and only learns the size; the second fetches the bytes into
    // a buffer of that size.
    if (::RegQueryValueExW(opened.get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    std::vector<BYTE> data(size);
    if (::RegQueryValueExW(opened.get(), name, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    // The second query sets size to the bytes it really delivered, so the vector is trimmed to
    // match.
    data.resize(size);
    return RawBytes{type, std::move(data)};
}

class Registry : public ::testing::Test {
protected:
    // Taking the lines also removes them, so a bare call serves to drop what the setup logged. The
    // exact line lists below depend on that.
    std::vector<std::string> Logged() { return log_.Take(); }

    // Members are built in the order declared, and log_ needs env_.AppData(), so env_ must stay
    // above it.
    test::TestEnvironment env_;
    test::RegistrySandbox registry_;
    test::LogCapture log_{env_.AppData()};
};

// The out parameter keeps its old content on failure, which is why it starts as a recognisable
// text and not as an empty string. Four lines name the call, root, key and value; there is no
// fifth line because nothing was read.
TEST_F(Registry, MissingValueOfAnExistingKeyReadsNothingAndLogsFourLines) {
    ASSERT_TRUE(registry_.CreateKey(HKEY_CURRENT_USER, kSetupSheet));
    Logged();
    std::wstring out = L"untouched";
    EXPECT_FALSE(GetRegistryValue(HKEY_CURRENT_USER, kSetupSheet, L"MillTemplateBeingUsed", out));
    EXPECT_EQ(out, L"untouched");
    EXPECT_THAT(Logged(), ElementsAre("GetRegistryValue", "HKEY_CURRENT_USER",
                                      "Software\\SolidWorks\\QUARROW CAM\\SetupSheet", "MillTemplateBeingUsed"));
}

// Both helpers log the value text as well as where it lives, and the write adds a success line:
// six lines for the write, then five for the read, in that order.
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
    // Reads through the sandbox too, so a write and a read that were wrong in the same way could
    // not pass together.
    EXPECT_EQ(registry_.ReadString(HKEY_CURRENT_USER, kSetupSheet, L"SaveStyleSheetTo"), L"D:\\Templates\\");
}

// The key is left out on purpose: a write needs an existing key and reports failure without one.
// The sync test relies on this as well, when it expects no 2020 key to appear.
TEST_F(Registry, WritingToAMissingKeyCreatesNothing) {
    Logged();
    EXPECT_FALSE(SetRegistryValue(HKEY_CURRENT_USER, k2020, L"SSTemplatePath", L"x"));
    EXPECT_FALSE(registry_.KeyExists(HKEY_CURRENT_USER, k2020));
    EXPECT_EQ(Logged().back(), "SetRegistryValue failed");
}

// Only string values are text: the bytes of a number, a blob or a list would otherwise pass for
// a path. String data need not end in a null character nor hold whole characters.
TEST_F(Registry, StringValuesReadAsTextAndOtherTypesAsMissing) {
    // VRP_BIG fits in a variable on its own, but used twice it expands to 40000 characters, more
    // than the 32K that ExpandEnvironmentStringsW handles.
    test::TestEnvironment::SetVariable(L"VRP_SHEETS", L"D:\\Sheets");
    test::TestEnvironment::SetVariable(L"VRP_BIG", std::wstring(20000, L'B'));
    const wchar_t no_null[] = {L'a', L'b', L'c'};
    // Five bytes make two whole UTF-16 characters and half of a third, so as REG_SZ this must read
    // as "xy". The same bytes stored as REG_BINARY must read as missing.
    const BYTE odd[] = {'x', 0, 'y', 0, 'z'};
    const wchar_t expand_no_null[] = {L'%', L'V', L'R', L'P', L'_', L'S', L'H', L'E', L'E', L'T', L'S', L'%'};
    const DWORD number = 0x00410042;  // as UTF-16: "BA"
    // Stored low byte first, so taken for UTF-16 it would read "DABC", a plausible text that must
    // not be returned.
    const ULONGLONG wide_number = 0x0043004200410044ull;
    // These strings are named variables because the cases keep bare pointers into them, which must
    // stay valid until the loop ends. At 40000 characters a plain string still reads whole; the
    // length limit concerns expansion only.
    const std::wstring long_text(40000, L'L');
    const std::wstring long_expand = L"%VRP_SHEETS%" + long_text;
    const std::wstring text(L"C:\\Sheets\\");
    // Registry sizes are in bytes and here include the terminating null: the 18 characters of
    // "%VRP_SHEETS%\Mill\" give (18 + 1) * 2 = 38.
    auto bytes = [](const std::wstring& s) { return static_cast<DWORD>((s.size() + 1) * sizeof(wchar_t)); };
    // The size is given apart from the data so that a row can store text without its null, with an
    // odd byte count, or with a null in the middle. "one\0two" with 16 bytes is eight characters,
    // of which only "one" is expected back.
    struct Case {
        const wchar_t* name;
        DWORD type;
        const void* data;
        DWORD size;
        std::optional<std::wstring> expected;  // nullopt: reads as missing
    } cases[] = {
        {L"NoNull", REG_SZ, no_null, sizeof no_null, L"abc"},
        {L"OddBytes", REG_SZ, odd, sizeof odd, L"xy"},
        {L"EmbeddedNull", REG_SZ, L"one\0two", 16, L"one"},
        {L"Empty", REG_SZ, L"", 0, L""},
        {L"Long", REG_SZ, long_text.c_str(), bytes(long_text), long_text},
        {L"Expanded", REG_EXPAND_SZ, L"%VRP_SHEETS%\\Mill\\", bytes(L"%VRP_SHEETS%\\Mill\\"), L"D:\\Sheets\\Mill\\"},
        {L"ExpandedWithoutNull", REG_EXPAND_SZ, expand_no_null, sizeof expand_no_null, L"D:\\Sheets"},
        {L"UnknownVariableStays", REG_EXPAND_SZ, L"%VRP_NOT_SET%\\", bytes(L"%VRP_NOT_SET%\\"), L"%VRP_NOT_SET%\\"},
        {L"ExpandedPlain", REG_EXPAND_SZ, text.c_str(), bytes(text), text},
        // Beyond what ExpandEnvironmentStringsW can hold: cut short, it would be another path.
        {L"ExpandSourceTooLong", REG_EXPAND_SZ, long_expand.c_str(), bytes(long_expand), std::nullopt},
        {L"ExpandResultTooLong", REG_EXPAND_SZ, L"%VRP_BIG%%VRP_BIG%", bytes(L"%VRP_BIG%%VRP_BIG%"), std::nullopt},
        {L"Number", REG_DWORD, &number, sizeof number, std::nullopt},
        {L"WideNumber", REG_QWORD, &wide_number, sizeof wide_number, std::nullopt},
        {L"Binary", REG_BINARY, odd, sizeof odd, std::nullopt},
        {L"List", REG_MULTI_SZ, L"one\0two\0", 18, std::nullopt},
        {L"None", REG_NONE, L"abc", 8, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::filesystem::path(c.name).string());
        ASSERT_TRUE(registry_.SetRaw(HKEY_CURRENT_USER, L"Software\\Odd", c.name, c.type, c.data, c.size));
        Logged();
        std::wstring out = L"untouched";
        // The return value and the out text are checked separately: an empty string is a
        // successful read that yields "", whereas a missing one returns false and leaves
        // "untouched".
        EXPECT_EQ(GetRegistryValue(HKEY_CURRENT_USER, L"Software\\Odd", c.name, out), c.expected.has_value());
        EXPECT_EQ(out, c.expected.value_or(L"untouched"));
        const auto lines = Logged();
        // Four lines say what was asked for; the fifth is the value or, for a rejected one, the
        // reason. A value that does not exist at all stops at four.
        ASSERT_EQ(lines.size(), 5u);
        // A value that reads as missing says why, and none of its bytes reach the log.
        if (!c.expected) {
            EXPECT_EQ(lines.back().rfind("Registry value ", 0), 0u) << lines.back();
        }
    }
    test::TestEnvironment::SetVariable(L"VRP_SHEETS", L"");
    test::TestEnvironment::SetVariable(L"VRP_BIG", L"");
}

// The folder is the stored base, the machine type's name and a backslash, joined with no separator
// added. The branded edition takes its base from SetupSheet whatever the version, the other one
// from the key of its year. Type 1 with the branded edition gives "Q:\Sheets\" + "Mill" + "\";
// types 2 and 5 add no name, hence the double backslash at the end.
TEST_F(Registry, TemplateFolderByEditionVersionAndMachineType) {
    registry_.SetString(HKEY_CURRENT_USER, kSetupSheet, L"SaveStyleSheetTo", L"Q:\\Sheets\\");
    registry_.SetString(HKEY_CURRENT_USER, L"Software\\Halvern\\Tornix\\Tornix 2025x64", L"SSTemplatePath", L"T25\\");
    registry_.SetString(HKEY_CURRENT_USER, L"Software\\Halvern\\Tornix\\Tornix 2026x64", L"SSTemplatePath", L"T26");
    // A version of -1 has no year key of its own here, so the unbranded row with it gets an empty
    // base and just "Turn\".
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
        EXPECT_EQ(GetTemplateDirName(row.type, {row.branded ? &kQuarrowCam : &kTornix, row.version}), row.folder)
            << row.type << " " << row.branded << " " << row.version;
    // An empty key path, in line with the 2024 row above, whose result is the bare "Mill\".
    EXPECT_EQ(GetSetupSheetRegistryKey({&kTornix, 2024}), L"");
}

// The viewer is looked up in the machine root by version alone, so both editions find the same
// folder. A version with no stored value gives an empty string.
TEST_F(Registry, ViewerFolderPerVersion) {
    registry_.SetString(HKEY_LOCAL_MACHINE, L"Software\\Halvern\\TornixVerrano\\Tornix 2026x64", L"TornixVerrano",
                        L"C:\\Program Files\\Halvern\\Verrano");
    for (const CamEdition* edition : {&kQuarrowCam, &kTornix}) {
        EXPECT_EQ(GetViewerInstallFolder({edition, 2026}), L"C:\\Program Files\\Halvern\\Verrano");
        EXPECT_EQ(GetViewerInstallFolder({edition, 2025}), L"");
    }
    Logged();
    // Version -1 is not filtered out beforehand: it is formatted into the key path as "Tornix
    // -1x64" and the lookup simply finds nothing, which the four log lines show.
    EXPECT_EQ(GetViewerInstallFolder({&kTornix, -1}), L"");
    EXPECT_THAT(Logged(), ElementsAre("GetRegistryValue", "HKEY_LOCAL_MACHINE",
                                      "Software\\Halvern\\TornixVerrano\\Tornix -1x64", "TornixVerrano"));
}

// The user's value is tried first, and the machine root is read only if that is missing or empty.
// A machine folder that qualifies is written to the user's SetupSheet and to the 2020 key. A user
// value that has text but does not qualify ends the search: "Sheets\" is neither copied nor
// replaced from the machine root. To qualify, the text must start with drive, colon and backslash,
// so "D:Sheets\" fails, and "%VRP_SHEETS%" inside it disqualifies it while the lone percent sign
// in "D:\100% done\" does not.
TEST_F(Registry, TemplateFolderSettingIsCopiedAtConnection) {
    test::TestEnvironment::SetVariable(L"VRP_SHEETS", L"D:\\Sheets");
    struct Case {
        const char* name;
        const wchar_t* current_user;   // null: no value
        const wchar_t* local_machine;  // null: no value
        // False leaves out both user keys, to show that the sync creates neither the values nor
        // the 2020 key.
        bool current_user_key;
        const wchar_t* expected_user_value;  // null: none
        const wchar_t* expected_2020;        // null: not written
        bool reads_local_machine;
        // Expected only when both roots are missing or empty; a machine value that is present but
        // not copied does not count as empty.
        bool logs_empty;
    } cases[] = {
        {"current user has it", L"C:\\CU\\", L"C:\\LM\\", true, L"C:\\CU\\", L"C:\\CU\\", false, false},
        {"only local machine", nullptr, L"C:\\LM\\", true, L"C:\\LM\\", L"C:\\LM\\", true, false},
        {"empty current user value", L"", L"C:\\LM\\", true, L"C:\\LM\\", L"C:\\LM\\", true, false},
        // Nothing to copy is nothing written: no empty value appears where there was none.
        {"neither", nullptr, nullptr, true, nullptr, nullptr, true, true},
        {"neither and no user key", nullptr, nullptr, false, nullptr, nullptr, true, true},
        {"empty in both", L"", L"", true, L"", nullptr, true, true},
        // Only a folder on a drive is copied, from either root.
        {"relative", L"Sheets\\", nullptr, true, L"Sheets\\", nullptr, false, false},
        {"relative to a drive's current folder", L"D:Sheets\\", nullptr, true, L"D:Sheets\\", nullptr, false, false},
        {"relative to the current drive's root", L"\\Sheets\\", nullptr, true, L"\\Sheets\\", nullptr, false, false},
        {"a share", L"\\\\server\\share\\Sheets\\", nullptr, true, L"\\\\server\\share\\Sheets\\", nullptr, false,
         false},
        {"a long-path prefix", L"\\\\?\\D:\\Sheets\\", nullptr, true, L"\\\\?\\D:\\Sheets\\", nullptr, false, false},
        {"unexpanded text", L"%VRP_SHEETS%\\", nullptr, true, L"%VRP_SHEETS%\\", nullptr, false, false},
        {"unexpanded inside a drive folder", L"D:\\%VRP_SHEETS%\\", nullptr, true, L"D:\\%VRP_SHEETS%\\", nullptr,
         false, false},
        {"a percent sign in a folder name", L"D:\\100% done\\", nullptr, true, L"D:\\100% done\\",
         L"D:\\100% done\\", false, false},
        {"relative in the machine root only", nullptr, L"Sheets\\", true, nullptr, nullptr, true, false},
        {"a share in the machine root, empty for the user", L"", L"\\\\server\\Sheets\\", true, L"", nullptr, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from empty roots (both are the sandbox's scratch keys).
        ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software");
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software");
        test::RegistrySandbox& sandbox = registry_;
        // Writing needs existing keys, so without these two the copy could not succeed in the rows
        // that expect it.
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
        // Presence is compared before content, because an empty value and no value are different
        // results: "empty in both" keeps its "", while "neither" must still have none.
        EXPECT_EQ(user_value.has_value(), c.expected_user_value != nullptr);
        if (c.expected_user_value && user_value) {
            EXPECT_EQ(*user_value, c.expected_user_value);
        }
        const auto value_2020 = sandbox.ReadString(HKEY_CURRENT_USER, k2020, L"SSTemplatePath");
        EXPECT_EQ(value_2020.has_value(), c.expected_2020 != nullptr);
        if (c.expected_2020 && value_2020) {
            EXPECT_EQ(*value_2020, c.expected_2020);
        }
        // The helper logs the root it reads, so a line with this name shows that the machine root
        // was consulted.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "HKEY_LOCAL_MACHINE") > 0, c.reads_local_machine);
        const bool empty_logged =
            std::count(lines.begin(), lines.end(),
                       "Regsitry value is empty in HKEY_CURRENT_USER as well as HKEY_LOCAL_MACHINE") == 1;
        EXPECT_EQ(empty_logged, c.logs_empty);
        // This can fail only in the row without user keys; in the others the test made the 2020
        // key itself.
        EXPECT_FALSE(sandbox.KeyExists(HKEY_CURRENT_USER, k2020) && !c.current_user_key) << "no key is created";
    }
    test::TestEnvironment::SetVariable(L"VRP_SHEETS", L"");
}

// A folder setting that is not a string is the CAM's or the user's: it is not replaced, and it
// does not reach the older release's setting, which already holds a good path.
TEST_F(Registry, TemplateFolderSettingOfAnotherTypeIsNeitherOverwrittenNorCopied) {
    test::TestEnvironment::SetVariable(L"VRP_SHEETS", L"D:\\Sheets");
    const DWORD number = 0x00410042;
    const ULONGLONG wide_number = 0x0043004200410044ull;
    // Bytes that would read as "Gar" if taken for UTF-16 text.
    const BYTE blob[] = {'G', 0, 'a', 0, 'r', 0};
    const std::wstring expand = L"%VRP_SHEETS%\\";
    struct Raw {
        DWORD type;
        const void* data;
        DWORD size;
    };
    // A user value that is not a string counts as missing, so the search goes on to the machine
    // root: with a number there and "E:\LM\" in the machine root, the 2020 key gets "E:\LM\".
    // Unlike a value that is really absent, the number itself is not filled in. The expandable row
    // is a string, so its expanded form "D:\Sheets\" is copied while the user's value keeps the
    // variable name.
    struct Case {
        const char* name;
        Raw current_user;
        std::optional<Raw> local_machine;
        const wchar_t* expected_2020;
    } cases[] = {
        {"number", {REG_DWORD, &number, sizeof number}, std::nullopt, L"C:\\Valid\\"},
        {"wide number", {REG_QWORD, &wide_number, sizeof wide_number}, std::nullopt, L"C:\\Valid\\"},
        {"blob", {REG_BINARY, blob, sizeof blob}, std::nullopt, L"C:\\Valid\\"},
        {"list", {REG_MULTI_SZ, L"A:\\\0B:\\\0", 18}, std::nullopt, L"C:\\Valid\\"},
        {"number in both roots", {REG_DWORD, &number, sizeof number}, Raw{REG_BINARY, blob, sizeof blob},
         L"C:\\Valid\\"},
        {"number, text in the machine root", {REG_DWORD, &number, sizeof number},
         Raw{REG_SZ, L"E:\\LM\\", 14}, L"E:\\LM\\"},
        {"expandable", {REG_EXPAND_SZ, expand.c_str(), static_cast<DWORD>((expand.size() + 1) * 2)}, std::nullopt,
         L"D:\\Sheets\\"},
    };
    // Puts a row's input into the form RawValue returns, so that type and bytes are compared in
    // one step.
    const auto stored = [](const Raw& raw) {
        const BYTE* bytes = static_cast<const BYTE*>(raw.data);
        return std::optional<RawBytes>(RawBytes{raw.type, std::vector<BYTE>(bytes, bytes + raw.size)});
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software");
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software");
        // A good path is there beforehand, so a row expecting "C:\Valid\" shows that the sync left
        // it alone and did not blank it.
        ASSERT_TRUE(registry_.SetString(HKEY_CURRENT_USER, k2020, L"SSTemplatePath", L"C:\\Valid\\"));
        ASSERT_TRUE(registry_.SetRaw(HKEY_CURRENT_USER, kSetupSheet, L"SaveStyleSheetTo", c.current_user.type,
                                     c.current_user.data, c.current_user.size));
        if (c.local_machine) {
            ASSERT_TRUE(registry_.SetRaw(HKEY_LOCAL_MACHINE, kSetupSheet, L"SaveStyleSheetTo", c.local_machine->type,
                                         c.local_machine->data, c.local_machine->size));
        }
        SyncTemplateFolderSetting();
        EXPECT_EQ(registry_.ReadString(HKEY_CURRENT_USER, k2020, L"SSTemplatePath"), c.expected_2020);
        // Compared raw, since a text read would treat the number, blob and list rows as missing
        // and could not show that they survived.
        EXPECT_EQ(RawValue(HKEY_CURRENT_USER, kSetupSheet, L"SaveStyleSheetTo"), stored(c.current_user))
            << "the user's own value is left as it was";
    }
    test::TestEnvironment::SetVariable(L"VRP_SHEETS", L"");
}

}  // namespace
}  // namespace vrp
