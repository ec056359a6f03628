#pragma once
// A thread's outgoing calls to another process can wait for ever on a server that stopped
// answering, and a busy server rejects them. COM asks the thread's message filter what to do
// meanwhile. PatientMessageFilter gives a busy server a patience time and cancels the call once
// its owner gave up on the server; whether to give up is asked elsewhere (the thread that waits
// for the caller's work, see CamCallScope), never from inside the call. MessageFilterScope
// registers a filter for a stretch of code and puts back the filter that was there before.
#include "com/ComObject.h"

#include <objidl.h>

#include <functional>

namespace vrp {

// It takes no module lock: it serves a thread of the module's own for the thread's life (see
// ApartmentThread), and that thread keeps the module mapped itself; a lock would keep the module
// from ever being unloaded while the thread waits idle.
class PatientMessageFilter final : public BasicComObject<PatientMessageFilter, NoModuleLock, IMessageFilter> {
public:
    // Asked, on the thread that waits for the calls, once a call has waited a patience time:
    // true waits one more patience time, false gives up on the server.
    using KeepWaiting = std::function<bool()>;
    // Whether the calls made now are given up on; asked on the filter's own thread.
    using GivenUp = std::function<bool()>;
    // How soon a call the server rejected with SERVERCALL_RETRYLATER is sent again.
    static constexpr DWORD kRetryDelayMilliseconds = 100;

    PatientMessageFilter(DWORD patience_milliseconds, GivenUp given_up);

    STDMETHODIMP_(DWORD) HandleInComingCall(DWORD call_type, HTASK caller, DWORD tick_count,
                                            LPINTERFACEINFO interface_info) noexcept override;
    STDMETHODIMP_(DWORD) RetryRejectedCall(HTASK callee, DWORD elapsed, DWORD reject_type) noexcept override;
    // A call given up on is cancelled (it then fails with RPC_E_CALL_CANCELED); Wine 8 logs the
    // cancel and goes on waiting, which is why nobody waits inside the call for the answer.
    STDMETHODIMP_(DWORD) MessagePending(HTASK callee, DWORD elapsed, DWORD pending_type) noexcept override;

private:
    ~PatientMessageFilter() override = default;
    bool IsGivenUp() const noexcept;

    DWORD patience_;
    GivenUp given_up_;
};

// Registers filter on this thread (a single-threaded apartment; elsewhere COM refuses and the
// scope does nothing) until it goes, then the filter that was registered before, null or not.
class MessageFilterScope {
public:
    explicit MessageFilterScope(IMessageFilter* filter) noexcept;
    ~MessageFilterScope();
    MessageFilterScope(const MessageFilterScope&) = delete;
    MessageFilterScope& operator=(const MessageFilterScope&) = delete;

    bool Registered() const noexcept { return registered_; }

private:
    bool registered_ = false;
    ComPtr<IMessageFilter> previous_;
};

}  // namespace vrp
