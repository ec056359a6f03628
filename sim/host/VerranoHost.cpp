// The sandbox host: finds the add-in the way the CAD host does, connects it to the host stand-in
// described by a scenario file, runs the scenario's commands and reports what it saw.
//
//   VerranoHost.exe [--journal] [--load-by-path] [--isolated] [--pictures <folder>] [--check-windows] [scenario.ini]
//
// By default it reads the AddIns key of the host year it plays
// (HKLM\SOFTWARE\SolidWorks\SolidWorks <year>\AddIns, written when the add-in was registered) and
// creates each add-in listed there with CoCreateInstance from its class id, so COM finds the DLL
// through InprocServer32.
//
// --load-by-path loads VerranoPublisherAddin.dll from the program's folder and asks its class
// factory instead, for runs that must not depend on the classes root. --isolated gives the run a
// registry (HKCU, HKLM) and APPDATA/TEMP of its own, removed afterwards. --pictures saves a
// picture of every box and dialog the robot answers into the folder, as the robot presses its
// button (worth it on a real display only: under the null driver nothing is drawn).
// --check-windows looks at each of them then as a person would (sim/ui/WindowCheck.h): a fault
// found fails the run (exit code 1).
//
// Without a scenario it runs demo.ini from its own folder (or, when that is missing, a host with
// no documents). Exit code: 0 success, 1 the add-in failed, none was found, or it showed a box
// without the button the scenario answers it with, 2 bad scenario or arguments, 3 leaked host
// objects, 4 the add-in cannot be unloaded afterwards (DllCanUnloadNow: objects or locks of its
// own left).
#include "com/ComPtr.h"
#include "com/Strings.h"
#include "com/ThisModule.h"
#include "com/UniqueAny.h"
#include "sim/host/AddinDiscovery.h"
#include "sim/host/HostDocument.h"
#include "sim/host/HostIsolation.h"
#include "sim/host/HostModel.h"
#include "sim/host/HostScenario.h"
#include "sim/host/SandboxHost.h"

#include "VerranoPublisher.h"

#include <fcntl.h>
#include <io.h>
#include <ole2.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

void Print(const std::wstring& line) {
    std::fwprintf(stdout, L"%ls\n", line.c_str());
    std::fflush(stdout);
}

std::wstring ProgramFolder() {
    std::wstring path = vrp::ModulePath(nullptr);
    path.resize(path.find_last_of(L'\\') + 1);
    return path;
}

