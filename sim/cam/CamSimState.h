#pragma once
// What every object of one CAM stand-in shares: the scenario, the journal, the count of calls
// per operation (for failures on the n-th call), the objects alive now, and in the local server
// the process reference that ends the server when the last object goes.
#include "sim/cam/CamJournal.h"
#include "sim/cam/CamScenario.h"

#include <oaidl.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vrp::camsim {

// What a call does after it has been journaled.
struct CallAction {
    enum What { Proceed, Fail, NoObject, Fault, Hang } what = Proceed;
    // Fail: the result. Proceed: S_OK, or the success code to answer with.
    HRESULT hr = S_OK;
};

// Implemented by every CAM object of the stand-in so the state can list them.
class CamLiveObject {
public:
    // The object's reference count right now (AddRef then Release).
    virtual ULONG ProbeReferences() noexcept = 0;
    virtual const wchar_t* Kind() const noexcept = 0;

protected:
    ~CamLiveObject() = default;
};

struct LiveObjectInfo {
    std::wstring kind;
    ULONG references = 0;
    friend bool operator==(const LiveObjectInfo&, const LiveObjectInfo&) = default;
};

class CamSimState {
public:
    enum class Mode { InProcess, LocalServer };

    CamSimState(CamScenario scenario, Mode mode);
    CamSimState(const CamSimState&) = delete;
    CamSimState& operator=(const CamSimState&) = delete;

    const CamScenario& scenario() const noexcept { return scenario_; }
    Mode mode() const noexcept { return mode_; }
    CamJournal& journal() noexcept { return journal_; }

    // Journals op(args) and decides, from the scenario's failures, what the call does.
    CallAction Enter(const wchar_t* op, std::vector<std::wstring> args);

    // A call the scenario hangs. The local server's thread blocks without looking at its messages,
    // so neither this call nor any later one is answered, until the server is ended from outside
    // or, after the scenario's hang time, ends itself (last journal line ServerHangExit), so no
    // hung server outlives its test. In process a hang would stop the caller's own thread: the
    // call fails at once with RPC_E_CALL_CANCELED, what a caller that gave up on it sees.
    HRESULT Hang();

    // GetTickCount() of the last Enter (or of construction).
    DWORD LastCallTick() const noexcept { return last_call_tick_.load(); }

    // Optional methods the scenario leaves out: GetIDsOfNames does not know their names and
    // Invoke does not know their ids.
    bool MemberHidden(DISPID id) const noexcept;
    bool Refuses(REFIID iid) const noexcept;

    // "ref1", "ref2", ... in creation order: how reference-file entries appear in the journal.
    std::wstring NextReferenceFileName();

    void AddLive(CamLiveObject* object) noexcept;
    void RemoveLive(CamLiveObject* object) noexcept;
    std::vector<LiveObjectInfo> LiveObjects() const;
    std::size_t LiveObjectCount() const noexcept;

    // Local server: called when the server's last object or lock is gone.
    void SetServerExitCallback(std::function<void()> on_exit) { on_server_exit_ = std::move(on_exit); }
    // Local server: called after a class object has created an application.
    void SetCreationCallback(std::function<void()> on_created) { on_created_ = std::move(on_created); }
    void ApplicationCreated() noexcept {
        if (on_created_) on_created_();
    }
    // Local server: called after a class object was asked for an application and gave none.
    void SetCreationFailedCallback(std::function<void()> on_failed) { on_creation_failed_ = std::move(on_failed); }
    void CreationFailed() noexcept {
        if (on_creation_failed_) on_creation_failed_();
    }
    void AddServerReference() noexcept;
    void ReleaseServerReference() noexcept;
    // What clients hold of the server: its live objects and its locks.
    std::size_t HeldCount() const noexcept { return static_cast<std::size_t>(server_references_.load()); }

private:
    CamScenario scenario_;
    Mode mode_;
    CamJournal journal_;
    std::vector<IID> refused_;

    mutable std::recursive_mutex mutex_;
    std::map<std::wstring, int> calls_;
    std::vector<CamLiveObject*> live_;
    int reference_files_ = 0;
    std::atomic<DWORD> last_call_tick_;
    std::atomic<long> server_references_{0};
    std::function<void()> on_server_exit_;
    std::function<void()> on_created_;
    std::function<void()> on_creation_failed_;
};

// The CAM type library's interface named so, or false.
bool CamInterfaceFromName(const std::wstring& name, IID& out) noexcept;

// Reads through a null pointer. Inside a FaultGuarded call this throws SE_Exception; anywhere
// else it is the crash it looks like.
void RaiseInjectedFault();

}  // namespace vrp::camsim
