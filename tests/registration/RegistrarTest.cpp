// The registrar and the server registration sequence, with scripts of the test's own, inside a
// registry sandbox.
#include "com/Registrar.h"
#include "com/ServerRegistration.h"
#include "tests/registration/ReadOnlyKey.h"
#include "tests/registration/RegistrySnapshot.h"
#include "tests/support/RegistrySandbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vrp::test {
namespace {

using reg::DefaultNumber;
using reg::DefaultString;
using reg::KeyRule;
using reg::Mode;
using reg::String;

// Everything the tests write lives below HKCU\Probe of the sandbox.
const reg::Script& ProbeScript() {
    // Built on the first call and shared by the tests that use it. Between them the entries cover
    // the three kinds of key: NoRemove (Probe and %NAME%), ForceRemove (Forced) and keys without a
    // rule (Plain, Child, Empty).
    static const reg::Script script = {{HKEY_CURRENT_USER,
                                        {{.name = L"Probe",
                                          .rule = KeyRule::NoRemove,
                                          .subkeys = {
                                              {.name = L"Forced",
                                               .rule = KeyRule::ForceRemove,
                                               .values = {DefaultNumber(0), String(L"Path", L"%MODULE%")},
                                               .subkeys = {{.name = L"Empty"}}},
                                              {.name = L"Plain",
                                               .values = {DefaultString(L"100%% %NAME%"), String(L"Kept", L"x")},
                                               .subkeys = {{.name = L"Child", .values = {DefaultString(L"c")}}}},
                                              {.name = L"%NAME%", .rule = KeyRule::NoRemove,
                                               .values = {String(L"Mine", L"m")}},
                                          }}}}};
    return script;
}

// The names stand here without the percent signs that surround them in a script: %NAME% in a key
// name or a text becomes Named. A doubled %% is a literal percent sign and needs no entry.
const reg::Replacements kReplacements = {{L"MODULE", L"C:\\Add-in\\Probe.dll"}, {L"NAME", L"Named"}};

// Reads the whole of HKEY_CURRENT_USER rather than Probe alone, so a key written in the wrong
// place shows up as unexpected.
RegistrySnapshot Probe() { return TakeSnapshot(HKEY_CURRENT_USER, L"HKCU"); }

// What ProbeScript must leave with kReplacements: DefaultNumber(0) prints as d:0, and "100%%
// %NAME%" has become "100% Named". Keys without values are listed with an empty map, because a key
// that is absent from the expectation counts as a difference.
const RegistrySnapshot kProbeRegistered = {
    {L"HKCU\\Probe", {}},
    {L"HKCU\\Probe\\Forced", {{L"", L"d:0"}, {L"Path", L"s:C:\\Add-in\\Probe.dll"}}},
    {L"HKCU\\Probe\\Forced\\Empty", {}},
    {L"HKCU\\Probe\\Plain", {{L"", L"s:100% Named"}, {L"Kept", L"s:x"}}},
    {L"HKCU\\Probe\\Plain\\Child", {{L"", L"s:c"}}},
    {L"HKCU\\Probe\\Named", {{L"Mine", L"s:m"}}},
};

TEST(Registrar, WritesEveryKeyAndValueWithTheReplacementsMade) {
    RegistrySandbox sandbox;
    ASSERT_EQ(S_OK, reg::RunScript(ProbeScript(), kReplacements, Mode::Register));
    EXPECT_EQ("", Differences(kProbeRegistered, Probe()));
}

// A ForceRemove key is written afresh, so a second registration drops what the first left
// there; other keys are written over in place.
TEST(Registrar, RegisteringAgainRewritesForceRemoveKeys) {
    RegistrySandbox sandbox;
    ASSERT_EQ(S_OK, reg::RunScript(ProbeScript(), kReplacements, Mode::Register));
    // Two disturbances with different cures: the extra key below Forced can only go by deleting
    // that tree, while the changed value in Plain merely has to be overwritten. The second run
    // must therefore give the same snapshot as a first one.
    ASSERT_TRUE(sandbox.SetString(HKEY_CURRENT_USER, L"Probe\\Forced\\Stale", L"", L"old"));
    ASSERT_TRUE(sandbox.SetString(HKEY_CURRENT_USER, L"Probe\\Plain", L"Kept", L"changed"));
    ASSERT_EQ(S_OK, reg::RunScript(ProbeScript(), kReplacements, Mode::Register));
    EXPECT_EQ("", Differences(kProbeRegistered, Probe()));
}

TEST(Registrar, UnregisteringRemovesWhatWasWrittenAndKeepsWhatOthersAdded) {
    const struct {
        const char* label;
        // The key path is relative to HKEY_CURRENT_USER, unlike the paths in left, which start
        // with the HKCU label. The data is the same "t" in every case and therefore reads s:t in
        // left.
        std::vector<std::pair<std::wstring, std::wstring>> added;  // key, value name: set before unregistering
        RegistrySnapshot left;
    } cases[] = {
        {"nothing added: only the NoRemove keys stay", {}, {{L"HKCU\\Probe", {}}, {L"HKCU\\Probe\\Named", {}}}},
        {"a ForceRemove key goes with what others put below it",
         {{L"Probe\\Forced\\Theirs", L"V"}},
         {{L"HKCU\\Probe", {}}, {L"HKCU\\Probe\\Named", {}}}},
        {"a plain key that holds a value of somebody else's stays with that value only",
         {{L"Probe\\Plain", L"Theirs"}},
         {{L"HKCU\\Probe", {}}, {L"HKCU\\Probe\\Named", {}}, {L"HKCU\\Probe\\Plain", {{L"Theirs", L"s:t"}}}}},
        {"a plain key that holds a subkey of somebody else's stays with that subkey only",
         {{L"Probe\\Plain\\Child\\Theirs", L""}},
         {{L"HKCU\\Probe", {}},
          {L"HKCU\\Probe\\Named", {}},
          {L"HKCU\\Probe\\Plain", {}},
          {L"HKCU\\Probe\\Plain\\Child", {}},
          {L"HKCU\\Probe\\Plain\\Child\\Theirs", {{L"", L"s:t"}}}}},
        {"a NoRemove key keeps somebody else's values, loses ours",
         {{L"Probe\\Named", L"Theirs"}},
         {{L"HKCU\\Probe", {}}, {L"HKCU\\Probe\\Named", {{L"Theirs", L"s:t"}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Made anew for each case, so that what one case adds cannot be found by the next.
        RegistrySandbox sandbox;
        ASSERT_EQ(S_OK, reg::RunScript(ProbeScript(), kReplacements, Mode::Register));
        // Setting a value below a key that is not there creates the key too, which is how the
        // cases make Theirs. A failed ASSERT leaves the whole test function, so the remaining
        // cases do not run; the trace above names the case it happened in.
        for (const auto& [key, value] : c.added) ASSERT_TRUE(sandbox.SetString(HKEY_CURRENT_USER, key, value, L"t"));
        EXPECT_EQ(S_OK, reg::RunScript(ProbeScript(), kReplacements, Mode::Unregister));
        EXPECT_EQ("", Differences(c.left, Probe()));
    }
}

// Unregistering what is not (or no longer) there is success and creates nothing.
TEST(Registrar, WhatIsNotThereIsAlreadyUnregistered) {
    RegistrySandbox sandbox;
    // Nothing has been registered yet. The empty expectation also rules out that the NoRemove key
    // Probe gets created on the way to its subkeys.
    EXPECT_EQ(S_OK, reg::RunScript(ProbeScript(), kReplacements, Mode::Unregister));
    EXPECT_EQ("", Differences({}, Probe()));

    ASSERT_EQ(S_OK, reg::RunScript(ProbeScript(), kReplacements, Mode::Register));
    // Takes away a subkey and, below, a value that the script wrote, so that unregistering meets a
    // registration that is only partly there.
    ASSERT_EQ(::RegDeleteTreeW(HKEY_CURRENT_USER, L"Probe\\Plain\\Child"), ERROR_SUCCESS);
    // RegDeleteValueW takes a value name, not a path: this asks for a value called "Probe\Named"
    // directly in HKEY_CURRENT_USER. To delete a value of the key Named, the key has to be opened
    // first, as the next lines do.
    ASSERT_EQ(::RegDeleteValueW(HKEY_CURRENT_USER, L"Probe\\Named"), ERROR_FILE_NOT_FOUND) << "no such value";
    UniqueHkey named;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, L"Probe\\Named", 0, KEY_SET_VALUE, named.put()), ERROR_SUCCESS);
    ASSERT_EQ(::RegDeleteValueW(named.get(), L"Mine"), ERROR_SUCCESS);
    // The first run works around the gaps made above; the second finds only the two NoRemove keys,
    // already without the script's values.
    EXPECT_EQ(S_OK, reg::RunScript(ProbeScript(), kReplacements, Mode::Unregister));
    EXPECT_EQ(S_OK, reg::RunScript(ProbeScript(), kReplacements, Mode::Unregister)) << "twice";
    EXPECT_EQ("", Differences({{L"HKCU\\Probe", {}}, {L"HKCU\\Probe\\Named", {}}}, Probe()));
}

TEST(Registrar, AScriptThatCannotBeExpandedWritesNothing) {
    const struct {
        const char* label;
        reg::Key key;
    } cases[] = {
        {"unknown replacement in a text", {.name = L"K", .values = {DefaultString(L"%NOSUCH%")}}},
        {"unknown replacement in a key name", {.name = L"%NOSUCH%"}},
        {"a lone percent sign", {.name = L"K", .values = {String(L"V", L"50%")}}},
        {"a key name with a backslash", {.name = L"A\\B"}},
        {"an empty key name", {.name = L""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RegistrySandbox sandbox;
        // The valid key First stands before the broken one. It must be missing from the snapshot
        // too, which shows that the script is checked as a whole before the first write and not
        // key by key.
        const reg::Script script = {{HKEY_CURRENT_USER, {{.name = L"First"}, {.name = L"Probe", .subkeys = {c.key}}}}};
        EXPECT_EQ(E_INVALIDARG, reg::RunScript(script, kReplacements, Mode::Register));
        // Unregistering has to refuse the same script, with the same error, instead of removing
        // the part that can be expanded.
        EXPECT_EQ(E_INVALIDARG, reg::RunScript(script, kReplacements, Mode::Unregister));
        EXPECT_EQ("", Differences({}, Probe()));
    }
}

// The first registry call that fails ends the run with its error; nothing after it is written.
TEST(Registrar, TheFirstRefusedCallEndsTheRunWithItsError) {
    RegistrySandbox sandbox;
    // Before, Refused and After are siblings in script order, so the snapshot tells how far the
    // run came: Before written, Refused stopped at, After not reached.
    const reg::Script script = {{HKEY_CURRENT_USER,
                                 {{.name = L"Before", .values = {DefaultString(L"b")}},
                                  {.name = L"Refused", .subkeys = {{.name = L"Child"}}},
                                  {.name = L"After"}}}};
    // Declared after the sandbox and so destroyed before it, which gives the key its own security
    // back in time for the sandbox to delete it. It also creates the key, which is why Refused is
    // in the expected snapshot although the script failed there.
    const ReadOnlyKey refused(HKEY_CURRENT_USER, L"Refused");
    EXPECT_EQ(E_ACCESSDENIED, reg::RunScript(script, {}, Mode::Register));
    EXPECT_EQ("", Differences({{L"HKCU\\Before", {{L"", L"s:b"}}}, {L"HKCU\\Refused", {}}}, Probe()));
}

// The sequence of a server with three classes: scripts in table order, then the type library;
// unregistering in reverse order. The type library step sees the thread locale.
struct SequenceProbe {
    // One entry per call of the type library step, in call order; locales grows in step with it,
    // so equal indexes belong to the same call.
    std::vector<reg::Mode> type_library_calls;
    std::vector<LCID> locales;
    // What the step returns. A test can change it between two runs to make the step fail.
    HRESULT type_library_result = S_OK;
};

// Its text contains %MODULE%, so the value read back also shows that the server's own replacements
// reach the scripts of its classes.
const reg::Script& FirstScript() {
    static const reg::Script script = {{HKEY_CURRENT_USER, {{.name = L"First", .values = {DefaultString(L"%MODULE%")}}}}};
    return script;
}
// Tests make Refused or its Child read-only to have this script fail in the middle of the
// sequence.
const reg::Script& RefusedScript() {
    static const reg::Script script = {{HKEY_CURRENT_USER, {{.name = L"Refused", .subkeys = {{.name = L"Child"}}}}}};
    return script;
}
const reg::Script& LastScript() {
    static const reg::Script script = {{HKEY_CURRENT_USER, {{.name = L"Last"}}}};
    return script;
}

const CLSID kFirst = {0x6a0e3c71, 0x41f2, 0x4a57, {0x9b, 0x1e, 0x52, 0x0c, 0x2d, 0x74, 0x8e, 0x01}};
const CLSID kSecond = {0x6a0e3c71, 0x41f2, 0x4a57, {0x9b, 0x1e, 0x52, 0x0c, 0x2d, 0x74, 0x8e, 0x02}};
const CLSID kThird = {0x6a0e3c71, 0x41f2, 0x4a57, {0x9b, 0x1e, 0x52, 0x0c, 0x2d, 0x74, 0x8e, 0x03}};

// The lambda holds a reference to probe, and classes is only a view of the caller's array. Both
// must outlive the returned object; the tests pass it on as a temporary while their locals are
// alive.
ServerRegistration Server(SequenceProbe& probe, std::span<const ClassEntry> classes) {
    return {.classes = classes,
            .replacements = {{L"MODULE", L"C:\\Probe.dll"}},
            .type_library = [&probe](reg::Mode mode) {
                probe.type_library_calls.push_back(mode);
                // The locale has to be read inside the step: by the time RunServerRegistration
                // returns, the caller's locale is back.
                probe.locales.push_back(::GetThreadLocale());
                return probe.type_library_result;
            }};
}

// Gives the thread a locale that the sequence must visibly replace and then put back. If it
// equalled the system default, the tests could not tell a switch from no switch.
class ThreadLocale : public ::testing::Test {
protected:
    // A locale of the caller's that differs from the system default.
    void SetUp() override {
        saved_ = ::GetThreadLocale();
        // ConvertDefaultLocale turns the LOCALE_SYSTEM_DEFAULT placeholder into a real identifier
        // that can be compared. On a system whose default is 0x0407 the caller gets 0x040c, on any
        // other 0x0407, so the two differ in both cases.
        caller_ = ::ConvertDefaultLocale(LOCALE_SYSTEM_DEFAULT) == 0x0407 ? 0x040c : 0x0407;
        ASSERT_TRUE(::SetThreadLocale(caller_));
    }
    // Runs even when the ASSERT in SetUp failed. The locale belongs to the thread, so without this
    // it would carry over into later tests.
    void TearDown() override { ::SetThreadLocale(saved_); }
    LCID caller_ = 0;
    LCID saved_ = 0;
};

using ServerRegistrationSequence = ThreadLocale;

TEST_F(ServerRegistrationSequence, RunsEveryScriptThenTheTypeLibraryUnderTheSystemLocale) {
    RegistrySandbox sandbox;
    SequenceProbe probe;
    const ClassEntry classes[] = {{&kFirst, nullptr, FirstScript}, {&kThird, nullptr, LastScript}};
    EXPECT_EQ(S_OK, RunServerRegistration(Server(probe, classes), reg::Mode::Register));
    EXPECT_EQ("", Differences({{L"HKCU\\First", {{L"", L"s:C:\\Probe.dll"}}}, {L"HKCU\\Last", {}}}, Probe()));
    EXPECT_EQ(::GetThreadLocale(), caller_) << "the caller's locale is back";

    // The step now fails, and its error becomes the result of the whole run. The keys of both
    // scripts must be gone all the same, since the step comes after the scripts when unregistering
    // too.
    probe.type_library_result = TYPE_E_REGISTRYACCESS;
    EXPECT_EQ(TYPE_E_REGISTRYACCESS, RunServerRegistration(Server(probe, classes), reg::Mode::Unregister));
    EXPECT_EQ("", Differences({}, Probe()));
    EXPECT_EQ(::GetThreadLocale(), caller_) << "also after a failure";

    EXPECT_EQ((std::vector<reg::Mode>{reg::Mode::Register, reg::Mode::Unregister}), probe.type_library_calls);
    // Both calls must have seen the real system default, which by SetUp's choice is not the locale
    // the caller had set.
    const LCID system = ::ConvertDefaultLocale(LOCALE_SYSTEM_DEFAULT);
    EXPECT_EQ((std::vector<LCID>{system, system}), probe.locales);
}

TEST_F(ServerRegistrationSequence, TheFirstFailureStopsIt) {
    RegistrySandbox sandbox;
    SequenceProbe probe;
    const ClassEntry classes[] = {
        {&kFirst, nullptr, FirstScript}, {&kSecond, nullptr, RefusedScript}, {&kThird, nullptr, LastScript}};
    // An optional, so that the refusal can be lifted and set up again within the test. ReadOnlyKey
    // cannot be copied or moved, hence the construction in place.
    std::optional<ReadOnlyKey> refused(std::in_place, HKEY_CURRENT_USER, L"Refused");

    EXPECT_EQ(E_ACCESSDENIED, RunServerRegistration(Server(probe, classes), reg::Mode::Register));
    EXPECT_EQ("", Differences({{L"HKCU\\First", {{L"", L"s:C:\\Probe.dll"}}}, {L"HKCU\\Refused", {}}}, Probe()))
        << "the third class is not registered";
    EXPECT_EQ(::GetThreadLocale(), caller_);

    // Registered while nothing refuses, then unregistered in reverse order: the third class goes,
    // the refusal stops the run, the first class stays.
    refused.reset();
    ASSERT_EQ(S_OK, RunServerRegistration(Server(probe, classes), reg::Mode::Register));
    // This time Child is the protected key, so its removal is what fails. By then Last has been
    // removed, and First is still waiting for its turn.
    refused.emplace(HKEY_CURRENT_USER, L"Refused\\Child");
    EXPECT_EQ(E_ACCESSDENIED, RunServerRegistration(Server(probe, classes), reg::Mode::Unregister));
    refused.reset();
    EXPECT_EQ("",
              Differences({{L"HKCU\\First", {{L"", L"s:C:\\Probe.dll"}}}, {L"HKCU\\Refused", {}},
                           {L"HKCU\\Refused\\Child", {}}},
                          Probe()));
    // Of the three runs only the successful registration got as far as the type library; both
    // refused runs stopped among the scripts.
    EXPECT_EQ((std::vector<reg::Mode>{reg::Mode::Register}), probe.type_library_calls)
        << "the type library only when every script went through";
}

}  // namespace
}  // namespace vrp::test
