// The publish road as a user walks it, against TXCamSim.exe as a local server, with the add-in
// connected to the host stand-in in this process: the Publish command until the page is shown,
// then, after a reference file was added on the page, the page's Publish button until the package
// is written. Each is timed against two floors: as many bare calls of the cheapest method to a
// server of the same program as it made cross-process calls, and the same calls made straight
// through the interfaces (BarePublishRoad). Servers are started outside the times.
#include "tests/bench/PublishRoadBench.h"

#include "addin/CVerranoPublisherAddin.h"
#include "bridge/CamCallScope.h"
#include "com/Strings.h"
#include "com/UniqueAny.h"
#include "resources/PageTable.h"
#include "sim/cam/CamJournal.h"
#include "sim/cam/CamScenario.h"
#include "sim/cam/CamSimServerRegistration.h"
#include "sim/host/HostDocument.h"
#include "sim/host/HostModel.h"
#include "sim/host/HostPage.h"
#include "sim/host/ScenarioText.h"
#include "sim/ui/ScenarioUiRobot.h"
#include "support/NVMessageBox.h"
#include "support/ResourceLibraryScope.h"
#include "tests/bench/BarePublishRoad.h"
#include "tests/bench/BenchTiming.h"
#include "tests/bench/CrossProcessCalls.h"
#include "tests/support/ScratchAddinFolder.h"
#include "tests/support/TestEnvironment.h"
#include "CamApi.h"
#include "ResourceIds.h"

#include <objbase.h>
#include <oleauto.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vrp::bench {
namespace {

constexpr long kPublishButton = page::IdOf(page::Role::Publish);
constexpr long kAddReferenceButton = page::IdOf(page::Role::AddReference);
constexpr DWORD kServerReadyMilliseconds = 10000;
constexpr DWORD kPollMilliseconds = 5;

void Say(const std::wstring& line) {
    std::printf("%s\n", ToUtf8(line).c_str());
    std::fflush(stdout);
}

// COM makes a server's apartment window as it marshals the server's first class object, before
// it registers that object with rpcss. The server's thread handles a message sent to that window
// only once it waits for messages: in its message loop, after the registration. (Wine's
// WaitForInputIdle does not wait for console programs.)
bool WaitUntilServing(DWORD process_id, HANDLE process) {
    for (DWORD waited = 0; waited < kServerReadyMilliseconds; waited += kPollMilliseconds) {
        if (::WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return false;
        for (HWND window = nullptr;
             (window = ::FindWindowExW(HWND_MESSAGE, window, L"OleMainThreadWndClass", nullptr)) != nullptr;) {
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            DWORD_PTR ignored = 0;
            if (owner == process_id)
                return ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kServerReadyMilliseconds, &ignored) != 0;
        }
        ::Sleep(kPollMilliseconds);
    }
    return false;
}

// TXCamSim.exe behind QRCAM.TXApp under a class id of this run (Wine 8's rpcss hands out stale
// class objects of dead servers under a fixed one). A server serves one client and ends when it
// lets go, so each creation needs a server of its own: it is started ahead and waited for until
// its class object is registered, and the creation then finds it running. Otherwise COM starts
// one and Wine waits a fixed second before it looks again, which would swamp every measurement.
class CamServers {
public:
    explicit CamServers(const test::ScratchFolder& folder) : journal_(folder.PathOf(L"cam-journal.txt")) {
        GUID run_class{};
        if (FAILED(::CoCreateGuid(&run_class))) return;
        wchar_t clsid[40] = {};
        ::StringFromGUID2(run_class, clsid, 40);
        class_id_ = run_class;
        scenario_file_ = folder.WriteFile(
            L"cam-scenario.txt", "class = " + ToUtf8(clsid) + "\nprogid QRCAM.TXApp = " + ToUtf8(clsid) +
                                     "\nversion = Tornix 2026\nmachine = 1\nname = Mill 1\n"
                                     "controller = " + ToUtf8(folder.WriteFile(L"Fanuc 31i.ctl", "controller")) +
                                     "\ntemplate path = " + ToUtf8(folder.WriteFile(L"Standard.xsl", "<xsl/>")) +
                                     "\ngroup = -1\njournal = " + ToUtf8(journal_) + "\n");
        camsim::CamScenario scenario;
        std::wstring error;
        if (!camsim::LoadCamScenarioFile(scenario_file_, scenario, error)) {
            Say(L"CAM scenario: " + error);
            return;
        }
        const std::wstring bin = test::ScratchAddinFolder::ProgramFolder();
        exe_ = bin + L"TXCamSim.exe";
        registration_ = std::make_unique<camsim::CamSimServerRegistration>(scenario, exe_, scenario_file_,
                                                                           bin + L"CamApi.tlb");
    }