std::wstring Hex(HRESULT hr) {
    wchar_t text[16];
    std::swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

void PrintTypeLibrary(const std::wstring& dll) {
    vrp::ComPtr<ITypeLib> library;
    const HRESULT hr = ::LoadTypeLibEx(dll.c_str(), REGKIND_NONE, library.put());
    if (FAILED(hr)) {
        Print(L"  type library: not readable (" + Hex(hr) + L")");
        return;
    }
    BSTR name = nullptr, help = nullptr;
    library->GetDocumentation(-1, &name, &help, nullptr, nullptr);
    vrp::UniqueBstr owned_name(name), owned_help(help);
    TLIBATTR* attr = nullptr;
    if (SUCCEEDED(library->GetLibAttr(&attr))) {
        Print(L"  type library: " + vrp::ToWstring(name) + L" " + std::to_wstring(attr->wMajorVerNum) + L"." +
              std::to_wstring(attr->wMinorVerNum) + L"  \"" + vrp::ToWstring(help) + L"\"");
        library->ReleaseTLibAttr(attr);
    }
    for (UINT i = 0; i < library->GetTypeInfoCount(); ++i) {
        TYPEKIND kind;
        library->GetTypeInfoType(i, &kind);
        BSTR type_name = nullptr;
        library->GetDocumentation(static_cast<INT>(i), &type_name, nullptr, nullptr, nullptr);
        vrp::UniqueBstr owned(type_name);
        const wchar_t* label = kind == TKIND_COCLASS ? L"class    " : kind == TKIND_DISPATCH ? L"interface" : nullptr;
        if (label) Print(std::wstring(L"    ") + label + L" " + vrp::ToWstring(type_name));
    }
}

void PrintVersion(const std::wstring& dll) {
    DWORD ignored = 0;
    std::vector<BYTE> block(::GetFileVersionInfoSizeW(dll.c_str(), &ignored));
    if (block.empty() || !::GetFileVersionInfoW(dll.c_str(), 0, static_cast<DWORD>(block.size()), block.data())) {
        Print(L"  version: none");
        return;
    }
    for (const wchar_t* key : {L"ProductName", L"FileDescription", L"FileVersion"}) {
        void* value = nullptr;
        UINT length = 0;
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904e4\\") + key;
        if (::VerQueryValueW(block.data(), query.c_str(), &value, &length)) {
            wchar_t line[256];
            std::swprintf(line, 256, L"  %-16ls %ls", key, static_cast<const wchar_t*>(value));
            Print(line);
        }
    }
}

void PrintHost(vrp::sim::HostModel& model) {
    Print(L"host: language " + (model.Language() ? L"\"" + *model.Language() + L"\"" : L"none") + L", revision " +
          model.Revision());
    const HRESULT registered = model.TypeLibraryRegistration();
    Print(L"  host type library registered as " + std::to_wstring(model.MajorVersion()) + L".0: " +
          (registered == S_OK ? L"yes" : Hex(registered)));
    for (vrp::sim::HostDocument* document : model.Documents()) {
        Print(L"  document \"" + document->Title() + L"\", type " + std::to_wstring(document->Type()) + L", " +
              (document->Path().empty() ? L"never saved" : document->Path()) + L", " +
              std::to_wstring(document->Views().size()) + L" view(s)" +
              (model.ActiveDocument() == document ? L", active" : L""));
    }
    if (model.MainWindow()) Print(L"  main window present");
}

class OleSession {
public:
    OleSession() : hr_(::OleInitialize(nullptr)) {}
    ~OleSession() {
        if (SUCCEEDED(hr_)) ::OleUninitialize();
    }
    HRESULT hr() const { return hr_; }

private:
    HRESULT hr_;
};

// The add-in's diagnostic log of this run: the newest file of %APPDATA%\VerranoPublisherLog.
void PrintDiagnosticLog() {
    const wchar_t* app_data = _wgetenv(L"APPDATA");
    const std::wstring folder = std::wstring(app_data ? app_data : L"") + L"\\VerranoPublisherLog\\";
    WIN32_FIND_DATAW data;
    vrp::UniqueFindHandle find(::FindFirstFileW((folder + L"TIMELOG_2026_VRP*").c_str(), &data));
    if (!find) {
        Print(L"diagnostic log: none in " + folder);
        return;
    }
    std::wstring newest;
    FILETIME newest_time{};
    do {
        if (::CompareFileTime(&data.ftLastWriteTime, &newest_time) >= 0) {
            newest = data.cFileName;
            newest_time = data.ftLastWriteTime;
        }
    } while (::FindNextFileW(find.get(), &data));
    Print(L"diagnostic log: " + folder + newest);
    FILE* file = _wfopen((folder + newest).c_str(), L"r");
    if (!file) return;
    char line[1024];
    while (std::fgets(line, sizeof line, file)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        std::wstring wide(text.size(), L'\0');
        wide.resize(::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                          static_cast<int>(wide.size())));
        Print(L"  | " + wide);
    }
    std::fclose(file);
}

using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();

std::wstring UnloadText(HRESULT hr) { return hr == S_OK ? L"S_OK" : hr == S_FALSE ? L"S_FALSE" : Hex(hr); }

// A host asks again and again (COM's CoFreeUnusedLibraries) whether the DLL can go. A CAM call
// the user gave up on keeps the module until the end of its server reaches the CAM thread, a
// moment after the server is gone, longer on a loaded machine: asked for a few seconds, as a host
// would, before "cannot be unloaded" is the answer.
HRESULT AskWhetherItCanUnload(CanUnloadNow can_unload_now) {
    constexpr DWORD kAskForMilliseconds = 10000, kBetweenAsks = 50;
    HRESULT unload = can_unload_now();
    for (DWORD waited = 0; unload == S_FALSE && waited < kAskForMilliseconds; waited += kBetweenAsks) {
        ::Sleep(kBetweenAsks);
        unload = can_unload_now();
    }
    return unload;
}

