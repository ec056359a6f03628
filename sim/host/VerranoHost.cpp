// The sandbox host: loads the add-in DLL the way the CAD host does, connects it to the host
// stand-in described by a scenario file, runs the scenario's commands and reports what it saw.
//
//   VerranoHost.exe [--journal] [scenario.ini]
//
// Without a scenario it runs demo.ini from its own folder (or, when that is missing, a host with
// no documents). Exit code: 0 success, 1 the add-in failed (or showed a box without the button the
// scenario answers it with), 2 bad scenario, 3 leaked host objects,
// 4 the add-in cannot be unloaded afterwards (DllCanUnloadNow: objects or locks of its own left).
#include "com/ComPtr.h"
#include "com/Strings.h"
#include "com/ThisModule.h"
#include "com/UniqueAny.h"
#include "sim/host/HostDocument.h"
#include "sim/host/HostModel.h"
#include "sim/host/HostScenario.h"
#include "sim/host/SandboxHost.h"

#include "VerranoPublisher.h"

#include <fcntl.h>
#include <io.h>
#include <ole2.h>

#include <cstdio>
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

}  // namespace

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

int wmain(int argc, wchar_t** argv) {
    ::_setmode(::_fileno(stdout), _O_U8TEXT);
    bool journal = false;
    std::wstring scenario_path;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"--journal") journal = true;
        else if (scenario_path.empty()) scenario_path = arg;
        else {
            Print(L"usage: VerranoHost.exe [--journal] [scenario.ini]");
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

    OleSession ole;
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
    using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();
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
    if (got == CLASS_E_CLASSNOTAVAILABLE) {
        Print(L"  the add-in does not offer its add-in class yet (DllGetClassObject: CLASS_E_CLASSNOTAVAILABLE); "
              L"nothing to connect");
        return 0;
    }
    if (FAILED(got) || !factory) {
        Print(L"  DllGetClassObject failed: " + Hex(got));
        return 1;
    }

    int exit_code = 0;
    {
        vrp::sim::HostModel model;
        std::wstring error;
        if (!scenario.ApplyTo(model, &error)) {
            Print(L"scenario: " + error);
            return 2;
        }
        PrintHost(model);
        vrp::sim::SandboxHost sandbox(model, folder, Print);
        sandbox.PrintJournal(journal);
        exit_code = sandbox.Run(factory.get(), scenario);
    }
    PrintDiagnosticLog();
    factory = nullptr;

    const HRESULT unload = can_unload_now ? can_unload_now() : E_NOTIMPL;
    const std::wstring unload_text = unload == S_OK ? L"S_OK" : unload == S_FALSE ? L"S_FALSE" : Hex(unload);
    Print(L"DllCanUnloadNow: " + unload_text);
    // A module that still has live objects stays loaded: unloading it would leave them without code.
    if (unload != S_OK) {
        (void)module.release();
        if (exit_code == 0) exit_code = 4;
    }
    return exit_code;
}