    bool Ready() const { return registration_ && SUCCEEDED(registration_->status()); }

    bool StartAhead() {
        std::wstring command = L"\"" + exe_ + L"\" /scenario \"" + scenario_file_ + L"\" -Embedding";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        if (!::CreateProcessW(exe_.c_str(), command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                              nullptr, &startup, &started)) {
            Say(L"cannot start " + exe_);
            return false;
        }
        UniqueHandle process(started.hProcess);
        UniqueHandle thread(started.hThread);
        const bool ready = WaitUntilServing(started.dwProcessId, process.get());
        if (!ready) Say(L"TXCamSim.exe did not start serving");
        return ready;
    }

    ComPtr<ITXApp> Create() const {
        ComPtr<ITXApp> application;
        if (FAILED(::CoCreateInstance(class_id_, nullptr, CLSCTX_LOCAL_SERVER, __uuidof(ITXApp),
                                      application.put_void())))
            application.reset();
        return application;
    }

    // The calls the servers saw, without the lines they write when they end.
    JournalEntries Journal() const {
        JournalEntries entries = camsim::ReadCamJournalFile(journal_);
        std::erase_if(entries, [](const JournalEntry& entry) {
            return entry.op == L"ServerExit" || entry.op == L"ServerIdleExit";
        });
        return entries;
    }

private:
    std::wstring journal_;
    std::wstring scenario_file_;
    std::wstring exe_;
    CLSID class_id_{};
    std::unique_ptr<camsim::CamSimServerRegistration> registration_;
};

// The add-in connected to the host stand-in in this process, with a saved part open, the page
// owner in place and every box and dialog of the road answered: the viewer question with No
// (the registry of the run has no viewer), the reference-file dialog with a file of its own
// each time.
class Road {
public:
    explicit Road(test::TestEnvironment& environment)
        : folder_(environment.Folder().CreateFolder(L"Jobs")),
          package_(folder_ + L"Bracket-Mill 1.txvrpkg"),
          robot_({}, IDNO, L"", nullptr) {
        for (size_t i = 0; i < kMostReferenceFiles; ++i)
            notes_.push_back(environment.Folder().WriteFile(i == 0 ? L"Notes.txt" : L"Notes " + std::to_wstring(i + 1) + L".txt",
                                                            "setup notes"));
        host_.SetRevision(L"30.1.0");
        sim::HostDocument* part = host_.AddDocument(sim::DocumentSetup::Saved(1, folder_ + L"Bracket.SLDPRT"));
        part->SetQueriedState(false);
        host_.SetActiveDocument(part);
        addin_ = Make<CVerranoPublisherAddin>();
        VARIANT_BOOL connected = VARIANT_FALSE;
        connected_ = SUCCEEDED(addin_->ConnectToHost(host_.ConnectionDispatch(), 7, &connected)) &&
                     connected == VARIANT_TRUE && addin_->PublishPage() && host_.Page();
        if (!connected_) Say(L"the add-in did not connect with its publish page");
    }

    ~Road() {
        VARIANT_BOOL disconnected = VARIANT_FALSE;
        if (addin_) addin_->DisconnectFromHost(&disconnected);
        addin_.reset();
        host_.ReleaseAddinCallbacks();
    }
    Road(const Road&) = delete;
    Road& operator=(const Road&) = delete;

    bool Ready() const { return connected_; }
    const std::wstring& Package() const { return package_; }
    const std::vector<std::wstring>& Notes() const { return notes_; }

    HRESULT PublishCommand() { return addin_->UI_TB_PublishVerrano(); }
    bool PageShown() const { return host_.Page()->Shown(); }

    // What the user does on the page before pressing Publish: adds the reference files, one
    // dialog each. The package of the last round goes, or the add-in would ask before
    // overwriting it.
    bool PrepareButton(size_t files) {
        ::DeleteFileW(package_.c_str());
        for (size_t i = 0; i < files && i < notes_.size(); ++i) {
            sim::ReferenceDialogAnswer answer;
            answer.file = notes_[i];
            answer.option = 1;
            answer.text = L"Setup";
            robot_.Dialogs().Expect({}, {answer});
            host_.Page()->PressButton(kAddReferenceButton);
            const std::vector<std::wstring> problems = robot_.Dialogs().Done();
            for (const std::wstring& problem : problems) Say(L"reference-file dialog: " + problem);
            if (!problems.empty()) return false;
        }
        return addin_->PublishPage()->Session().ReferenceFiles().size() == files;
    }

