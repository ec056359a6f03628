#pragma once
// Registration of TXCamSim.exe for COM activation, used by its /RegServer and /UnregServer modes,
// by the end-to-end tests and by the demo. For each class the scenario lists:
//   HKCR\CLSID\{clsid}                  = class name
//   HKCR\CLSID\{clsid}\LocalServer32    = "<exe>" [/scenario "<scenario file>"]
// the scenario's ProgIDs (<ProgID>\CLSID; the two CAM ProgIDs the scenario leaves out are
// removed), and the CAM type library, whose registration writes Interface\{iid} with
// ProxyStubClsid32 = the type-library marshaler and TypeLib for every interface.
// These are machine-wide keys: each of these holds the prefix's CamSimRegistrationLock while it
// writes, the RAII class below for as long as the registration lasts, and tests take the ctest
// lock cam-classes.
//
// Wine 8's rpcss keeps the class objects of a process that died without revoking them and hands
// them out before any later registration of the same class: activating that class then fails
// with 0x800706BA until rpcss restarts. A test process that crashes while it has classes
// registered (in-process, see CamSimRegistration.h) leaves such entries for the known class ids.
// Runs against the server therefore point the ProgIDs at class ids made for the run
// (class = {guid} in the scenario, from CoCreateGuid).
#include "sim/cam/CamScenario.h"
#include "sim/cam/CamSimRegistrationLock.h"

#include <string>

namespace vrp::camsim {

[[nodiscard]] HRESULT RegisterCamSimServer(const CamScenario& scenario, const std::wstring& exe_path,
                                           const std::wstring& scenario_path, const std::wstring& type_library_path);
// Removes what RegisterCamSimServer wrote for the same scenario; keys already gone are fine.
// The type library's registration goes too when asked.
[[nodiscard]] HRESULT UnregisterCamSimServer(const CamScenario& scenario, bool remove_type_library);

// Registers the type library at path (Interface keys included).
[[nodiscard]] HRESULT RegisterCamTypeLib(const std::wstring& type_library_path);

// RAII over the two calls above, for tests. The type library stays registered: under Wine a
// process that has unregistered it cannot activate the server again (E_NOINTERFACE), and the
// registration only names this build's own CamApi.tlb.
class CamSimServerRegistration {
public:
    CamSimServerRegistration(CamScenario scenario, const std::wstring& exe_path, const std::wstring& scenario_path,
                             const std::wstring& type_library_path);
    ~CamSimServerRegistration();
    CamSimServerRegistration(const CamSimServerRegistration&) = delete;
    CamSimServerRegistration& operator=(const CamSimServerRegistration&) = delete;

    // The registration's result; the lock's status when another run kept the CAM classes (then
    // nothing was written, and nothing is removed).
    HRESULT status() const noexcept { return status_; }

private:
    CamSimRegistrationLock lock_;  // first in, last out
    CamScenario scenario_;
    HRESULT status_;
};

}  // namespace vrp::camsim
