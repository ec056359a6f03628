// The in-process server's entry points: class objects, unload test and registration.
#include "addin/AddinClasses.h"
#include "com/ClassFactory.h"
#include "com/ModuleLock.h"
#include "com/SehTranslator.h"

#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        ::DisableThreadLibraryCalls(instance);
        break;
    case DLL_PROCESS_DETACH:
        // The fault translator's handler lives in this module: it must not outlive it.
        if (!reserved) vrp::ShutdownSehTranslator();
        break;
    default:
        break;
    }
    return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) noexcept {
    return vrp::GetClassObjectFromTable(vrp::AddinClasses(), clsid, iid, out);
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() noexcept {
    return vrp::ModuleLock::Count() == 0 ? S_OK : S_FALSE;
}

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() noexcept { return E_NOTIMPL; }

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() noexcept { return E_NOTIMPL; }