// What the command line asks of a run besides its scenario.
struct RunOptions {
    bool journal = false;
    std::wstring pictures;  // the folder for the boxes' pictures; empty: none taken
    bool check_windows = false;
};

// One connection of the add-in made by create, in a host set up from the scenario.
int ConnectOnce(const vrp::sim::SandboxHost::CreateAddin& create, const vrp::sim::HostScenario& scenario,
                const std::wstring& folder, const RunOptions& options) {
    vrp::sim::HostModel model;
    std::wstring error;
    if (!scenario.ApplyTo(model, &error)) {
        Print(L"scenario: " + error);
        return 2;
    }
    PrintHost(model);
    vrp::sim::SandboxHost sandbox(model, folder, Print);
    sandbox.PrintJournal(options.journal);
    if (!options.pictures.empty()) sandbox.TakePictures(options.pictures);
    sandbox.CheckWindows(options.check_windows);
    return sandbox.Run(create, scenario);
}

// The DLL from the program's folder, its class factory asked directly.
// The add-in is still loaded because objects or locks of its own are left.
constexpr int kCannotUnload = 4;

int RunByPath(const vrp::sim::HostScenario& scenario, const std::wstring& folder, const RunOptions& options) {
    const std::wstring dll = folder + L"VerranoPublisherAddin.dll";
    Print(L"Sandbox host: loading " + dll);
    vrp::UniqueHmodule module(::LoadLibraryW(dll.c_str()));
    if (!module) {
        Print(L"  cannot load the add-in (error " + std::to_wstring(::GetLastError()) + L")");
        return 1;
    }
    PrintVersion(dll);
    PrintTypeLibrary(dll);

    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    const auto get_class_object =
        reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(::GetProcAddress(module.get(), "DllGetClassObject")));
    const auto can_unload_now =
        reinterpret_cast<CanUnloadNow>(reinterpret_cast<void*>(::GetProcAddress(module.get(), "DllCanUnloadNow")));
    if (!get_class_object) {
        Print(L"  the add-in exports no DllGetClassObject");
        return 1;
    }

    vrp::ComPtr<IClassFactory> factory;
    const HRESULT got = get_class_object(CLSID_VerranoPublisherAddin, IID_IClassFactory, factory.put_void());
    if (FAILED(got) || !factory) {
        Print(L"  DllGetClassObject failed: " + Hex(got));
        return 1;
    }
    const int exit_code = ConnectOnce(
        [&factory](IUnknown** object) {
            return factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(object));
        },
        scenario, folder, options);
    PrintDiagnosticLog();
    factory = nullptr;

    const HRESULT unload = can_unload_now ? AskWhetherItCanUnload(can_unload_now) : E_NOTIMPL;
    Print(L"DllCanUnloadNow: " + UnloadText(unload));
    // A module that still has live objects stays loaded: unloading it would leave them without code.
    if (unload != S_OK) {
        (void)module.release();
        if (exit_code == 0) return kCannotUnload;
    }
    return exit_code;
}

