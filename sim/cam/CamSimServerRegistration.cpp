/*
 * Writes and removes the registry entries that let COM start the server executable: class keys
 * with their command line, ProgIDs and the type library. Registering stops at the first error and
 * leaves earlier keys in place, while unregistering carries on and reports the first failure. Both
 * take the lock themselves, and the RAII class holds it around them so the keys stay its own
 * between the two calls.
 */
#include "sim/cam/CamSimServerRegistration.h"

#include "sim/cam/CamClassIds.h"
#include "sim/cam/CamSimRegistration.h"
#include "CamApi.h"

#include "com/ComPtr.h"
#include "com/UniqueAny.h"

#include <oleauto.h>

#include <algorithm>

namespace vrp::camsim {
namespace {

HRESULT SetDefaultValue(const std::wstring& key_path, const std::wstring& value) {
    UniqueHkey key;
    LSTATUS status = ::RegCreateKeyExW(HKEY_CLASSES_ROOT, key_path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                       key.put(), nullptr);
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
    // The byte count includes the terminating null that REG_SZ data needs: two characters take (2
    // + 1) * 2 = 6 bytes.
    status = ::RegSetValueExW(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    return HRESULT_FROM_WIN32(status);
}

HRESULT DeleteTree(const std::wstring& key_path) {
    const LSTATUS status = ::RegDeleteTreeW(HKEY_CLASSES_ROOT, key_path.c_str());
    // A key that is already gone counts as success, so removal can be repeated.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(status);
}

// Product ProgIDs come first even when the scenario omits them, so that registration also visits
// those it has to remove.
std::vector<std::wstring> ProgIdsToTouch(const CamScenario& scenario) {
    std::vector<std::wstring> prog_ids = CamProductProgIds();
    for (const CamProgId& entry : scenario.prog_ids) {
        if (std::find(prog_ids.begin(), prog_ids.end(), entry.prog_id) == prog_ids.end())
            prog_ids.push_back(entry.prog_id);
    }
    return prog_ids;
}

}  // namespace

HRESULT RegisterCamTypeLib(const std::wstring& type_library_path) {
    ComPtr<ITypeLib> library;
    return ::LoadTypeLibEx(type_library_path.c_str(), REGKIND_REGISTER, library.put());
}

HRESULT RegisterCamSimServer(const CamScenario& scenario, const std::wstring& exe_path,
                             const std::wstring& scenario_path, const std::wstring& type_library_path) {
    // When the RAII class calls this, its thread already owns the mutex; the nested acquisition
    // succeeds at once and is undone by its own release.
    const CamSimRegistrationLock lock;
    if (!lock.Held()) return lock.status();
    HRESULT hr = RegisterCamTypeLib(type_library_path);
    if (FAILED(hr)) return hr;
    // The quotes keep a path with spaces in one argument, as in "C:\a b\x.exe" /scenario
    // "C:\s.txt".
    std::wstring command = L"\"" + exe_path + L"\"";
    if (!scenario_path.empty()) command += L" /scenario \"" + scenario_path + L"\"";
    for (const CLSID& clsid : scenario.classes) {
        const std::wstring key = L"CLSID\\" + GuidText(clsid);
        if (FAILED(hr = SetDefaultValue(key, CamClassDisplayName(clsid)))) return hr;
        if (FAILED(hr = SetDefaultValue(key + L"\\LocalServer32", command))) return hr;
    }
    for (const std::wstring& prog_id : ProgIdsToTouch(scenario)) {
        // Stays empty for a ProgID the scenario does not list, which makes SetProgIdClass remove
        // its key. If a ProgID is listed twice, the later entry wins.
        std::optional<std::wstring> target;
        for (const CamProgId& entry : scenario.prog_ids) {
            if (entry.prog_id == prog_id) target = GuidText(entry.clsid);
        }
        if (FAILED(hr = SetProgIdClass(prog_id, target))) return hr;
    }
    return S_OK;
}

HRESULT UnregisterCamSimServer(const CamScenario& scenario, bool remove_type_library) {
    const CamSimRegistrationLock lock;
    if (!lock.Held()) return lock.status();
    HRESULT result = S_OK;
    // Remembers only the first failure, so one stubborn key does not stop the remaining removals.
    auto keep = [&result](HRESULT hr) {
        if (SUCCEEDED(result) && FAILED(hr)) result = hr;
    };
    for (const CLSID& clsid : scenario.classes) keep(DeleteTree(L"CLSID\\" + GuidText(clsid)));
    for (const CamProgId& entry : scenario.prog_ids) keep(SetProgIdClass(entry.prog_id, std::nullopt));
    if (remove_type_library) {
        const HRESULT hr = ::UnRegisterTypeLib(LIBID_TXCamApi, 1, 0, LOCALE_NEUTRAL, SYS_WIN64);
        if (hr != TYPE_E_REGISTRYACCESS && hr != TYPE_E_LIBNOTREGISTERED) keep(hr);
    }
    return result;
}

// Initialization follows member order: the lock is taken first, then scenario_ is filled, and
// status_ reads scenario_ because the parameter has been moved from.
CamSimServerRegistration::CamSimServerRegistration(CamScenario scenario, const std::wstring& exe_path,
                                                   const std::wstring& scenario_path,
                                                   const std::wstring& type_library_path)
    : scenario_(std::move(scenario)),
      status_(lock_.Held() ? RegisterCamSimServer(scenario_, exe_path, scenario_path, type_library_path)
                           : lock_.status()) {}

// Runs after a failed registration too, clearing keys written before the error. Destroy the object
// on the thread that created it, since the mutex belongs to that thread.
CamSimServerRegistration::~CamSimServerRegistration() {
    // Without the lock the keys are another run's.
    if (lock_.Held()) (void)UnregisterCamSimServer(scenario_, false);
}

}  // namespace vrp::camsim
