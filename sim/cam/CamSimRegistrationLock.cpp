/*
 * Takes a named mutex in the constructor and releases it in the destructor, turning each wait
 * result into the status that Held() and FailureText() read. A failure never throws, so callers
 * must check Held() before touching shared keys.
 */
#include "sim/cam/CamSimRegistrationLock.h"

#include <cwchar>

namespace vrp::camsim {

CamSimRegistrationLock::CamSimRegistrationLock(DWORD wait_ms, const std::function<void()>& before_waiting)
    : mutex_(::CreateMutexW(nullptr, FALSE, kMutexName)), wait_ms_(wait_ms) {
    if (!mutex_) {
        status_ = HRESULT_FROM_WIN32(::GetLastError());
        return;
    }
    // The zero-length first wait tells a free mutex from a busy one, so before_waiting runs only
    // when there really is something to wait for.
    DWORD result = ::WaitForSingleObject(mutex_.get(), 0);
    if (result == WAIT_TIMEOUT) {
        waited_ = true;
        if (before_waiting) before_waiting();
        result = ::WaitForSingleObject(mutex_.get(), wait_ms);
    }
    switch (result) {
    case WAIT_ABANDONED:
        // An abandoned wait still grants ownership, so it falls through to success and the
        // destructor must release it.
        abandoned_ = true;
        [[fallthrough]];
    case WAIT_OBJECT_0:
        status_ = S_OK;
        break;
    case WAIT_TIMEOUT:
        status_ = HRESULT_FROM_WIN32(ERROR_TIMEOUT);
        break;
    default:
        status_ = HRESULT_FROM_WIN32(::GetLastError());
        break;
    }
}

CamSimRegistrationLock::~CamSimRegistrationLock() {
    if (Held()) ::ReleaseMutex(mutex_.get());
}

std::wstring CamSimRegistrationLock::FailureText() const {
    if (status_ == HRESULT_FROM_WIN32(ERROR_TIMEOUT))
        return L"another run of this Wine prefix kept the CAM classes for " + std::to_wstring(wait_ms_ / 1000) +
               L" s; giving up (is a sandbox host, a demo or a test of this build still running?)";
    wchar_t text[80];
    std::swprintf(text, 80, L"the lock over the CAM classes failed: 0x%08lX", static_cast<unsigned long>(status_));
    return text;
}

}  // namespace vrp::camsim
