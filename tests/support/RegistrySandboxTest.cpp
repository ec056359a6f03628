// The registry sandbox: code that opens HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE lands in this
// process's scratch keys, the real keys never see it, and nothing is left afterwards.
#include "tests/support/RegistrySandbox.h"
#include "tests/support/UiRobot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace vrp::test {
namespace {

using testing::HasSubstr;
using testing::Optional;
using testing::UnorderedElementsAre;

// The same relative path is used below the sandboxed and the real roots, so finding it tells which
// of them was written.
const wchar_t kProbeKey[] = L"Software\\VerranoSandboxProbe";

UniqueHkey RealCurrentUser() {
    UniqueHkey key;
    EXPECT_EQ(::RegOpenCurrentUser(KEY_ALL_ACCESS, key.put()), ERROR_SUCCESS);
    return key;
}

// Asks Windows directly instead of the sandbox's own KeyExists, so the check does not rest on the
// code it tests.
bool Exists(HKEY parent, const std::wstring& subkey) {
    UniqueHkey key;
    return ::RegOpenKeyExW(parent, subkey.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

// What code under test does: the plain Win32 calls on the predefined root.
void WriteProbe(HKEY root, const std::wstring& value) {
    UniqueHkey key;
    // A failed ASSERT leaves this helper but not the calling test, which goes on to its own
    // checks.
    ASSERT_EQ(::RegCreateKeyExW(root, kProbeKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(::RegSetValueExW(key.get(), L"Probe", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                               static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

// One row of the parameterized test: a predefined root and the name of the scratch key that must
// stand in for it.
struct Root {
    HKEY key;
    const wchar_t* scratch_name;
};
class RegistrySandboxRoots : public testing::TestWithParam<Root> {};

TEST_P(RegistrySandboxRoots, WritesLandInTheScratchKeyAndVanishAfterwards) {
    // Opened before the sandbox exists, so this handle keeps leading to the real key while the
    // roots are redirected.
    const UniqueHkey real = RealCurrentUser();
    // A key already there would make the checks after the sandbox fail for a reason that has
    // nothing to do with it.
    ASSERT_FALSE(Exists(GetParam().key, kProbeKey)) << "a probe key from elsewhere is in the way";
    // Kept outside the block, since the path is needed once the sandbox is gone.
    std::wstring scratch;
    {
        RegistrySandbox sandbox;
        scratch = sandbox.ScratchKeyPath();
        WriteProbe(GetParam().key, L"sandboxed");

        EXPECT_THAT(sandbox.ReadString(GetParam().key, kProbeKey, L"Probe"), Optional(std::wstring(L"sandboxed")));
        // Looks at the scratch key by its full path from the real root, which proves where the
        // write went; ReadString above follows the redirection and could not tell.
        EXPECT_TRUE(Exists(real.get(), scratch + L"\\" + GetParam().scratch_name + L"\\" + kProbeKey));
        EXPECT_FALSE(Exists(real.get(), kProbeKey)) << "the real key must stay untouched";
    }
    EXPECT_FALSE(Exists(GetParam().key, kProbeKey)) << "the real root is back";
    EXPECT_FALSE(Exists(real.get(), scratch)) << "the scratch keys are deleted";
}

INSTANTIATE_TEST_SUITE_P(Roots, RegistrySandboxRoots,
                         testing::Values(Root{HKEY_CURRENT_USER, L"HKCU"}, Root{HKEY_LOCAL_MACHINE, L"HKLM"}),
                         [](const testing::TestParamInfo<Root>& info) {
                             // The name becomes part of the test's name, which may hold letters
                             // and digits but no backslash or space.
                             return info.param.key == HKEY_CURRENT_USER ? "CurrentUser" : "LocalMachine";
                         });

// Parallel test processes each get their own keys: the names carry the process id, and every
// sandbox of a process starts out empty.
TEST(RegistrySandbox, EachSandboxHasFreshKeysOfItsOwn) {
    const std::wstring pid = std::to_wstring(::GetCurrentProcessId());
    std::wstring first_path;
    {
        RegistrySandbox first;
        first_path = first.ScratchKeyPath();
        EXPECT_THAT(first_path, HasSubstr(L"Software\\VerranoTests\\" + pid + L"-"));
        // Leaves a value behind on purpose, for the second sandbox not to find.
        ASSERT_TRUE(first.SetString(HKEY_LOCAL_MACHINE, L"Software\\Left", L"Value", L"from the first"));
    }
    RegistrySandbox second;
    EXPECT_NE(second.ScratchKeyPath(), first_path);
    EXPECT_FALSE(second.KeyExists(HKEY_LOCAL_MACHINE, L"Software\\Left"));
    // The parent is missing as well: a new scratch root has none of the keys a real one starts
    // with.
    EXPECT_FALSE(second.KeyExists(HKEY_LOCAL_MACHINE, L"Software"));
    // Second is still alive here, so the constructor refuses before it touches any key.
    EXPECT_THROW(RegistrySandbox{}, std::logic_error) << "one sandbox at a time";
}

TEST(RegistrySandbox, HelpersReadBackWhatTheyWrite) {
    RegistrySandbox sandbox;
    const std::wstring key = L"Software\\Halvern\\Probe";
    ASSERT_TRUE(sandbox.SetString(HKEY_CURRENT_USER, key, L"Text", L"C:\\Templates"));
    // The variable must come back unexpanded, which the check below compares literally.
    ASSERT_TRUE(sandbox.SetString(HKEY_CURRENT_USER, key, L"Expand", L"%APPDATA%\\x", REG_EXPAND_SZ));
    ASSERT_TRUE(sandbox.SetString(HKEY_CURRENT_USER, key, L"Empty", L""));
    ASSERT_TRUE(sandbox.SetDword(HKEY_CURRENT_USER, key, L"Number", 2026));
    ASSERT_TRUE(sandbox.CreateKey(HKEY_CURRENT_USER, key + L"\\Child"));

    EXPECT_THAT(sandbox.ReadString(HKEY_CURRENT_USER, key, L"Text"), Optional(std::wstring(L"C:\\Templates")));
    EXPECT_THAT(sandbox.ReadString(HKEY_CURRENT_USER, key, L"Expand"), Optional(std::wstring(L"%APPDATA%\\x")));
    // An empty text is a value that exists; it must not be confused with a missing one, which
    // gives nullopt.
    EXPECT_THAT(sandbox.ReadString(HKEY_CURRENT_USER, key, L"Empty"), Optional(std::wstring()));
    EXPECT_THAT(sandbox.ReadDword(HKEY_CURRENT_USER, key, L"Number"), Optional(2026u));
    EXPECT_EQ(sandbox.ReadString(HKEY_CURRENT_USER, key, L"Number"), std::nullopt) << "a number is no text";
    EXPECT_EQ(sandbox.ReadString(HKEY_CURRENT_USER, key, L"Missing"), std::nullopt);
    EXPECT_EQ(sandbox.ReadDword(HKEY_CURRENT_USER, key + L"\\Nowhere", L"Number"), std::nullopt);
    // Windows promises no order for the names, so the lists are compared without one. The child
    // key belongs to the other list and must not show up here.
    EXPECT_THAT(sandbox.ValueNames(HKEY_CURRENT_USER, key), UnorderedElementsAre(L"Text", L"Expand", L"Empty", L"Number"));
    EXPECT_THAT(sandbox.SubkeyNames(HKEY_CURRENT_USER, key), UnorderedElementsAre(L"Child"));
}

// Later tests show boxes while the sandbox is up; Windows itself must still find its settings.
TEST(RegistrySandbox, MessageBoxesStillWorkInside) {
    RegistrySandbox sandbox;
    UiRobot robot;
    // MessageBoxW does not return until the box is closed, so the answer has to be arranged
    // beforehand.
    robot.Answer(IDYES);
    EXPECT_EQ(::MessageBoxW(nullptr, L"Inside the sandbox", L"Sandbox", MB_YESNO | MB_ICONQUESTION), IDYES);
    // The return value alone would not show which box was answered, so the count and the text are
    // checked too.
    ASSERT_EQ(robot.Boxes().size(), 1u);
    EXPECT_EQ(robot.Boxes()[0].text, L"Inside the sandbox");
}

}  // namespace
}  // namespace vrp::test
