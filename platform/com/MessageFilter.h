#pragma once
// A thread's outgoing calls to another process can wait for ever on a server that stopped
// answering, and a busy server rejects them. COM asks the thread's message filter what to do
// meanwhile; PatientMessageFilter waits a patience time, then asks its owner whether to go on
// waiting, and MessageFilterScope registers it for a stretch of code and puts back the filter
// that was there before.
#include "com/ComObject.h"

#include <objidl.h>

#include <functional>

namespace vrp {

class PatientMessageFilter final : public ComObject<PatientMessageFilter, IMessageFilter> {
public:
    // Asked once a call has waited a patience time: true waits one more patience time, false
    // cancels the call (it then fails with RPC_E_CALL_CANCELED).
    using KeepWaiting = std::function<bool()>;
    // How soon a call the server rejected with SERVERCALL_RETRYLATER is sent again.
    static constexpr DWORD kRetryDelayMilliseconds = 100;

    PatientMessageFilter(DWORD patience_milliseconds, KeepWaiting keep_waiting);

    static std::span<const InterfaceEntry<PatientMessageFilter>> InterfaceTable() noexcept;

    // Once the owner said not to wait, every call made later through this filter is cancelled
    // as soon as COM asks, the releases of the server's objects included: the server is taken
    // for gone.
    bool GaveUp() const noexcept { return gave_up_; }
    void GiveUp() noexcept { gave_up_ = true; }

    STDMETHODIMP_(DWORD) HandleInComingCall(DWORD call_type, HTASK caller, DWORD tick_count,
                                            LPINTERFACEINFO interface_info) noexcept override;
    STDMETHODIMP_(DWORD) RetryRejectedCall(HTASK callee, DWORD elapsed, DWORD reject_type) noexcept override;
    STDMETHODIMP_(DWORD) MessagePending(HTASK callee, DWORD elapsed, DWORD pending_type) noexcept override;

private:
    ~PatientMessageFilter() override = default;

    DWORD patience_;
    KeepWaiting keep_waiting_;
    DWORD ask_at_;           // the waited time of the current call at which to ask
    DWORD last_elapsed_ = 0;  // less time waited than last asked: a new call
    bool asking_ = false;
    bool gave_up_ = false;
};

// Registers filter on this thread (a single-threaded apartment; elsewhere COM refuses and the
// scope does nothing) until it goes, then the filter that was registered before, null or not.
// While registered, a message is posted to the thread now and then: COM asks MessagePending
// only when a posted or sent message comes in (a timer's WM_TIMER does not count), and a user
// who waits without touching anything must still be asked.
class MessageFilterScope {
public:
    static constexpr DWORD kTickMilliseconds = 200;

    explicit MessageFilterScope(IMessageFilter* filter) noexcept;
    ~MessageFilterScope();
    MessageFilterScope(const MessageFilterScope&) = delete;
    MessageFilterScope& operator=(const MessageFilterScope&) = delete;

    bool Registered() const noexcept { return registered_; }

private:
    bool registered_ = false;
    static void CALLBACK Tick(void* thread, BOOLEAN) noexcept;

    ComPtr<IMessageFilter> previous_;
    HANDLE ticker_ = nullptr;  // a timer-queue timer; deleted, waiting for its callback, by the destructor
};

}  // namespace vrp
