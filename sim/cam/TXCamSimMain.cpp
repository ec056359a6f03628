// TXCamSim.exe: the CAM stand-in as a local COM server.
//
//   TXCamSim.exe [/scenario <file>] -Embedding   started by COM: serve until the last object goes
//   TXCamSim.exe [/scenario <file>] /RegServer    register for activation (see CamSimServerRegistration.h)
//   TXCamSim.exe [/scenario <file>] /UnregServer  remove that registration
//
// Without /scenario the file named by the environment variable TXCAMSIM_SCENARIO is read, and
// without that DefaultCamScenario().
//
// One process per client connection: the class objects are registered REGCLS_SINGLEUSE, and once
// one of them has created an application the others are revoked too, so the next activation of
// any class starts a fresh server. Wine 8's rpcss keeps the registrations of a process that dies
// and goes on handing them out (see CamSimServerRegistration.h); a single-use class object leaves
// rpcss when it is handed out, so a server that crashes in a call, as fault scenarios make it,
// leaves nothing behind that would break the next run. Several processes may append to one
// journal file; each line is written whole.
//
// When the last object and lock are released the process ends; its last journal line is then
// ServerExit(<objects still alive>). So does one whose creation call gave no application, once
// nothing of it is held (within a second): its class objects are revoked, nobody can come back
// to it, and a client that had it fail must not find it still running as if it held objects.
// A server nobody connects to ends after 30 seconds. One whose
// client holds an object or a lock stays however long the client is quiet, as a real CAM
// application does; once that client's process is gone, or nothing is held, it ends after its
// idle time without a call (5 minutes, or the scenario's "idle time"; ServerIdleExit), so a client
// that died does not leave servers behind in the test prefix (see CamSimLifetime.h). Started by
// COM, the server lets go of the standard handles it inherited, so a test runner reading its
// client's output is not kept waiting by the server.
//
// COM is told not to handle exceptions in calls (COMGLB_EXCEPTION_DONOT_HANDLE): a fault in a
// method ends the process, and the client sees a dead server, not an RPC_E_SERVERFAULT. Wine 8
// accepts the option but its stubs catch the fault anyway (the client gets 0x800703E6 and the
// server lives on), so a first-chance handler ends the process itself on a fault raised in this
// program's own code; faults that system code raises and handles internally pass untouched.
#include "sim/cam/CamClassFactory.h"
#include "sim/cam/CamClassIds.h"
#include "sim/cam/CamSimLifetime.h"
#include "sim/cam/CamSimServerRegistration.h"
#include "sim/cam/CamSimState.h"

#include "com/ComPtr.h"
#include "com/ThisModule.h"

#include <objbase.h>
#include <objidl.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

using namespace vrp;
using namespace vrp::camsim;

namespace {

constexpr UINT kCheckMilliseconds = 1000;
constexpr UINT kRevokeClasses = WM_APP + 1;
constexpr UINT kCreationFailed = WM_APP + 2;

bool IsSwitch(const wchar_t* arg, const wchar_t* name) {
    return (arg[0] == L'/' || arg[0] == L'-') && ::_wcsicmp(arg + 1, name) == 0;
}

std::wstring ExeFolder() {
    std::wstring path = ModulePath(nullptr);
    path.resize(path.find_last_of(L'\\') + 1);
    return path;
}

bool IsHardwareFault(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_STACK_OVERFLOW:
        return true;
    default:
        return false;
    }
}

bool InThisProgram(const void* address) {
    HMODULE module = nullptr;
    return ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                static_cast<LPCWSTR>(address), &module) &&
           module == ThisModule();
}

LONG CALLBACK EndOnOwnFault(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    if (IsHardwareFault(record->ExceptionCode) && InThisProgram(record->ExceptionAddress))
        ::TerminateProcess(::GetCurrentProcess(), record->ExceptionCode);
    return EXCEPTION_CONTINUE_SEARCH;
}

HRESULT DisableCallExceptionHandling() {
    ComPtr<IGlobalOptions> options;
    HRESULT hr = ::CoCreateInstance(CLSID_GlobalOptions, nullptr, CLSCTX_INPROC_SERVER, IID_IGlobalOptions,
                                    options.put_void());
    if (FAILED(hr)) return hr;
    return options->Set(COMGLB_EXCEPTION_HANDLING, COMGLB_EXCEPTION_DONOT_HANDLE);
}

class ComApartment {
public:
    ComApartment() : hr_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComApartment() {
        if (SUCCEEDED(hr_)) ::CoUninitialize();
    }
    HRESULT status() const { return hr_; }

private:
    HRESULT hr_;
};

