#include "com/MessageFilter.h"

#include <utility>

namespace vrp {

PatientMessageFilter::PatientMessageFilter(DWORD patience_milliseconds, GivenUp given_up)
    : patience_(patience_milliseconds), given_up_(std::move(given_up)) {}

bool PatientMessageFilter::IsGivenUp() const noexcept try {
    return given_up_ && given_up_();
} catch (...) {
    return false;
}

// Calls into this thread are its own business: take them as they come.
DWORD PatientMessageFilter::HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) noexcept {
    return SERVERCALL_ISHANDLED;
}

// A busy server is given the patience time; one that refused for good, or stays busy longer,
// is not asked again (-1 ends the call with RPC_E_CALL_REJECTED).
DWORD PatientMessageFilter::RetryRejectedCall(HTASK, DWORD elapsed, DWORD reject_type) noexcept {
    if (IsGivenUp() || reject_type != SERVERCALL_RETRYLATER || elapsed >= patience_) return static_cast<DWORD>(-1);
    return kRetryDelayMilliseconds;
}

DWORD PatientMessageFilter::MessagePending(HTASK, DWORD, DWORD) noexcept {
    return IsGivenUp() ? PENDINGMSG_CANCELCALL : PENDINGMSG_WAITDEFPROCESS;
}

MessageFilterScope::MessageFilterScope(IMessageFilter* filter) noexcept {
    IMessageFilter* previous = nullptr;
    registered_ = SUCCEEDED(::CoRegisterMessageFilter(filter, &previous));
    previous_.attach(previous);
}

MessageFilterScope::~MessageFilterScope() {
    if (!registered_) return;
    IMessageFilter* ours = nullptr;
    if (SUCCEEDED(::CoRegisterMessageFilter(previous_.get(), &ours)) && ours) ours->Release();
}

}  // namespace vrp
