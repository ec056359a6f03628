#pragma once
// The in-process CAM stand-in registered from the CAM thread's apartment, where the add-in
// creates the CAM application: COM hands a class registered in the caller's own apartment out
// directly, so the stand-in's objects are called as they are, their faults included.
#include "bridge/CamThread.h"
#include "com/PumpedWait.h"
#include "sim/cam/CamSimRegistration.h"

#include <functional>
#include <memory>
#include <utility>

namespace vrp::camtest {

// Runs body on the CAM thread and waits for it; what it throws is thrown here.
inline void OnCamThread(std::function<void()> body) {
    std::shared_ptr<ApartmentWork> work = CamThread().Post(std::move(body));
    WaitWithMessagesPumped(work->Finished(), INFINITE);
    work->RethrowFailure();
}

struct DeleteOnCamThread {
    void operator()(camsim::CamSimRegistration* registration) const {
        OnCamThread([registration] { delete registration; });
    }
};

using CamSimOnCamThread = std::unique_ptr<camsim::CamSimRegistration, DeleteOnCamThread>;

inline CamSimOnCamThread RegisterCamSimOnCamThread(camsim::CamScenario scenario) {
    camsim::CamSimRegistration* made = nullptr;
    OnCamThread([&] { made = new camsim::CamSimRegistration(std::move(scenario)); });
    return CamSimOnCamThread(made);
}

}  // namespace vrp::camtest
