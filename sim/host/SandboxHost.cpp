#include "sim/host/SandboxHost.h"

#include "com/ComPtr.h"
#include "com/ExcepInfo.h"
#include "com/Variant.h"
#include "sim/host/EventSteps.h"
#include "sim/host/HostCommandGroup.h"
#include "sim/host/HostCommandManager.h"
#include "sim/host/HostCommandTab.h"
#include "sim/host/HostCommandTabBox.h"
#include "sim/host/HostPage.h"
#include "sim/host/HostPageControl.h"
#include "sim/host/HostPageGroup.h"
#include "sim/host/PageView.h"
#include "sim/host/PublishRoad.h"
#include "sim/ui/ScenarioUiRobot.h"

#include "HostApi.h"

#include <cstdarg>
#include <cwchar>
#include <cwctype>

namespace vrp::sim {
namespace {

const wchar_t* YesNo(std::optional<bool> value) { return !value ? L"not set" : *value ? L"yes" : L"no"; }

// An enable method's answer as this host takes it: 0 leaves the command disabled, any other
// value lets it run.
std::wstring EnableAnswer(long status) {
    return std::to_wstring(status) + (status == 0 ? L" (disabled)" : L" (enabled)");
}

const wchar_t* DocumentTypeName(long type) {
    switch (type) {
    case 1: return L"part";
    case 2: return L"assembly";
    case 3: return L"drawing";
    default: return L"other";
    }
}

bool SameText(const std::wstring& a, const std::wstring& b) {
    // Compared character by character without regard to case, so texts of different length never
    // match.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    return true;
}

}  // namespace

SandboxHost::SandboxHost(HostModel& model, std::wstring addin_folder, Print print)
    : model_(model), addin_folder_(std::move(addin_folder)), print_(std::move(print)) {}

void SandboxHost::Line(const wchar_t* format, ...) {
    // vswprintf gives a negative result when the text does not fit and does not tell the size
    // needed, so the buffer grows fourfold until it does: 512, 2048, 8192 characters.
    std::vector<wchar_t> buffer(512);
    for (;;) {
        va_list args;
        // Started anew on each turn, because the formatting call uses up the argument list.
        va_start(args, format);
        const int written = std::vswprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        if (written >= 0 && static_cast<size_t>(written) < buffer.size()) break;
        buffer.resize(buffer.size() * 4);
    }
    if (print_) print_(buffer.data());
}

// Calls a method that takes no arguments. Without callbacks it answers E_POINTER, and an unknown
// name returns the lookup's error before anything is invoked.
HRESULT SandboxHost::CallByName(const std::wstring& name, VARIANT* result) {
    IDispatch* callbacks = model_.AddinCallbacks();
    if (!callbacks) return E_POINTER;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name.c_str())};
    HRESULT hr = callbacks->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) return hr;
    DISPPARAMS none{};
    UniqueExcepInfo exception;
    UINT arg_error = 0;
    hr = callbacks->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, result, exception.put(),
                           &arg_error);
    // A method that failed comes back as DISP_E_EXCEPTION; its own result is in the EXCEPINFO.
    if (hr == DISP_E_EXCEPTION && FAILED(exception.scode())) hr = exception.scode();
    return hr;
}