// As the CAD host does it: every add-in listed under the AddIns key of the year, created by COM.
int RunDiscovered(const vrp::sim::HostScenario& scenario, const RunOptions& options) {
    const long year = scenario.HostYear();
    Print(L"Sandbox host: SolidWorks " + std::to_wstring(year) + L", add-ins listed in HKLM\\" +
          vrp::sim::AddinsKeyPath(year));
    std::wstring error;
    const auto listed = vrp::sim::ListAddins(year, &error);
    if (listed.empty()) {
        Print(L"  no add-in is listed" + (error.empty() ? L"" : L": " + error) +
              L" (register one with regsvr32 first)");
        return 1;
    }
    int exit_code = 0;
    for (const vrp::sim::ListedAddin& addin : listed) {
        Print(L"  " + addin.key + L" \"" + addin.title + L"\": \"" + addin.description + L"\", default value " +
              (addin.default_value ? std::to_wstring(*addin.default_value) : L"missing"));
        const auto server = vrp::sim::FindInprocServer(addin.clsid);
        if (!server) {
            Print(L"    no InprocServer32 for this class: COM cannot create it");
            exit_code = std::max(exit_code, 1);
            continue;
        }
        Print(L"    InprocServer32 " + server->path + L", ThreadingModel " + server->threading_model);
        PrintVersion(server->path);
        PrintTypeLibrary(server->path);
        // The add-in's language libraries, for answering its boxes by string id, lie beside it.
        const std::wstring folder = server->path.substr(0, server->path.find_last_of(L'\\') + 1);

        const int run = ConnectOnce(
            [&addin](IUnknown** object) {
                const HRESULT hr = ::CoCreateInstance(addin.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                                      reinterpret_cast<void**>(object));
                Print(L"CoCreateInstance: " + Hex(hr));
                return hr;
            },
            scenario, folder, options);
        exit_code = std::max(exit_code, run);
        PrintDiagnosticLog();

        // The module COM loaded for the class: may it go now that every object is released?
        HMODULE loaded = nullptr;
        if (!::GetModuleHandleExW(0, server->path.c_str(), &loaded)) {
            Print(L"DllCanUnloadNow: the DLL is not loaded");
            continue;
        }
        const vrp::UniqueHmodule held(loaded);
        const auto can_unload_now =
            reinterpret_cast<CanUnloadNow>(reinterpret_cast<void*>(::GetProcAddress(loaded, "DllCanUnloadNow")));
        const HRESULT unload = can_unload_now ? AskWhetherItCanUnload(can_unload_now) : E_NOTIMPL;
        Print(L"DllCanUnloadNow: " + (can_unload_now ? UnloadText(unload) : std::wstring(L"not exported")));
        if (unload != S_OK && exit_code == 0) exit_code = kCannotUnload;
    }
    return exit_code;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    ::_setmode(::_fileno(stdout), _O_U8TEXT);
    bool by_path = false, isolated = false;
    RunOptions options;
    std::wstring scenario_path;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"--journal") options.journal = true;
        else if (arg == L"--pictures" && i + 1 < argc) options.pictures = argv[++i];
        else if (arg == L"--check-windows") options.check_windows = true;
        else if (arg == L"--load-by-path") by_path = true;
        else if (arg == L"--isolated") isolated = true;
        else if (scenario_path.empty() && !arg.starts_with(L"--")) scenario_path = arg;
        else {
            Print(L"usage: VerranoHost.exe [--journal] [--load-by-path] [--isolated] [--pictures <folder>] [--check-windows] [scenario.ini]");
            return 2;
        }
    }
    const std::wstring folder = ProgramFolder();
    if (scenario_path.empty() && ::GetFileAttributesW((folder + L"demo.ini").c_str()) != INVALID_FILE_ATTRIBUTES)
        scenario_path = folder + L"demo.ini";

    vrp::sim::HostScenario scenario;
    if (!scenario_path.empty()) {
        std::wstring error;
        auto loaded = vrp::sim::HostScenario::Load(scenario_path, &error);
        if (!loaded) {
            Print(L"scenario " + scenario_path + L": " + error);
            return 2;
        }
        scenario = std::move(*loaded);
        Print(L"Sandbox host: scenario " + scenario_path);
    }

    std::optional<vrp::sim::HostIsolation> isolation;
    if (isolated) {
        try {
            isolation.emplace();
        } catch (const std::exception& e) {
            Print(L"Sandbox host: cannot isolate the run: " + vrp::FromUtf8(e.what()));
            return 1;
        }
        Print(L"Sandbox host: isolated, HKCU and HKLM of its own, APPDATA " + isolation->AppData());
    }

    OleSession ole;
    return by_path ? RunByPath(scenario, folder, options) : RunDiscovered(scenario, options);
}
