#pragma once
// The one lock over the prefix's CAM classes. The CAM ProgIDs, the classes behind them and the
// class objects published to rpcss are shared by every process of the prefix: two runs that
// register the stand-in at the same time each point the ProgIDs at their own class, and one
// run's add-in then creates the other run's server. Every run and test that registers them
// holds this lock for as long as its registration lasts, so a second run waits for the first.
//
// It is a named mutex: the sandbox host, the test programs, TXCamSim.exe's /RegServer and a
// demo started during a test run all wait on the same object. Wine keeps named objects in the
// prefix's wineserver, so runs of other prefixes (the installer's scratch copies) never wait.
// A process that dies holding it leaves it abandoned, and the next waiter takes it over: its
// registration is stale, but runs point the ProgIDs at class ids made for the run.
//
// A mutex belongs to the thread that took it: that thread lets go of it, and may take it again
// while it holds it (a sandbox run takes it for the run, its registrations inside that once more).
#include "com/UniqueAny.h"

#include <windows.h>

#include <functional>
#include <string>

namespace vrp::camsim {

class CamSimRegistrationLock {
public:
    // Longer than any run holds the classes (the hang scenarios included), shorter than a test's
    // own time limit, so a test that cannot have them says why instead of being killed.
    static constexpr DWORD kWaitMilliseconds = 90'000;
    static constexpr wchar_t kMutexName[] = L"VerranoSim.CamClasses";

    // Waits at most wait_ms; before_waiting is called once when another run holds the lock now.
    explicit CamSimRegistrationLock(DWORD wait_ms = kWaitMilliseconds,
                                    const std::function<void()>& before_waiting = {});
    ~CamSimRegistrationLock();
    CamSimRegistrationLock(const CamSimRegistrationLock&) = delete;
    CamSimRegistrationLock& operator=(const CamSimRegistrationLock&) = delete;

    bool Held() const noexcept { return status_ == S_OK; }
    // S_OK when held; HRESULT_FROM_WIN32(ERROR_TIMEOUT) when another run kept it for the whole
    // wait; otherwise why the mutex could not be made or waited for.
    HRESULT status() const noexcept { return status_; }
    // True when it had to wait for another run.
    bool Waited() const noexcept { return waited_; }
    // True when the run before ended without letting go of it.
    bool TookOverAbandoned() const noexcept { return abandoned_; }
    // What a run that did not get the lock tells its user.
    std::wstring FailureText() const;

private:
    UniqueHandle mutex_;
    DWORD wait_ms_;
    HRESULT status_ = E_FAIL;
    bool waited_ = false;
    bool abandoned_ = false;
};

}  // namespace vrp::camsim
