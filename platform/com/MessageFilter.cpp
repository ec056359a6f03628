#include "com/MessageFilter.h"

#include <utility>

namespace vrp {

PatientMessageFilter::PatientMessageFilter(DWORD patience_milliseconds, KeepWaiting keep_waiting)
    : patience_(patience_milliseconds), keep_waiting_(std::move(keep_waiting)), ask_at_(patience_milliseconds) {}

std::span<const InterfaceEntry<PatientMessageFilter>> PatientMessageFilter::InterfaceTable() noexcept {
    static const InterfaceEntry<PatientMessageFilter> table[] = {
        Interface<PatientMessageFilter, IMessageFilter>(),
    };
    return table;
}

// Calls into this thread are the host's business: take them as they come.
DWORD PatientMessageFilter::HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) noexcept {
    return SERVERCALL_ISHANDLED;
}

// A busy server is given the patience time; one that refused for good, or stays busy longer,
// is not asked again (-1 ends the call with RPC_E_CALL_REJECTED).
DWORD PatientMessageFilter::RetryRejectedCall(HTASK, DWORD elapsed, DWORD reject_type) noexcept {
    if (gave_up_ || reject_type != SERVERCALL_RETRYLATER || elapsed >= patience_) return static_cast<DWORD>(-1);
    return kRetryDelayMilliseconds;
}

DWORD PatientMessageFilter::MessagePending(HTASK, DWORD elapsed, DWORD) noexcept try {
    if (gave_up_) return PENDINGMSG_CANCELCALL;
    // A call made from inside the question's own message loop waits without a second question.
    if (asking_) return PENDINGMSG_WAITDEFPROCESS;
    if (elapsed < last_elapsed_) ask_at_ = patience_;
    last_elapsed_ = elapsed;
    if (elapsed < ask_at_) return PENDINGMSG_WAITDEFPROCESS;

    const DWORD asked = ::GetTickCount();
    asking_ = true;
    bool keep_waiting = false;
    try {
        keep_waiting = keep_waiting_ && keep_waiting_();
    } catch (...) {
        keep_waiting = false;  // nobody to ask: do not wait for ever
    }
    asking_ = false;
    if (!keep_waiting) {
        gave_up_ = true;
        return PENDINGMSG_CANCELCALL;
    }
    // The patience starts again once the answer is in, not when the question came up.
    ask_at_ = elapsed + (::GetTickCount() - asked) + patience_;
    return PENDINGMSG_WAITDEFPROCESS;
} catch (...) {
    return PENDINGMSG_WAITDEFPROCESS;
}

MessageFilterScope::MessageFilterScope(IMessageFilter* filter) noexcept {
    IMessageFilter* previous = nullptr;
    registered_ = SUCCEEDED(::CoRegisterMessageFilter(filter, &previous));
    previous_.attach(previous);
    if (registered_ &&
        !::CreateTimerQueueTimer(&ticker_, nullptr, Tick,
                                 reinterpret_cast<void*>(static_cast<ULONG_PTR>(::GetCurrentThreadId())),
                                 kTickMilliseconds, kTickMilliseconds, WT_EXECUTEDEFAULT))
        ticker_ = nullptr;
}

// WM_NULL posted to the thread itself: whoever takes it from the queue does nothing with it.
void CALLBACK MessageFilterScope::Tick(void* thread, BOOLEAN) noexcept {
    ::PostThreadMessageW(static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(thread)), WM_NULL, 0, 0);
}

MessageFilterScope::~MessageFilterScope() {
    if (ticker_) ::DeleteTimerQueueTimer(nullptr, ticker_, INVALID_HANDLE_VALUE);
    if (!registered_) return;
    IMessageFilter* ours = nullptr;
    if (SUCCEEDED(::CoRegisterMessageFilter(previous_.get(), &ours)) && ours) ours->Release();
}

}  // namespace vrp