int Serve(const CamScenario& scenario, const CamSimClient& client) {
    auto state = std::make_shared<CamSimState>(scenario, CamSimState::Mode::LocalServer);
    const DWORD thread = ::GetCurrentThreadId();
    state->SetServerExitCallback([thread] { ::PostThreadMessageW(thread, WM_QUIT, 0, 0); });
    // Revoked from the message loop, after the creation call has returned to its client.
    state->SetCreationCallback([thread] { ::PostThreadMessageW(thread, kRevokeClasses, 0, 0); });
    state->SetCreationFailedCallback([thread] { ::PostThreadMessageW(thread, kCreationFailed, 0, 0); });

    std::vector<DWORD> cookies;
    for (const CLSID& clsid : scenario.classes) {
        ComPtr<CamClassFactory> factory = Make<CamClassFactory>(state, clsid, true);
        DWORD cookie = 0;
        const HRESULT hr = ::CoRegisterClassObject(clsid, static_cast<IClassFactory*>(factory.get()),
                                                   CLSCTX_LOCAL_SERVER, REGCLS_SINGLEUSE, &cookie);
        if (FAILED(hr)) {
            std::fwprintf(stderr, L"TXCamSim: cannot register %ls (0x%08lX)\n", CamClassDisplayName(clsid).c_str(),
                          static_cast<unsigned long>(hr));
            continue;
        }
        cookies.push_back(cookie);
    }

    CamSimQuietLimits limits;
    limits.idle_milliseconds = scenario.idle_milliseconds;
    const UINT_PTR check_timer = ::SetTimer(nullptr, 0, kCheckMilliseconds, nullptr);
    const wchar_t* exit_line = L"ServerExit";
    MSG message;
    auto revoke = [&cookies] {
        for (DWORD cookie : cookies) ::CoRevokeClassObject(cookie);
        cookies.clear();
    };
    // Set once a creation call gave no application: with its class objects revoked, nobody can
    // reach the server but through an object or lock it holds.
    bool unreachable = false;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == kRevokeClasses && message.hwnd == nullptr) {
            revoke();
            continue;
        }
        if (message.message == kCreationFailed && message.hwnd == nullptr) {
            revoke();
            unreachable = true;
            continue;
        }
        if (message.message == WM_TIMER && message.hwnd == nullptr && message.wParam == check_timer) {
            // Ended at the next check rather than at once, so an activation already on its way
            // to a class object revoked just now still gets its answer.
            if (unreachable && state->HeldCount() == 0) break;
            CamSimActivity activity;
            activity.quiet_milliseconds = ::GetTickCount() - state->LastCallTick();
            activity.called = !state->journal().Entries().empty();
            activity.held = state->HeldCount();
            activity.client_alive = client.Alive();
            if (CamSimMayEndIdle(activity, limits)) {
                exit_line = L"ServerIdleExit";
                break;
            }
            continue;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }

    ::KillTimer(nullptr, check_timer);
    revoke();
    state->journal().Append({exit_line, {std::to_wstring(state->LiveObjectCount())}});
    return 0;
}

}  // namespace

// Reopening closes what the runtime held.
void LetGoOfStandardHandles() {
    (void)::_wfreopen(L"NUL", L"r", stdin);
    (void)::_wfreopen(L"NUL", L"w", stdout);
    (void)::_wfreopen(L"NUL", L"w", stderr);
}

int wmain(int argc, wchar_t** argv) {
    bool register_server = false, unregister_server = false, embedding = false;
    std::wstring scenario_path;
    for (int i = 1; i < argc; ++i) {
        if (IsSwitch(argv[i], L"RegServer")) {
            register_server = true;
        } else if (IsSwitch(argv[i], L"UnregServer")) {
            unregister_server = true;
        } else if (IsSwitch(argv[i], L"scenario") && i + 1 < argc) {
            scenario_path = argv[++i];
        } else if (IsSwitch(argv[i], L"Embedding")) {
            embedding = true;
        }
        // Anything else: serve.
    }
    if (embedding) LetGoOfStandardHandles();
    if (scenario_path.empty()) {
        if (const wchar_t* from_environment = ::_wgetenv(L"TXCAMSIM_SCENARIO")) scenario_path = from_environment;
    }

    CamScenario scenario = DefaultCamScenario();
    if (!scenario_path.empty()) {
        std::wstring error;
        if (!LoadCamScenarioFile(scenario_path, scenario, error)) {
            std::fwprintf(stderr, L"TXCamSim: %ls\n", error.c_str());
            return 2;
        }
    }

    ComApartment apartment;
    if (FAILED(apartment.status())) return 3;
    ::CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT, RPC_C_IMP_LEVEL_IDENTIFY,
                           nullptr, EOAC_NONE, nullptr);
    const HRESULT options = DisableCallExceptionHandling();
    ::AddVectoredExceptionHandler(1, EndOnOwnFault);
    if (FAILED(options))
        std::fwprintf(stderr, L"TXCamSim: COM exception handling stays on (0x%08lX)\n",
                      static_cast<unsigned long>(options));

    const std::wstring type_library = ExeFolder() + L"CamApi.tlb";
    if (unregister_server) {
        const HRESULT hr = UnregisterCamSimServer(scenario, true);
        std::fwprintf(stdout, L"TXCamSim: unregistered (0x%08lX)\n", static_cast<unsigned long>(hr));
        return FAILED(hr) ? 1 : 0;
    }
    if (register_server) {
        const HRESULT hr = RegisterCamSimServer(scenario, ModulePath(nullptr), scenario_path, type_library);
        std::fwprintf(stdout, L"TXCamSim: registered (0x%08lX)\n", static_cast<unsigned long>(hr));
        return FAILED(hr) ? 1 : 0;
    }
    // The marshaler needs the library registered before the first interface crosses.
    const HRESULT registered = RegisterCamTypeLib(type_library);
    if (FAILED(registered)) {
        std::fwprintf(stderr, L"TXCamSim: cannot register %ls (0x%08lX)\n", type_library.c_str(),
                      static_cast<unsigned long>(registered));
        return 4;
    }
    const CamSimClient client = embedding ? CamSimClient::Parent() : CamSimClient();
    const int exit_code = Serve(scenario, client);
    // A server started by COM ends here: Wine's CoUninitialize can wait for good on RPC calls
    // still in flight from a client that is itself shutting down. The journal line is written.
    if (embedding) ::ExitProcess(static_cast<UINT>(exit_code));
    return exit_code;
}
