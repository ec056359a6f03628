#pragma once
#include "com/ComErrors.h"
// What the model decided about one incoming call: go ahead, fail with an HRESULT, or succeed with
// nothing (a null object, a zero, an empty text, "no").
#include <windows.h>

#include <new>

namespace vrp::sim {

class HostCall {
public:
    static HostCall Proceed() noexcept { return HostCall(S_OK, false); }
    static HostCall Fail(HRESULT hr) noexcept { return HostCall(hr, false); }
    static HostCall Nothing() noexcept { return HostCall(S_OK, true); }

    // False for an injected failure and for an injected empty answer: the method then returns hr().
    bool proceed() const noexcept { return SUCCEEDED(hr_) && !nothing_; }
    HRESULT hr() const noexcept { return hr_; }

private:
    HostCall(HRESULT hr, bool nothing) noexcept : hr_(hr), nothing_(nothing) {}
    HRESULT hr_;
    bool nothing_;
};

// For the catch (...) of a COM method: no exception leaves the stand-in either.
inline HRESULT CurrentExceptionResult() noexcept { return HResultFromCurrentException(); }

}  // namespace vrp::sim