void SandboxHost::PrintRegistration() {
    HostCommandManager* manager = model_.CommandManager();
    const auto groups = manager->Groups();
    if (groups.empty()) Line(L"  no command group");
    for (HostCommandGroup* group : groups) {
        const CommandGroupSetup& setup = group->Setup();
        Line(L"  command group %ld \"%ls\", tooltip \"%ls\", hint \"%ls\", position %ld, ignore previous %ls",
             setup.user_id, setup.title.c_str(), setup.tooltip.c_str(), setup.hint.c_str(), setup.position,
             setup.ignore_previous ? L"yes" : L"no");
        Line(L"    toolbar %ls, menu %ls, activated %ls", YesNo(group->HasToolbar()), YesNo(group->HasMenu()),
             group->Activated() ? L"yes" : L"no");
        for (size_t i = 0; i < group->IconList().size(); ++i)
            Line(L"    icon list %zu: %ls", i, FileNote(group->IconList()[i]).c_str());
        for (size_t i = 0; i < group->Items().size(); ++i) {
            const CommandItem& item = group->Items()[i];
            Line(L"    item %zu \"%ls\": hint \"%ls\", tooltip \"%ls\", image %ld, user id %ld, options %ld, "
                 L"command id %ld",
                 i, item.name.c_str(), item.hint.c_str(), item.tooltip.c_str(), item.image_index, item.user_id,
                 item.options, item.command_id);
            Line(L"      calls %ls, enabled by %ls", item.callback.c_str(), item.enable_method.c_str());
        }
    }
    for (HostCommandTab* tab : manager->Tabs()) {
        Line(L"  tab of %ls documents \"%ls\"", DocumentTypeName(tab->DocumentType()), tab->Title().c_str());
        const auto boxes = tab->Boxes();
        for (size_t i = 0; i < boxes.size(); ++i) {
            std::vector<std::wstring> shown;
            for (const auto& command : boxes[i]->Commands()) {
                std::wstring name = L"command " + std::to_wstring(command.command_id);
                // A tab box holds only command ids, so the name is searched for in all groups. An
                // id that no group knows stays as "command" and its number.
                for (HostCommandGroup* group : groups)
                    if (const CommandItem* item = group->ItemWithCommandId(command.command_id))
                        name = L"\"" + item->name + L"\"";
                shown.push_back(name + L" (text display " + std::to_wstring(command.text_display_type) + L")");
            }
            Line(L"    box %zu: %ls", i + 1, shown.empty() ? L"empty" : JoinedList(shown).c_str());
        }
    }
    PrintPage();
}

void SandboxHost::PrintPage() {
    HostPage* page = model_.Page();
    if (!page) {
        Line(L"  no page");
        return;
    }
    Line(L"  page \"%ls\", options %ld, %ls", page->Title().c_str(), page->Options(),
         page->Shown() ? L"shown" : L"not shown");
    for (HostPageGroup* group : page->Groups())
        Line(L"    group %ld \"%ls\", options %ld", group->Id(), group->Caption().c_str(), group->Options());
    for (HostPageControl* control : page->Controls()) Line(L"    %ls", ControlLine(*control).c_str());
}

bool SandboxHost::RunCommand(const std::wstring& command, PublishRoad& road) {
    const CommandItem* found = nullptr;
    for (HostCommandGroup* group : model_.CommandManager()->Groups())
        for (const auto& item : group->Items())
            if (!found && (SameText(item.callback, command) || SameText(item.callback, L"UI_TB_" + command) ||
                           SameText(item.name, command)))
                found = &item;
    if (!found) {
        Line(L"command %ls: the add-in registered no such command", command.c_str());
        return false;
    }
    // Copies: the command may change the group.
    const std::wstring callback = found->callback, enable = found->enable_method;
    UniqueVariant status;
    HRESULT hr = CallByName(enable, status.put());
    UniqueVariant as_long;
    const bool readable = SUCCEEDED(hr) && SUCCEEDED(::VariantChangeType(as_long.get(), status.get(), 0, VT_I4));
    Line(L"command %ls: %ls answers %ls", command.c_str(), enable.c_str(),
         readable ? EnableAnswer(V_I4(as_long.get())).c_str() : L"nothing");
    if (readable && V_I4(as_long.get()) == 0) {
        Line(L"  disabled, not called");
        return true;
    }
    UniqueVariant result;
    const int showings = road.PageShowings();
    hr = CallByName(callback, result.put());
    Line(L"  %ls: 0x%08lX", callback.c_str(), static_cast<unsigned long>(hr));
    if (HostPage* page = model_.Page(); page && page->Shown()) PrintPage();
    const int problems = road.AfterCommand(showings);
    return SUCCEEDED(hr) && problems == 0;
}

int SandboxHost::Run(IClassFactory* factory, const HostScenario& scenario) {
    // The factory pointer is captured without a reference of its own; that is enough because the
    // other Run calls this function before it returns.
    const auto create = [factory](IUnknown** object) {
        return factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(object));
    };
    return Run(create, scenario);
}

