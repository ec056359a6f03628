// The in-process server's entry points: class objects, unload test and registration.
#include "addin/AddinClasses.h"
#include "addin/RegistrationScripts.h"
#include "bridge/CamThread.h"
#include "com/ClassFactory.h"
#include "com/ComErrors.h"
#include "com/ModuleLock.h"
#include "com/SharedTypeInfo.h"
#include "com/ServerRegistration.h"
#include "com/ThisModule.h"
#include "com/TypeLibRegistration.h"

#include <windows.h>

namespace {

// Both directions share the table, the replacements and the type library of this very file.
HRESULT RunRegistration(vrp::reg::Mode mode) {
    const std::wstring module_path = vrp::ModulePath(vrp::ThisModule());
    if (module_path.empty()) return HRESULT_FROM_WIN32(::GetLastError());
    vrp::ServerRegistration server{
        .classes = vrp::AddinClasses(),
        .replacements = {{L"MODULE", module_path}, {L"APPID", vrp::kAddinAppId}},
        .type_library = [&module_path](vrp::reg::Mode direction) {
            return direction == vrp::reg::Mode::Register ? vrp::RegisterTypeLibraryOf(module_path)
                                                         : vrp::UnregisterTypeLibraryOf(module_path);
        },
    };
    return vrp::RunServerRegistration(server, mode);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        ::DisableThreadLibraryCalls(instance);
        break;
    case DLL_PROCESS_DETACH:
        // The shared type information is not released here: a release under the loader lock may
        // unload the library's own module. DllCanUnloadNow lets go of it before COM unloads this one.
        break;
    default:
        break;
    }
    return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) noexcept {
    return vrp::GetClassObjectFromTable(vrp::AddinClasses(), clsid, iid, out);
}

// Live objects, class factories included, LockServer locks and CAM calls still under way (one
// the user gave up on among them) all count. The shared type information and the idle CAM
// thread count for nothing; they go once nothing is left that could use them.
extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() noexcept {
    if (vrp::ModuleLock::Count() != 0) return S_FALSE;
    vrp::ReleaseSharedTypeInfo();
    vrp::EndCamThread();
    return S_OK;
}

// Without write access to the local-machine root this answers the registry's access error,
// E_ACCESSDENIED (HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)), and the host does not list the add-in.
extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() noexcept try {
    return RunRegistration(vrp::reg::Mode::Register);
} catch (...) {
    return vrp::HResultFromCurrentException();
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() noexcept try {
    return RunRegistration(vrp::reg::Mode::Unregister);
} catch (...) {
    return vrp::HResultFromCurrentException();
}