    static constexpr size_t kMostReferenceFiles = 10;

    void PublishButton() { host_.Page()->PressButton(kPublishButton); }
    bool PackageWritten() const {
        const DWORD attributes = ::GetFileAttributesW(package_.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    }

private:
    std::wstring folder_;
    std::wstring package_;
    std::vector<std::wstring> notes_;
    sim::HostModel host_;
    sim::ScenarioUiRobot robot_;
    ComPtr<CVerranoPublisherAddin> addin_;
    bool connected_ = false;
};

// One run's calls, as the channel saw them (named) and as the server journaled them.
struct Census {
    std::vector<std::wstring> calls;
    JournalEntries journal;
};

template <class Work>
Census Count(const CamServers& servers, ITypeLib* library, Work work) {
    const size_t mark = CrossProcessCalls::Instance().Count();
    const size_t journal_mark = servers.Journal().size();
    work();
    Census census;
    for (const RemoteCall& call : CrossProcessCalls::Instance().Since(mark)) census.calls.push_back(CallName(call, library));
    census.journal = servers.Journal();
    census.journal.erase(census.journal.begin(),
                         census.journal.begin() + static_cast<ptrdiff_t>(std::min(journal_mark, census.journal.size())));
    return census;
}

std::wstring JournalLine(const JournalEntry& entry) {
    std::wstring text = entry.op + L"(";
    for (size_t i = 0; i < entry.args.size(); ++i) text += (i ? L", " : L"") + entry.args[i];
    return text + L")";
}

// "47 cross-process calls: 10 RemQueryInterface, 18 RemRelease, ..." and, when asked, every call.
void PrintCensus(const Census& census, bool every_call) {
    std::map<std::wstring, int> kinds;
    std::vector<std::wstring> order;
    for (const std::wstring& name : census.calls) {
        std::wstring kind = name.substr(name.find(L"::") + 2);
        const bool com_itself = name.starts_with(L"IRemUnknown::") || name.starts_with(L"IServiceProvider::") ||
                                name.starts_with(L"IClassFactory::");
        if (!com_itself && kind != L"GetIDsOfNames" && kind != L"Invoke") kind = L"CAM calls through the vtable";
        if (kinds[kind]++ == 0) order.push_back(kind);
    }
    std::sort(order.begin(), order.end(), [&](const std::wstring& a, const std::wstring& b) { return kinds[a] > kinds[b]; });
    std::wstring line = L"  " + std::to_wstring(census.calls.size()) + L" calls:";
    for (size_t i = 0; i < order.size(); ++i)
        line += (i ? L"," : L"") + std::wstring(L" ") + std::to_wstring(kinds[order[i]]) + L" " + order[i];
    Say(line + L"; " + std::to_wstring(census.journal.size()) + L" lines in the server's journal");
    if (!every_call) return;
    for (const std::wstring& name : census.calls) Say(L"    " + name);
    Say(L"  the server's journal:");
    for (const JournalEntry& entry : census.journal) Say(L"    " + JournalLine(entry));
}

// The first place where the add-in's calls and the same road made bare part; empty when they
// are the same calls in the same order, and the server saw the same methods.
std::wstring Difference(const Census& road, const Census& bare) {
    const size_t common = std::min(road.calls.size(), bare.calls.size());
    for (size_t i = 0; i < common; ++i)
        if (road.calls[i] != bare.calls[i])
            return L"call " + std::to_wstring(i + 1) + L": the add-in " + road.calls[i] + L", bare " + bare.calls[i];
    if (road.calls.size() != bare.calls.size())
        return L"the add-in made " + std::to_wstring(road.calls.size()) + L" calls, bare " +
               std::to_wstring(bare.calls.size());
    const size_t journaled = std::min(road.journal.size(), bare.journal.size());
    for (size_t i = 0; i < journaled; ++i)
        if (road.journal[i].op != bare.journal[i].op)
            return L"journal line " + std::to_wstring(i + 1) + L": the add-in " + JournalLine(road.journal[i]) +
                   L", bare " + JournalLine(bare.journal[i]);
    if (road.journal.size() != bare.journal.size()) return L"the server journaled another number of calls";
    return {};
}

// The floor: as many calls as the road made, of the cheapest method there is, to a server of the
// same program.
void BareCalls(ITXApp* application, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        UniqueBstr text;
        (void)application->CamGetVersionText(text.put());
    }
}

// One thing timed per round, with the number of cross-process calls it must make each time.
struct Side {
    explicit Side(std::function<bool()> work) : run(std::move(work)) {}

