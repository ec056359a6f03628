#pragma once
// What a host or CAM call's result means to its caller, said by name where the call is made.
// Each result is either looked at by its caller, or goes through one of these:
//   - the caller goes on either way:     TraceIfFailed(call(...), L"Call");
//   - nothing in it matters:             IgnoreResult(call(...), "why");
// A trace goes to the debugger output only, and only for a failure: the diagnostic log's lines are
// fixed, and the normal road sends nothing.
#include <windows.h>

#include <string_view>

namespace vrp {

// "VerranoPublisher: <call> failed (0x8000FFFF)" to the debugger output.
void TraceFailure(std::wstring_view call, HRESULT hr) noexcept;

inline void TraceIfFailed(HRESULT hr, std::wstring_view call) noexcept {
    if (FAILED(hr)) TraceFailure(call, hr);
}

// For a result (an HRESULT, a button, a count) the caller has no use for; `why` says why at the
// call site, in words a reader checks against the code around it.
template <class Result>
constexpr void IgnoreResult(const Result&, const char* why) noexcept {
    static_cast<void>(why);
}

// The reason most host getters share: a failed call leaves its out parameter null or empty, and
// the caller looks at that, not at the HRESULT.
inline constexpr char kOutParameterIsTheAnswer[] = "a failure leaves the out parameter empty, which is looked at";

}  // namespace vrp
