// Measurements of the add-in against the floor of the work it cannot avoid, in one process:
// every round runs the measurement and its floor back to back (alternating which goes first),
// and the table gives median and minimum of each and their ratio. Run by scripts/bench; nothing
// here passes or fails on a time.
//
//   VerranoBench                 every line
//   VerranoBench --publish       only the publish road against TXCamSim.exe (--rounds <n>)
//   VerranoBench --documents     only the documents opened one by one
//   --calls                      with the cross-process calls of one run of each road
//   VerranoBench --check         no timing: exit code 1 when the road's calls are not those made
//                                bare (the ctest Bench.PublishRoadMakesOnlyTheCallsMadeBare)
#include "addin/CVerranoPublisherAddin.h"
#include "bridge/Publishability.h"
#include "com/Strings.h"
#include "com/UniqueAny.h"
#include "publish/PublishPageView.h"
#include "publish/ReferenceFileCommands.h"
#include "sim/cam/CamApplication.h"
#include "sim/cam/CamSimState.h"
#include "sim/host/HostDocument.h"
#include "sim/host/HostModel.h"
#include "sim/host/HostPageControl.h"
#include "support/DiagnosticLog.h"
#include "support/LanguageLibrary.h"
#include "support/ResourceLibraryScope.h"
#include "tests/bench/BenchTiming.h"
#include "tests/bench/DocumentsBench.h"
#include "tests/bench/PublishRoadBench.h"
#include "tests/bench/QuestionBoxBench.h"
#include "tests/support/RegistrySandbox.h"
#include "tests/support/TestEnvironment.h"
#include "ResourceIds.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace vrp::bench {
namespace {

// ---- strings

// The texts one connection loads, in the order it loads them.
constexpr UINT kConnectionTexts[] = {IDS_GROUP_TITLE, IDS_PUBLISH_HINT, IDS_PUBLISH_NAME, IDS_PUBLISH_NAME,
                                     IDS_PUBLISH_HINT, IDS_GROUP_TITLE, IDS_TUTORIAL_NAME, IDS_TUTORIAL_HINT,
                                     IDS_TUTORIAL_TOOLTIP, IDS_ABOUT_NAME, IDS_ABOUT_HINT, IDS_ABOUT_TOOLTIP,
                                     IDS_GROUP_TITLE};

// What building the publish page at connection loads besides: its title, group and control
// captions, and the bitmap buttons' captions and tips.
constexpr UINT kPageTexts[] = {IDS_TITLE, IDS_PAGE_GROUP_OUTPUT, IDS_PAGE_GROUP_INCLUDE, IDS_PAGE_GROUP_REFERENCES,
                               IDS_TITLE, IDS_PAGE_BROWSE, IDS_PAGE_CONTROLLER_CHECK, IDS_PAGE_TEMPLATE_CHECK,
                               IDS_PAGE_ADD_REFERENCE, IDS_PAGE_ADD_REFERENCE, IDS_PAGE_EDIT_REFERENCE,
                               IDS_PAGE_EDIT_REFERENCE, IDS_PAGE_REMOVE_REFERENCE, IDS_PAGE_REMOVE_REFERENCE,
                               IDS_PAGE_PUBLISH};

HMODULE HeldEnglishLibrary() {
    static const HMODULE module = [] {
        wchar_t program[MAX_PATH];
        const DWORD length = ::GetModuleFileNameW(nullptr, program, MAX_PATH);
        std::wstring path(program, length);
        path = path.substr(0, path.find_last_of(L'\\') + 1) + L"lang\\english\\VRPRes.dll";
        return ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE);
    }();
    return module;
}

size_t g_sink = 0;  // keeps the optimiser from dropping work whose result nobody reads

void BareStrings(int repeat) {
    wchar_t buffer[512];
    for (int i = 0; i < repeat; ++i)
        for (UINT id : kConnectionTexts) g_sink += static_cast<size_t>(::LoadStringW(HeldEnglishLibrary(), id, buffer, 512));
}

void StringsById(int repeat) {
    for (int i = 0; i < repeat; ++i)
        for (UINT id : kConnectionTexts) g_sink += LoadResourceString(id).size();
}