    std::function<bool()> run;
    size_t calls = 0;
    std::vector<double> times;
    size_t other_counts = 0;  // runs that made another number of calls
    size_t server_waits = 0;  // runs that took as long as COM's wait for a server to start

    bool Time() {
        const size_t mark = CrossProcessCalls::Instance().Count();
        bool done = false;
        const double seconds = Seconds([&] { done = run(); });
        times.push_back(seconds);
        other_counts += CrossProcessCalls::Instance().Count() - mark != calls;
        server_waits += seconds > kServerWaitSeconds;
        return done;
    }
    static constexpr double kServerWaitSeconds = 0.9;
};

// The sides of one line, timed back to back; every other round in the opposite order.
bool TimeRound(int round, std::initializer_list<Side*> sides) {
    std::vector<Side*> order(sides);
    if (round % 2) std::reverse(order.begin(), order.end());
    bool done = true;
    for (Side* side : order) done = side->Time() && done;
    return done;
}

void PrintSides(const std::string& name, const Side& road, const Side& floor, const Side& bare) {
    PrintLine(name + ", " + std::to_string(road.calls) + " calls", road.times, floor.times);
    PrintLine("  vs. the same calls made bare", road.times, bare.times);
    const size_t odd = road.other_counts + bare.other_counts;
    if (odd) Say(L"  (" + std::to_wstring(odd) + L" timed runs made another number of calls than counted)");
    const size_t waits = road.server_waits + bare.server_waits;
    if (waits) Say(L"  (" + std::to_wstring(waits) + L" timed runs waited for a server to start)");
}

// One CAM call as the add-in makes it, a call scope of its own posting it to the CAM thread and
// waiting with this thread's messages pumped, against the same call made bare from this thread;
// each to a server of the same program.
bool TimeCamCallUnderTheCallFilter(CamServers& servers, ITXApp* floor_server, int rounds) {
    constexpr int kCalls = 200;
    if (!servers.StartAhead()) return false;
    ComPtr<ITXApp> application;
    {
        CamCallScope calls(nullptr);
        if (!calls.Run([&] { application = servers.Create(); }) || !application) {
            Say(L"no CAM application on the CAM thread");
            return false;
        }
    }
    ITXApp* const borrowed = application.get();
    Compare("CAM call under the call filter (per call)", rounds, kCalls, [borrowed] {
        for (int i = 0; i < kCalls; ++i) {
            CamCallScope calls(nullptr);
            calls.Run([borrowed] {
                UniqueBstr text;
                (void)borrowed->CamGetVersionText(text.put());
            });
        }
    }, [floor_server] { BareCalls(floor_server, kCalls); });
    CamCallScope(nullptr).Release(application);
    return true;
}

}  // namespace