int SandboxHost::Run(const CreateAddin& create, const HostScenario& scenario) {
    int exit_code = kSucceeded;
    const std::wstring library =
        addin_folder_ + L"lang\\" + (model_.Language() ? *model_.Language() : L"english") + L"\\VRPRes.dll";
    ScenarioUiRobot robot(scenario.answers, scenario.default_answer, library, print_);
    if (!pictures_.empty()) robot.TakePictures(pictures_);
    if (check_windows_) robot.CheckWindows({model_.Language() ? *model_.Language() : L"english"});
    HostBoxAnswerer& answerer = robot.Boxes();
    DialogAnswerer& dialogs = robot.Dialogs();
    PublishRoad road(model_, scenario, dialogs, print_);
    if (!road.Ready()) return kFailed;

    ComPtr<IUnknown> object;
    HRESULT hr = create(object.put());
    if (FAILED(hr) || !object) {
        Line(L"no add-in object was made: 0x%08lX", static_cast<unsigned long>(hr));
        return kFailed;
    }
    ComPtr<ISwAddin> addin;
    hr = object.query(addin);
    if (FAILED(hr)) {
        Line(L"the add-in object does not answer ISwAddin: 0x%08lX", static_cast<unsigned long>(hr));
        return kFailed;
    }

    const auto before = model_.OutsideReferences();
    VARIANT_BOOL connected = VARIANT_FALSE;
    hr = addin->ConnectToHost(model_.ConnectionDispatch(), scenario.cookie, &connected);
    Line(L"ConnectToHost: 0x%08lX, connected %ls", static_cast<unsigned long>(hr), connected ? L"yes" : L"no");
    if (FAILED(hr)) exit_code = kFailed;

    Line(L"registered with the host:");
    PrintRegistration();

    if (model_.AddinCallbacks()) {
        for (HostCommandGroup* group : model_.CommandManager()->Groups()) {
            for (const auto& item : group->Items()) {
                UniqueVariant status;
                const HRESULT enabled = CallByName(item.enable_method, status.put());
                UniqueVariant as_long;
                if (SUCCEEDED(enabled) && SUCCEEDED(::VariantChangeType(as_long.get(), status.get(), 0, VT_I4)))
                    Line(L"enable %ls: %ls", item.enable_method.c_str(), EnableAnswer(V_I4(as_long.get())).c_str());
                else
                    Line(L"enable %ls: 0x%08lX", item.enable_method.c_str(), static_cast<unsigned long>(enabled));
            }
        }
        for (const auto& command : scenario.commands)
            if (!RunCommand(command, road)) exit_code = kFailed;
    } else if (!scenario.commands.empty()) {
        Line(L"the add-in gave the host no callbacks: no command can be called");
        exit_code = kFailed;
    }
    if (!scenario.events.empty()) {
        EventStepRunner events(model_, print_);
        Line(L"events, after connecting:");
        events.PrintSinks();
        for (const auto& step : scenario.events)
            if (!events.Run(step)) exit_code = kFailed;
    }

    VARIANT_BOOL disconnected = VARIANT_FALSE;
    hr = addin->DisconnectFromHost(&disconnected);
    Line(L"DisconnectFromHost: 0x%08lX, disconnected %ls", static_cast<unsigned long>(hr),
         disconnected ? L"yes" : L"no");
    model_.ReleaseAddinCallbacks();
    addin = nullptr;
    object = nullptr;

    if (print_journal_) {
        Line(L"host calls:");
        const auto& journal = model_.Journal();
        for (size_t i = 0; i < journal.size(); ++i) {
            std::vector<std::wstring> quoted;
            for (const auto& arg : journal[i].args) quoted.push_back(L"\"" + arg + L"\"");
            Line(L"  %ls.%ls(%ls)", model_.JournalTarget(i).c_str(), journal[i].op.c_str(), JoinedList(quoted).c_str());
        }
        road.PrintCamJournal();
    }

    bool leaked = false;
    for (const auto& [name, count] : model_.OutsideReferences()) {
        const auto earlier = before.find(name);
        const ULONG had = earlier == before.end() ? 0 : earlier->second;
        if (count <= had) continue;
        leaked = true;
        Line(L"leaked: %ls keeps %lu reference(s) the add-in did not release", name.c_str(),
             static_cast<unsigned long>(count - had));
    }
    if (!PrintSinksLeftConnected(model_, print_)) leaked = true;
    if (!leaked) Line(L"every host object is back to the host's own references");
    if (!road.CamReleased()) leaked = true;
    if (answerer.BoxesAnswered()) Line(L"%d box(es) answered", answerer.BoxesAnswered());
    if (!dialogs.Done().empty() || road.UnplayedPages() > 0) exit_code = kFailed;
    if (answerer.Refusals()) {
        Line(L"%d scenario answer(s) named a button the box did not have", answerer.Refusals());
        if (exit_code == kSucceeded) exit_code = kFailed;
    }
    if (robot.WindowFaults()) {
        Line(L"%d fault(s) found in the windows looked at", robot.WindowFaults());
        if (exit_code == kSucceeded) exit_code = kFailed;
    }
    return leaked ? kLeaked : exit_code;
}

}  // namespace vrp::sim