// ---- connection

struct IconFile {
    std::vector<BYTE> bytes;
};

// BMP files of the sizes the connection writes at 24 bits per pixel: the six strips of three
// icons and the publish page's three 16-pixel button images.
std::vector<IconFile> IconFiles() {
    std::vector<IconFile> files;
    const auto add = [&files](int width, int height) {
        const DWORD stride = ((static_cast<DWORD>(width) * 24 + 31) / 32) * 4;
        files.push_back({std::vector<BYTE>(54 + stride * height, 0xC0)});
    };
    for (int size : {20, 32, 40, 64, 96, 128}) add(3 * size, size);
    for (int button = 0; button < 3; ++button) add(16, 16);
    return files;
}

size_t CountLines(const std::wstring& folder) {
    size_t lines = 0;
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW((folder + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        FILE* file = _wfopen((folder + data.cFileName).c_str(), L"rb");
        if (!file) continue;
        for (int c; (c = std::fgetc(file)) != EOF;) lines += c == '\n';
        std::fclose(file);
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return lines;
}

void RemoveFiles(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW((folder + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ::DeleteFileW((folder + data.cFileName).c_str());
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
}

class Connection {
public:
    explicit Connection(sim::HostModel& host) : host_(host) {}

    void Cycle() {
        ComPtr<CVerranoPublisherAddin> object = Make<CVerranoPublisherAddin>();
        ComPtr<ISwAddin> addin = object.try_query<ISwAddin>();
        VARIANT_BOOL flag = VARIANT_FALSE;
        addin->ConnectToHost(host_.ConnectionDispatch(), 7, &flag);
        addin->DisconnectFromHost(&flag);
        addin.reset();
        object.reset();
        host_.ReleaseAddinCallbacks();
        host_.ClearJournal();
    }

private:
    sim::HostModel& host_;
};

// What a connection and disconnection must do with Windows at the least: the texts from the held
// library (the command group's and the page's), the nine bitmap files written and deleted, the log file with its lines, each flushed,
// the listing of the log folder that keeps it to its newest files, and the registry keys of the
// template folder setting looked up.
void BareConnection(const std::vector<IconFile>& icons, const std::wstring& log_folder, size_t log_lines) {
    BareStrings(1);
    wchar_t text[512];
    for (UINT id : kPageTexts) g_sink += static_cast<size_t>(::LoadStringW(HeldEnglishLibrary(), id, text, 512));
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        HKEY key = nullptr;
        if (::RegOpenKeyExW(root, L"Software\\SolidWorks\\QUARROW CAM\\SetupSheet", 0, KEY_READ, &key) == ERROR_SUCCESS)
            ::RegCloseKey(key);
    }
    WIN32_FIND_DATAW found;
    HANDLE listing = ::FindFirstFileW((log_folder + L"TIMELOG_2026_VRP*").c_str(), &found);
    if (listing != INVALID_HANDLE_VALUE) {
        while (::FindNextFileW(listing, &found)) {
        }
        ::FindClose(listing);
    }
    wchar_t temp[MAX_PATH + 1];
    ::GetTempPathW(MAX_PATH + 1, temp);
    std::vector<std::wstring> written;
    for (const IconFile& icon : icons) {
        wchar_t path[MAX_PATH];
        if (!::GetTempFileNameW(temp, L"swt", 0, path)) continue;
        HANDLE file = ::CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
        DWORD done = 0;
        ::WriteFile(file, icon.bytes.data(), static_cast<DWORD>(icon.bytes.size()), &done, nullptr);
        ::CloseHandle(file);
        written.push_back(path);
    }
    FILE* log = _wfopen((log_folder + L"TIMELOG_2026_VRP_floor.txt").c_str(), L"a");
    for (size_t i = 0; i < log_lines; ++i) {
        std::fputs(" Data : a line of the connection's log\n", log);
        std::fflush(log);
    }
    std::fclose(log);
    for (const std::wstring& path : written) ::DeleteFileW(path.c_str());
}

// ---- log

constexpr int kLogLines = 10'000;
const std::wstring kLogText = L"Template folder C:\\Templates\\Mill\\Standard.xsl copied";

void LogLines() {
    OpenDiagnosticLog();
    for (int i = 0; i < kLogLines; ++i) LogMessage(kLogText);
    CloseDiagnosticLog();
}

void RawLogLines(const std::wstring& path) {
    const std::string line = " Data : Template folder C:\\Templates\\Mill\\Standard.xsl copied\n";
    FILE* file = _wfopen(path.c_str(), L"a");
    for (int i = 0; i < kLogLines; ++i) {
        std::fputs(line.c_str(), file);
        std::fflush(file);
    }
    std::fclose(file);
}

// ---- publishability walk

camsim::CamScenario WalkScenario(int groups, bool first_qualifies) {
    camsim::CamScenario scenario = camsim::DefaultCamScenario();
    scenario.has_is_posting_allowed = false;
    scenario.machine.groups.assign(static_cast<size_t>(groups), camsim::CamGroupData{std::vector<VARIANT_BOOL>(100, VARIANT_FALSE)});
    if (first_qualifies) scenario.machine.groups[0].item_flags[0] = VARIANT_TRUE;
    return scenario;
}

// The same interface calls as the walk, made straight through the vtables with raw pointers.
bool BareWalk(TXDoc* document) {
    long kind = 0;
    document->CamGetDocumentKind(&kind);
    ITXDocMachine* facet = nullptr;
    document->QueryInterface(__uuidof(ITXDocMachine), reinterpret_cast<void**>(&facet));
    IDispatch* machine_dispatch = nullptr;
    facet->CamGetDocumentMachine(&machine_dispatch);
    ITXMachine* machine = nullptr;
    machine_dispatch->QueryInterface(__uuidof(ITXMachine), reinterpret_cast<void**>(&machine));
    IDispatch* groups_dispatch = nullptr;
    machine->CamGetMachineGroups(&groups_dispatch);
    ITXList* groups = nullptr;
    groups_dispatch->QueryInterface(__uuidof(ITXList), reinterpret_cast<void**>(&groups));
    long group_count = 0;
    groups->CamListGetCount(&group_count);
    bool found = false;
    for (long g = 0; g < group_count && !found; ++g) {
        IDispatch* group_dispatch = nullptr;
        groups->CamListGetItem(g, &group_dispatch);
        ITXGroup* group = nullptr;
        group_dispatch->QueryInterface(__uuidof(ITXGroup), reinterpret_cast<void**>(&group));
        IDispatch* items_dispatch = nullptr;
        group->CamGetGroupItems(&items_dispatch);
        ITXList* items = nullptr;
        items_dispatch->QueryInterface(__uuidof(ITXList), reinterpret_cast<void**>(&items));
        long item_count = 0;
        items->CamListGetCount(&item_count);
        for (long i = 0; i < item_count && !found; ++i) {
            IDispatch* item_dispatch = nullptr;
            items->CamListGetItem(i, &item_dispatch);
            ITXItem* item = nullptr;
            item_dispatch->QueryInterface(__uuidof(ITXItem), reinterpret_cast<void**>(&item));
            VARIANT_BOOL flag = VARIANT_FALSE;
            item->CamGetItemPostingFlag(&flag);
            found = flag == VARIANT_TRUE;
            item->Release();
            item_dispatch->Release();
        }
        items->Release();
        items_dispatch->Release();
        group->Release();
        group_dispatch->Release();
    }
    groups->Release();
    groups_dispatch->Release();
    machine->Release();
    machine_dispatch->Release();
    facet->Release();
    return found;
}

void Walk(int groups, bool first_qualifies, int rounds) {
    auto state = std::make_shared<camsim::CamSimState>(WalkScenario(groups, first_qualifies),
                                                       camsim::CamSimState::Mode::InProcess);
    ComPtr<camsim::CamApplication> app = Make<camsim::CamApplication>(state);
    ComPtr<IDispatch> dispatch;
    static_cast<ITXApp4*>(app.get())->CamGetActiveDocument(dispatch.put());
    ComPtr<TXDoc> document = dispatch.try_query<TXDoc>();
    char name[96];
    std::snprintf(name, sizeof name, "walk, %d group%s of 100%s", groups, groups == 1 ? "" : "s",
                  first_qualifies ? ", first item posts" : "");
    Compare(
        name, rounds, 1,
        [&] {
            g_sink += DocumentHasPostableItems(document.get()).value_or(false);
            state->journal().Clear();
        },
        [&] {
            g_sink += BareWalk(document.get());
            state->journal().Clear();
        });
}

// ---- reference files

constexpr int kReferenceFiles = 10'000;

std::wstring ReferencePath(int i) { return L"C:\\Jobs\\Notes\\Setup sheet " + std::to_wstring(i) + L".pdf"; }

sim::ControlSetup ReferenceListSetup() {
    sim::ControlSetup setup;
    setup.id = 19;
    setup.kind = static_cast<long>(sim::ControlKind::Listbox);
    setup.parent = L"page";
    return setup;
}

// What the page does with 10,000 files the user added, and with them when the page is filled
// again: each entry appended to the list and the list box, then the list box emptied.
void ReferenceFiles(IHostPageListbox* list, sim::HostModel& host) {
    ReferenceFileList files;
    for (int i = 0; i < kReferenceFiles; ++i) {
        ReferanceFileParams entry;
        entry.FilePath = ReferencePath(i);
        entry.Text = L"Setup";
        AppendReferenceFile(files, list, std::move(entry));
    }
    EmptyListbox(list);
    g_sink += files.size();
    host.ClearJournal();
}

// The floor: the same entries kept in a vector, and the list box calls with nothing around them:
// one item added per file, then one deleted from the end each.
void BareReferenceFiles(IHostPageListbox* list, sim::HostModel& host) {
    ReferenceFileList files;
    for (int i = 0; i < kReferenceFiles; ++i) {
        ReferanceFileParams entry;
        entry.FilePath = ReferencePath(i);
        entry.Text = L"Setup";
        UniqueVariant item;
        V_VT(item.get()) = VT_BSTR;
        V_BSTR(item.get()) = MakeBstr(entry.FilePath).release();
        files.push_back(std::move(entry));
        VARIANT_BOOL added = VARIANT_FALSE;
        (void)list->HostListboxAddItems(*item.get(), &added);
    }
    for (long left = kReferenceFiles; left > 0;)
        if (FAILED(list->HostListboxDeleteItem(left - 1, &left))) break;
    g_sink += files.size();
    host.ClearJournal();
}

// ---- first events of new documents

constexpr int kNewDocuments = 100;
constexpr DISPID kRegenPostNotify = 5;
constexpr DISPID kDestroyNotify = 2;
constexpr DISPID kDocumentNewNotify = 22;

// 100 drawings made new in the host, each tracked by the add-in as the host announces it; the
// first event of each document's sink against the second one of the same sinks. The documents
// are made and closed outside the times.
void FirstEventsOfNewDocuments(int rounds) {
    sim::HostModel host;
    host.SetRevision(L"30.1.0");
    ComPtr<CVerranoPublisherAddin> addin = Make<CVerranoPublisherAddin>();
    VARIANT_BOOL flag = VARIANT_FALSE;
    addin->ConnectToHost(host.ConnectionDispatch(), 7, &flag);
    int made = 0;
    auto open = [&] {
        std::vector<sim::HostDocument*> documents;
        for (int i = 0; i < kNewDocuments; ++i) {
            sim::HostDocument* document = host.AddDocument(
                sim::DocumentSetup::Saved(3, L"C:\\Jobs\\Sheet" + std::to_wstring(++made) + L".SLDDRW"));
            host.SetActiveDocument(document);
            host.FireApplicationEvent(kDocumentNewNotify, {document->AsDispatch()});
            documents.push_back(document);
        }
        return documents;
    };
    auto fire = [&](const std::vector<sim::HostDocument*>& documents) {
        for (sim::HostDocument* document : documents)
            g_sink += host.FireDocumentEvent(document, kRegenPostNotify).size();
    };
    auto close = [&](const std::vector<sim::HostDocument*>& documents) {
        host.SetActiveDocument(nullptr);
        for (sim::HostDocument* document : documents) {
            host.FireDocumentEvent(document, kDestroyNotify);
            host.RemoveDocument(document);
        }
        host.ClearJournal();
    };
    close(open());  // warm: the first documents of the process belong to no round
    std::vector<double> first, second;
    for (int round = 0; round < rounds; ++round) {
        const std::vector<sim::HostDocument*> documents = open();
        first.push_back(Seconds([&] { fire(documents); }) / kNewDocuments);
        second.push_back(Seconds([&] { fire(documents); }) / kNewDocuments);
        close(documents);
    }
    PrintLine("first event of 100 new documents (per doc)", first, second);
    addin->DisconnectFromHost(&flag);
    addin.reset();
    host.ReleaseAddinCallbacks();
}

struct Options {
    bool publish_only = false;
    bool documents_only = false;
    PublishRoadOptions publish;
};

bool ParseOptions(int argc, wchar_t** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"--calls") {
            options.publish.print_calls = true;
        } else if (arg == L"--documents") {
            options.documents_only = true;
        } else if (arg == L"--publish") {
            options.publish_only = true;
        } else if (arg == L"--check") {
            options.publish_only = true;
            options.publish.check = true;
        } else if (arg == L"--rounds" && i + 1 < argc) {
            options.publish.rounds = std::max(1, _wtoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: VerranoBench [--publish | --documents] [--rounds <n>] [--calls] [--check]\n");
            return false;
        }
    }
    return true;
}

int Run(const Options& options) {
    test::TestEnvironment environment;
    test::RegistrySandbox registry;
    const std::wstring log_folder = environment.AppData() + L"\\VerranoPublisherLog\\";

    if (!options.publish.check) PrintHeader();
    if (options.documents_only) {
        DocumentsOpenedOneByOne(9);
        return 0;
    }
    if (options.publish_only) {
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        const bool walked = RunPublishRoad(environment, options.publish);
        ::CoUninitialize();
        return walked ? 0 : 1;
    }

    SetCurrentLanguageName(L"english");
    Compare("string by id (per text)", 15, 1000.0 * std::size(kConnectionTexts), [] { StringsById(1000); },
            [] { BareStrings(1000); });

    {
        sim::HostModel host;
        host.SetRevision(L"30.1.0");
        Connection connection(host);
        connection.Cycle();
        const size_t log_lines = CountLines(log_folder);
        RemoveFiles(log_folder);
        const std::vector<IconFile> icons = IconFiles();
        Compare("connect + disconnect (per cycle)", 25, 20, [&] {
            for (int i = 0; i < 20; ++i) connection.Cycle();
        }, [&] {
            for (int i = 0; i < 20; ++i) BareConnection(icons, log_folder, log_lines);
        });
        RemoveFiles(log_folder);
    }

    Compare("10,000 LogMessage", 11, 1, LogLines, [&] { RawLogLines(log_folder + L"raw.txt"); });
    RemoveFiles(log_folder);

    {
        sim::HostModel host;
        ComPtr<sim::HostPageControl> control = Make<sim::HostPageControl>(&host, ReferenceListSetup());
        IHostPageListbox* list = static_cast<IHostPageListbox*>(control.get());
        Compare("10,000 reference files, added and refilled", 9, 1, [&] { ReferenceFiles(list, host); },
                [&] { BareReferenceFiles(list, host); });
    }
    FirstEventsOfNewDocuments(15);
    DocumentsOpenedOneByOne(9);
    RemoveFiles(log_folder);
    CompareQuestionBoxes(9);
    RemoveFiles(log_folder);

    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Walk(1, false, 15);
    Walk(100, false, 9);
    Walk(10'000, false, 3);
    Walk(1, true, 15);
    Walk(10'000, true, 15);
    const bool walked = RunPublishRoad(environment, options.publish);
    ::CoUninitialize();
    return walked && g_sink != 0xFFFFFFFF ? 0 : 1;
}

}  // namespace
}  // namespace vrp::bench

int wmain(int argc, wchar_t** argv) {
    vrp::bench::Options options;
    if (!vrp::bench::ParseOptions(argc, argv, options)) return 2;
    return vrp::bench::Run(options);
}