bool RunPublishRoad(test::TestEnvironment& environment, const PublishRoadOptions& options) {
    ComPtr<ITypeLib> library;
    (void)::LoadTypeLibEx((test::ScratchAddinFolder::ProgramFolder() + L"CamApi.tlb").c_str(), REGKIND_NONE,
                          library.put());
    CrossProcessCalls::Instance();

    CamServers servers(environment.Folder());
    if (!servers.Ready() || !servers.StartAhead()) return false;
    ComPtr<ITXApp> floor_server = servers.Create();
    if (!floor_server) {
        Say(L"no CAM application for the floor");
        return false;
    }
    Road road(environment);
    if (!road.Ready()) return false;
    const std::wstring bare_package = environment.Folder().PathOf(L"Jobs\\bare.txvrpkg");
    BarePublishRoad bare(road.Notes(), bare_package);
    constexpr size_t kManyFiles = Road::kMostReferenceFiles;

    Side command([&] { return road.PublishCommand() == 1 && road.PageShown(); });
    Side button([&] { return road.PublishButton(), road.PackageWritten(); });
    Side bare_command([&] { return bare.Command(); });
    Side bare_button([&] { return bare.Button(1); });
    Side many([&] { return road.PublishButton(), road.PackageWritten(); });
    Side bare_many([&] { return bare.Button(kManyFiles); });
    Side many_floor([&] { return BareCalls(floor_server.get(), many.calls), true; });
    Side command_floor([&] { return BareCalls(floor_server.get(), command.calls), true; });
    Side button_floor([&] { return BareCalls(floor_server.get(), button.calls), true; });
    // The box the add-in shows after a publish, alone, answered as on the road.
    Side question([&] {
        ResourceLibraryScope scope;
        NVMessageBox box(MessageBoxKind::InformationYesNo);
        box.SetButtonTexts(LoadResourceString(IDS_BTN_SHOW_IN_FOLDER), LoadResourceString(IDS_BTN_CLOSE));
        return box.ShowMessageBoxById(IDS_ASK_OPEN_RESULT, {road.Package()}) == IDNO;
    });
    // Each creation takes a server of its own, started ahead; the reference file is added on the
    // page and the last packages go, outside the times.
    auto prepare_command = [&] { return servers.StartAhead() && servers.StartAhead(); };
    auto prepare_button = [&] { return ::DeleteFileW(bare_package.c_str()), road.PrepareButton(1); };
    // The same road with as many reference files: the command again first, since a publish
    // closes the page (untimed, as its servers are).
    auto prepare_many = [&] {
        if (!prepare_command() || road.PublishCommand() != 1 || !bare.Command()) return false;
        return ::DeleteFileW(bare_package.c_str()), road.PrepareButton(kManyFiles);
    };

    // Two untimed runs of each: the first warms all sides, the second counts the calls (the first
    // has no CAM application of an earlier run to let go of).
    Census road_command, road_button, bare_command_calls, bare_button_calls, road_many, bare_many_calls;
    for (int run = 0; run < 2; ++run) {
        if (!prepare_command()) return false;
        road_command = Count(servers, library.get(), [&] { command.run(); });
        bare_command_calls = Count(servers, library.get(), [&] { bare_command.run(); });
        if (!road.PageShown()) {
            Say(L"the Publish command did not show the page");
            return false;
        }
        if (!prepare_button()) return false;
        road_button = Count(servers, library.get(), [&] { button.run(); });
        bare_button_calls = Count(servers, library.get(), [&] { bare_button.run(); });
        if (!road.PackageWritten()) {
            Say(L"the Publish button wrote no package " + road.Package());
            return false;
        }
        if (!prepare_many()) return false;
        road_many = Count(servers, library.get(), [&] { many.run(); });
        bare_many_calls = Count(servers, library.get(), [&] { bare_many.run(); });
        if (!road.PackageWritten()) {
            Say(L"the Publish button with " + std::to_wstring(kManyFiles) + L" reference files wrote no package");
            return false;
        }
    }
    command.calls = command_floor.calls = road_command.calls.size();
    bare_command.calls = bare_command_calls.calls.size();
    button.calls = button_floor.calls = road_button.calls.size();
    bare_button.calls = bare_button_calls.calls.size();
    many.calls = many_floor.calls = road_many.calls.size();
    bare_many.calls = bare_many_calls.calls.size();
    const std::wstring many_difference = Difference(road_many, bare_many_calls);
    const std::wstring command_difference = Difference(road_command, bare_command_calls);
    const std::wstring button_difference = Difference(road_button, bare_button_calls);

    if (!options.check) {
        BareCalls(floor_server.get(), command.calls + button.calls);
        question.run();
        for (int round = 0; round < options.rounds; ++round) {
            if (!prepare_command() || !TimeRound(round, {&command, &bare_command, &command_floor}) ||
                !prepare_button() || !TimeRound(round, {&button, &bare_button, &button_floor, &question}) ||
                !prepare_many() || !TimeRound(round, {&many, &bare_many, &many_floor})) {
                Say(L"round " + std::to_wstring(round + 1) + L" did not get through");
                return false;
            }
        }
    }

    auto print = [&](const char* name, const Side& road_side, const Side& floor, const Side& bare_side,
                     const Census& census, const std::wstring& difference) {
        if (!options.check) PrintSides(name, road_side, floor, bare_side);
        else Say(FromUtf8(name));
        PrintCensus(census, options.print_calls);
        Say(difference.empty() ? L"  the same calls as made bare, in the same order"
                               : L"  NOT the calls made bare: " + difference);
    };
    print("Publish command -> page shown", command, command_floor, bare_command, road_command, command_difference);
    print("Publish button -> package written", button, button_floor, bare_button, road_button, button_difference);
    print("Publish button with 10 reference files -> package written", many, many_floor, bare_many, road_many,
          many_difference);
    if (!options.check)
        std::printf("%-44s %s %s\n", "  of which the question after the publish", Time(Median(question.times)).c_str(),
                    Time(Min(question.times)).c_str());
    if (!options.check && !TimeCamCallUnderTheCallFilter(servers, floor_server.get(), options.rounds)) return false;
    return command_difference.empty() && button_difference.empty() && many_difference.empty();
}

}  // namespace vrp::bench
