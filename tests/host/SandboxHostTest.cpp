// The sandbox host's run of an add-in, with a small add-in of the test's own: it connects,
// registers one command group, is called by name, answers boxes, disconnects and is checked for
// host objects it did not release.
#include "com/ClassFactory.h"
#include "com/Strings.h"
#include "com/ThisModule.h"
#include "com/TypeLibDispatch.h"
#include "com/UniqueAny.h"
#include "sim/host/HostModel.h"
#include "sim/host/HostScenario.h"
#include "sim/host/HostTypeLibrary.h"
#include "sim/host/SandboxHost.h"
#include "sim/ui/DialogWindows.h"
#include "tests/support/RefCount.h"

#include "HostApi.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace vrp::test {
namespace {

using sim::HostModel;
using sim::HostScenario;
using sim::SandboxHost;
using testing::Contains;
using testing::HasSubstr;
using testing::Not;

// One log serves a whole run. The factory, the add-in and the callbacks hold references to it, so
// it has to outlive all three.
struct Log {
    std::vector<std::wstring> calls;  // callback methods, in call order
    // MessageBoxW returns 0 when it fails and no button has that id, so 0 here means no box was
    // answered.
    int box_answer = 0;
};

// Chosen by the test and copied from factory to add-in to callbacks. The defaults give an add-in
// that connects, releases what it took and shows a plain Yes/No box.
struct Behaviour {
    bool lose_a_reference = false;  // to the application: a leak
    bool connect_fails = false;
    // The message box of the command Box.
    std::wstring box_text = L"Publish anyway?";
    UINT box_style = MB_YESNO;
    bool box_never_activated = false;  // the add-in's own hook keeps the box from activation
    std::wstring yes_caption = {};     // put on the Yes button as the box is activated, as the add-in does
};

// Renames the Yes button of the box being activated, then lets the hooks after it hear of it.
thread_local const std::wstring* t_yes_caption = nullptr;
// A hook procedure gets no argument of the installer's choosing, so the caption and the hook
// handle reach RenameYes through thread locals. Both are set just around the message box in
// FakeCallbacks::Invoke.
thread_local HHOOK t_rename_hook = nullptr;
LRESULT CALLBACK RenameYes(int code, WPARAM wparam, LPARAM lparam) {
    // For HCBT_ACTIVATE, wparam is the window about to be activated. A window without an IDYES
    // child, such as an OK box, passes through unchanged.
    if (code == HCBT_ACTIVATE && t_yes_caption)
        if (HWND yes = ::GetDlgItem(reinterpret_cast<HWND>(wparam), IDYES)) ::SetWindowTextW(yes, t_yes_caption->c_str());
    // Windows calls the newest hook first. The caption is set before this call, so a hook
    // installed earlier already reads the new text when it hears of the activation.
    return ::CallNextHookEx(t_rename_hook, code, wparam, lparam);
}

// Refuses the activation of every box of the thread, and so keeps it from the hooks after it.
LRESULT CALLBACK RefuseActivation(int code, WPARAM wparam, LPARAM lparam) {
    // A nonzero result from a CBT hook stops the activation. Returning here without CallNextHookEx
    // is what keeps the older hooks from hearing of it.
    if (code == HCBT_ACTIVATE) return 1;
    // Windows ignores the first argument of CallNextHookEx, so this hook needs no stored handle.
    return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

// The callbacks by name: Hello, Box (shows a message box), Broken (fails), Off (disabled).
class FakeCallbacks final : public ComObject<FakeCallbacks, IDispatch> {
public:
    FakeCallbacks(Log& log, const Behaviour& behaviour) : log_(log), behaviour_(behaviour) {}
    STDMETHODIMP GetTypeInfoCount(UINT* count) noexcept override {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* ids) noexcept override {
        for (size_t i = 0; i < std::size(kNames); ++i) {
            if (std::wstring(names[0]) == kNames[i]) {
                ids[0] = static_cast<DISPID>(i + 1);
                return S_OK;
            }
        }
        ids[0] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO* exception,
                        UINT*) noexcept override {
        const std::wstring name = kNames[id - 1];
        log_.calls.push_back(name);
        if (name.ends_with(L"Update")) {
            V_VT(result) = VT_I4;
            V_I4(result) = name == L"UI_TB_OffUpdate" ? 0 : 1;
        } else if (name == L"UI_TB_Box") {
            HHOOK refuse = behaviour_.box_never_activated
                               ? ::SetWindowsHookExW(WH_CBT, RefuseActivation, nullptr, ::GetCurrentThreadId())
                               : nullptr;
            if (!behaviour_.yes_caption.empty()) {
                t_yes_caption = &behaviour_.yes_caption;
                t_rename_hook = ::SetWindowsHookExW(WH_CBT, RenameYes, nullptr, ::GetCurrentThreadId());
            }
            log_.box_answer = ::MessageBoxW(nullptr, behaviour_.box_text.c_str(), L"Fake add-in", behaviour_.box_style);
            if (t_rename_hook) ::UnhookWindowsHookEx(std::exchange(t_rename_hook, nullptr));
            t_yes_caption = nullptr;
            if (refuse) ::UnhookWindowsHookEx(refuse);
        } else if (name == L"UI_TB_Broken") {
            exception->scode = E_NOTIMPL;
            return DISP_E_EXCEPTION;
        }
        return S_OK;
    }

private:
    // The order fixes the dispatch ids, and the name of an enable method is its command's name
    // plus "Update". ConnectToHost builds the same names from the short commands, so the two lists
    // have to agree.
    static constexpr const wchar_t* kNames[] = {L"UI_TB_Hello", L"UI_TB_HelloUpdate", L"UI_TB_Box", L"UI_TB_BoxUpdate",
                                                L"UI_TB_Broken", L"UI_TB_BrokenUpdate", L"UI_TB_Off", L"UI_TB_OffUpdate"};
    Log& log_;
    Behaviour behaviour_;
};

class FakeAddin final : public ComObject<FakeAddin, TypeLibDispatch<ISwAddin, sim::LoadHostApiTypeLib>> {
public:
    FakeAddin(Log& log, Behaviour behaviour) : log_(log), behaviour_(behaviour) {}

    STDMETHODIMP ConnectToHost(IDispatch* host, long cookie, VARIANT_BOOL* connected) noexcept override {
        // Fails before anything is taken from the host: app_ and manager_ stay empty and
        // *connected is not written. The disconnect that follows has to cope with that.
        if (behaviour_.connect_fails) return E_FAIL;
        ComPtr<IHostConnection> connection;
        // The host arrives as a plain IDispatch. The connection is queried from it, the
        // application comes from the connection, and the command manager comes from the
        // application for this add-in's cookie.
        ComPtr<IDispatch>(host).query(connection);
        connection->HostGetApplicationInterface(app_.put());
        app_->HostGetCommandManager(cookie, manager_.put());
        VARIANT_BOOL ok = VARIANT_FALSE;
        // The temporary pointer releases the callbacks at the end of this statement, so from then
        // on they live by whatever reference the host took.
        app_->HostSetAddinCallbacks(0, Make<FakeCallbacks>(log_, behaviour_).get(), cookie, &ok);
        ComPtr<IHostCommandGroup> group;
        long error = 0;
        // The group id 1 is the one DisconnectFromHost removes, so the two have to change
        // together. The texts, the position -1 and the false flag are what the first test looks
        // for in the report.
        manager_->HostCreateCommandGroup(1, MakeBstr(L"Fake").get(), MakeBstr(L"Fake tip").get(),
                                         MakeBstr(L"Fake hint").get(), -1, VARIANT_FALSE, &error, group.put());
        long index = 0;
        // Hello becomes the callback UI_TB_Hello with the enable method UI_TB_HelloUpdate. The
        // order of this list is also the order in which the first test expects the enable methods
        // to be asked.
        for (const wchar_t* command : {L"Hello", L"Box", L"Broken", L"Off"}) {
            const std::wstring callback = std::wstring(L"UI_TB_") + command;
            group->HostAddCommandItem(MakeBstr(command).get(), -1, MakeBstr(L"").get(), MakeBstr(L"").get(), 0,
                                      MakeBstr(callback).get(), MakeBstr(callback + L"Update").get(), 2, 2, &index);
        }
        group->HostActivateCommandGroup(&ok);
        *connected = VARIANT_TRUE;
        return S_OK;
    }

    // Also reached after a failed connect, when there is no manager and so no group to remove.
    // Otherwise the group goes first, while the manager is still held, and then both references
    // are dropped.
    STDMETHODIMP DisconnectFromHost(VARIANT_BOOL* disconnected) noexcept override {
        VARIANT_BOOL removed = VARIANT_FALSE;
        if (manager_) manager_->HostRemoveCommandGroup(1, &removed);
        manager_ = nullptr;
        // Adds a reference that nothing gives back. Clearing app_ below returns one, so the host
        // still counts one too many, reported as "app keeps 1 reference(s)". It needs a connect
        // that succeeded, since app_ is used unchecked.
        if (behaviour_.lose_a_reference) app_->AddRef();
        app_ = nullptr;
        *disconnected = VARIANT_TRUE;
        return S_OK;
    }

private:
    Log& log_;
    Behaviour behaviour_;
    ComPtr<ISldWorks> app_;
    ComPtr<IHostCommandManager> manager_;
};

class FakeFactory final : public ComObject<FakeFactory, IClassFactory> {
public:
    FakeFactory(Log& log, Behaviour behaviour) : log_(log), behaviour_(behaviour) {}
    STDMETHODIMP CreateInstance(IUnknown*, REFIID iid, void** out) noexcept override {
        return Make<FakeAddin>(log_, behaviour_)->QueryInterface(iid, out);
    }
    STDMETHODIMP LockServer(BOOL) noexcept override { return S_OK; }

private:
    Log& log_;
    Behaviour behaviour_;
};

// What a test can check once the run is over: the host's verdict, the lines it reported and what
// the add-in itself saw.
struct RunResult {
    int exit_code = -1;
    std::vector<std::wstring> lines;
    Log log;
};

// addin_folder: where the answers find lang\<language>\VRPRes.dll.
RunResult RunFake(const HostScenario& scenario, Behaviour behaviour = {},
                  const std::wstring& addin_folder = L"C:\\nowhere\\") {
    // Declared first and so destroyed last: the line callback, the factory and the objects it
    // makes all refer into it.
    RunResult run;
    HostModel model;
    // The scenario is used twice: it sets up the model before the host is built on it, and Run
    // takes it again for the commands and answers.
    scenario.ApplyTo(model);
    SandboxHost sandbox(model, addin_folder, [&run](const std::wstring& line) { run.lines.push_back(line); });
    ComPtr<FakeFactory> factory = Make<FakeFactory>(run.log, behaviour);
    run.exit_code = sandbox.Run(factory.get(), scenario);
    return run;
}

// Matches part of a line, so an expected text can leave out what the test does not care about,
// such as the result after "DisconnectFromHost:".
bool HasLine(const RunResult& run, const std::wstring& text) {
    return std::any_of(run.lines.begin(), run.lines.end(),
                       [&](const std::wstring& line) { return line.find(text) != std::wstring::npos; });
}

TEST(SandboxHost, ShowsWhatTheAddinRegisteredAndAsksEveryEnableMethod) {
    const RunResult run = RunFake(HostScenario{});
    EXPECT_EQ(SandboxHost::kSucceeded, run.exit_code);
    for (const wchar_t* expected :
         {L"ConnectToHost: 0x00000000, connected yes",
          L"command group 1 \"Fake\", tooltip \"Fake tip\", hint \"Fake hint\", position -1, ignore previous no",
          L"item 1 \"Box\"", L"calls UI_TB_Box, enabled by UI_TB_BoxUpdate", L"enable UI_TB_OffUpdate: 0 (disabled)",
          L"DisconnectFromHost: 0x00000000, disconnected yes", L"every host object is back to the host's own references"})
        EXPECT_TRUE(HasLine(run, expected)) << std::string(expected, expected + std::wcslen(expected)).c_str();
    EXPECT_EQ((std::vector<std::wstring>{L"UI_TB_HelloUpdate", L"UI_TB_BoxUpdate", L"UI_TB_BrokenUpdate",
                                         L"UI_TB_OffUpdate"}),
              run.log.calls);
}

TEST(SandboxHost, RunsTheScenariosCommandsByName) {
    const struct {
        const char* label;
        std::vector<std::wstring> commands;
        Behaviour behaviour;
        int exit_code;
        // The calls past the first four, which are the round of enable methods after connecting.
        // Each command the host knows is asked again before it is called, so three spellings of
        // Hello give three pairs, while Off adds its enable method alone and an unknown name adds
        // nothing.
        std::vector<std::wstring> calls_after_enabling;
        std::wstring line;
    } cases[] = {
        {"by short name, full name and item name", {L"Hello", L"UI_TB_Hello", L"hello"}, {}, SandboxHost::kSucceeded,
         {L"UI_TB_HelloUpdate", L"UI_TB_Hello", L"UI_TB_HelloUpdate", L"UI_TB_Hello", L"UI_TB_HelloUpdate", L"UI_TB_Hello"},
         L"UI_TB_Hello: 0x00000000"},
        {"a disabled command is not called", {L"Off"}, {}, SandboxHost::kSucceeded, {L"UI_TB_OffUpdate"},
         L"disabled, not called"},
        {"a failing command shows its own result", {L"Broken"}, {}, SandboxHost::kFailed,
         {L"UI_TB_BrokenUpdate", L"UI_TB_Broken"}, L"UI_TB_Broken: 0x80004001"},
        {"an unknown command", {L"Publish"}, {}, SandboxHost::kFailed, {},
         L"command Publish: the add-in registered no such command"},
        {"a leak outweighs the rest", {L"Hello"}, {.lose_a_reference = true}, SandboxHost::kLeaked,
         {L"UI_TB_HelloUpdate", L"UI_TB_Hello"}, L"leaked: app keeps 1 reference(s) the add-in did not release"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        HostScenario scenario;
        scenario.commands = c.commands;
        const RunResult run = RunFake(scenario, c.behaviour);
        EXPECT_EQ(c.exit_code, run.exit_code);
        // Guards the begin() + 4 below, which would be out of range on a shorter log.
        ASSERT_GE(run.log.calls.size(), 4u);
        EXPECT_EQ(c.calls_after_enabling, std::vector<std::wstring>(run.log.calls.begin() + 4, run.log.calls.end()));
        EXPECT_TRUE(HasLine(run, c.line));
    }
}

TEST(SandboxHost, AFailedConnectionIsReportedAndStillDisconnected) {
    HostScenario scenario;
    scenario.commands = {L"Hello"};
    const RunResult run = RunFake(scenario, {.connect_fails = true});
    EXPECT_EQ(SandboxHost::kFailed, run.exit_code);
    // 0x80004005 is the E_FAIL that ConnectToHost returned.
    EXPECT_TRUE(HasLine(run, L"ConnectToHost: 0x80004005, connected no"));
    EXPECT_TRUE(HasLine(run, L"the add-in gave the host no callbacks"));
    EXPECT_TRUE(HasLine(run, L"DisconnectFromHost:"));
}

// Reported as the user saw the box: its buttons by the captions they showed, after the code that
// opened it renamed them, and the one pressed by its caption.
TEST(SandboxHost, BoxesAreAnsweredAsTheScenarioSaysAndReportedAsTheUserSawThem) {
    const struct {
        const char* label;
        // The scenario keys no answer to a string here, so this button is pressed. A Yes/No box
        // has both buttons used, which is why pressed equals it in each case.
        int default_answer;
        std::wstring yes_caption;
        int pressed;
        // Captions appear without the mnemonic mark: "&Open in viewer" is expected as "Open in
        // viewer".
        std::wstring line;
    } cases[] = {
        {"the system's captions", IDNO, L"", IDNO, L"box \"Fake add-in\": Publish anyway? [Yes | No] -> No"},
        {"a renamed button pressed", IDYES, L"&Open in viewer", IDYES,
         L"box \"Fake add-in\": Publish anyway? [Open in viewer | No] -> Open in viewer"},
        {"a renamed button not pressed", IDNO, L"Open in viewer", IDNO,
         L"box \"Fake add-in\": Publish anyway? [Open in viewer | No] -> No"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        HostScenario scenario;
        scenario.commands = {L"Box"};
        scenario.default_answer = c.default_answer;
        const RunResult run = RunFake(scenario, {.yes_caption = c.yes_caption});
        EXPECT_EQ(c.pressed, run.log.box_answer);
        // The matcher prints all the report lines when it fails, which shows how the box was
        // really described.
        EXPECT_THAT(run.lines, Contains(HasSubstr(c.line)));
        EXPECT_TRUE(HasLine(run, L"1 box(es) answered"));
    }
}

// A box kept from activation never reaches the answerer's hook: its timer finds it.
TEST(SandboxHost, ABoxThatIsNeverActivatedIsAnsweredToo) {
    HostScenario scenario;
    scenario.commands = {L"Box"};
    scenario.default_answer = IDNO;
    // The expected report line is the same as for a box answered on activation, so both ways of
    // finding a box have to describe it alike.
    const RunResult run = RunFake(scenario, {.box_never_activated = true});
    EXPECT_EQ(SandboxHost::kSucceeded, run.exit_code);
    EXPECT_EQ(IDNO, run.log.box_answer);
    EXPECT_TRUE(HasLine(run, L"box \"Fake add-in\": Publish anyway? [Yes | No] -> No"));
}

std::wstring ProgramFolder() {
    std::wstring path = ModulePath(nullptr);
    path.resize(path.find_last_of(L'\\') + 1);
    return path;
}

// Answers keyed by a string of the language library beside the programs. Only a button the box
// has is pressed: a scenario answer it lacks fails the run, and the box gets its cautious button.
TEST(SandboxHost, AnAnswerNamingAButtonTheBoxLacksIsRefused) {
    constexpr UINT kStringId = 228;
    // Opened as data, so none of the library's code runs, while its string table can still be
    // read.
    UniqueHmodule library(::LoadLibraryExW((ProgramFolder() + L"lang\\english\\VRPRes.dll").c_str(), nullptr,
                                           LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    ASSERT_TRUE(library);
    const wchar_t* text = nullptr;
    // With a buffer size of 0, LoadStringW stores a pointer to the string inside the loaded
    // library and returns its length. That text need not end in a null and is valid while the
    // library stays loaded.
    const int length = ::LoadStringW(library.get(), kStringId, reinterpret_cast<LPWSTR>(&text), 0);
    ASSERT_GT(length, 0);
    const struct {
        const char* label;
        UINT style;
        int scenario_button;
        // When the scenario's button is missing, the OK box gets its sole button and the Yes/No
        // box gets No.
        int pressed;
        int exit_code;
    } cases[] = {
        {"the box has it", MB_YESNO, IDYES, IDYES, SandboxHost::kSucceeded},
        {"Yes on an OK box", MB_OK, IDYES, IDOK, SandboxHost::kFailed},
        {"Cancel on a Yes/No box", MB_YESNO, IDCANCEL, IDNO, SandboxHost::kFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        HostScenario scenario;
        scenario.commands = {L"Box"};
        scenario.answers = {{kStringId, c.scenario_button}};
        Behaviour behaviour;
        // Copies exactly the returned length, since the resource text carries no terminator to
        // stop at.
        behaviour.box_text.assign(text, static_cast<size_t>(length));
        behaviour.box_style = c.style;
        // The real program folder is passed so that the host can find the same library and match
        // the box's text to the string id. The default folder would not lead it there.
        const RunResult run = RunFake(scenario, behaviour, ProgramFolder());
        EXPECT_EQ(c.pressed, run.log.box_answer);
        EXPECT_EQ(c.exit_code, run.exit_code);
        // Checks both directions: the refusal is reported in the two failing cases and must be
        // absent when the box has the button.
        EXPECT_EQ(c.exit_code != SandboxHost::kSucceeded,
                  HasLine(run, L"has no " + sim::ButtonName(c.scenario_button) + L" button: the scenario's answer is refused"));
    }
}

}  // namespace
}  // namespace vrp::test
