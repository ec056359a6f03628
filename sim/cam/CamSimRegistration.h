#pragma once
// The CAM stand-in inside a test process. While alive:
//  - class objects are registered (CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE) for the three
//    known CAM classes and any other class the scenario lists; the listed ones create the
//    application, the others refuse with REGDB_E_CLASSNOTREG. COM hands a class object
//    registered in the caller's own apartment straight back, so
//    CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_ITXApp, ...) reaches it directly.
//  - the editions' ProgIDs (and any other ProgID the scenario lists) are set below
//    HKEY_CLASSES_ROOT exactly as the scenario says: present with the scenario's class id, or
//    absent. What was there before is put back on destruction.
//
// COM reads HKEY_CLASSES_ROOT from the machine's class store, not through a per-test
// RegOverridePredefKey of HKCU or HKLM, so these keys are shared by every test process of the
// prefix. Under Wine a CLSCTX_LOCAL_SERVER registration is also published to rpcss: while it
// lasts, another process that activates one of these classes reaches this process's objects.
// The registration therefore holds the prefix's CamSimRegistrationLock while it lasts (status()
// is the lock's when another run kept it), and tests that use this class take the ctest lock
// cam-classes (vrp_test(... LOCK cam-classes)), so that ctest never starts them together. A process that dies with a registration alive (an injected
// fault without a translator, a test killed on timeout) leaves its classes stale in rpcss; see
// CamSimServerRegistration.h.
#include "sim/cam/CamSimRegistrationLock.h"
#include "sim/cam/CamSimState.h"

#include "com/ComPtr.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vrp::camsim {

class CamSimRegistration {
public:
    explicit CamSimRegistration(CamScenario scenario);
    ~CamSimRegistration();
    CamSimRegistration(const CamSimRegistration&) = delete;
    CamSimRegistration& operator=(const CamSimRegistration&) = delete;

    // S_OK when every class object and ProgID is in place; the lock's status when another run
    // kept the CAM classes (then nothing was registered).
    HRESULT status() const noexcept { return status_; }

    const std::shared_ptr<CamSimState>& state() const noexcept { return state_; }
    std::vector<JournalEntry> Journal() const { return state_->journal().Entries(); }
    void ClearJournal() { state_->journal().Clear(); }
    std::vector<LiveObjectInfo> LiveObjects() const { return state_->LiveObjects(); }
    std::size_t LiveObjectCount() const noexcept { return state_->LiveObjectCount(); }

private:
    struct SavedProgId {
        std::wstring prog_id;
        std::optional<std::wstring> previous_clsid;  // empty: the ProgID did not resolve before
    };

    CamSimRegistrationLock lock_;  // first in, last out: nothing is registered without it
    std::shared_ptr<CamSimState> state_;
    std::vector<DWORD> cookies_;
    std::vector<SavedProgId> saved_;
    HRESULT status_ = S_OK;
};

// Writes HKCR\<progId>\CLSID = clsid text, or removes HKCR\<progId> when clsid is empty.
[[nodiscard]] HRESULT SetProgIdClass(const std::wstring& prog_id, const std::optional<std::wstring>& clsid);
// The text HKCR\<progId>\CLSID holds, if any.
std::optional<std::wstring> ReadProgIdClass(const std::wstring& prog_id);

}  // namespace vrp::camsim
