#pragma once
// The thread every CAM call is made on. The CAM application is created there and lives in that
// thread's apartment: its objects are called and released there only, so a CAM application
// that stops answering holds that thread, never the host's. Hardware faults in guarded calls are
// translated there (see SehTranslator.h), and its message filter cancels the calls of a command
// the user gave up on.
//
// One thread serves every connection of the process, and it is no connection's: a call given up
// on goes on there after its command and its connection have ended, and the CAM stand-ins of the
// tests live in its apartment outside any connection. What it keeps of its own (its message
// filter, the given-up answer of the call it runs) is bound to it, since COM registers a message
// filter per thread and the filter asks on that thread.
#include "com/ApartmentThread.h"

#include <atomic>
#include <memory>

namespace vrp {

// Started on first use, for the rest of the process or until EndCamThread.
ApartmentThread& CamThread();

// Whether the calls the CAM thread makes now belong to a command the user gave up on; set by
// the thread for each call it makes (CamCallScope).
void SetCamCallsGivenUp(std::shared_ptr<std::atomic<bool>> given_up) noexcept;

// Lets the thread go: joined when it is idle, else it ends by itself after its last call. Only
// where no loader lock is held (DllCanUnloadNow, never DllMain).
void EndCamThread() noexcept;

}  // namespace vrp
