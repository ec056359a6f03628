#include "bridge/CamThread.h"

#include "com/MessageFilter.h"

#include <mutex>
#include <optional>

namespace vrp {
namespace {

// Touched on the CAM thread only (see CamThread.h).
std::shared_ptr<std::atomic<bool>> g_calls_given_up;
std::optional<MessageFilterScope> g_filter_registration;

constexpr DWORD kBusyServerPatienceMilliseconds = 10000;

void StartCamThread() {
    ComPtr<PatientMessageFilter> filter = Make<PatientMessageFilter>(kBusyServerPatienceMilliseconds, [] {
        return g_calls_given_up && g_calls_given_up->load();
    });
    g_filter_registration.emplace(filter.get());
}

void EndingCamThread() {
    g_filter_registration.reset();
    g_calls_given_up.reset();
}

std::mutex g_owner_mutex;
// Never destroyed by the runtime: a thread must not be joined under the loader lock.
ApartmentThread* g_thread = nullptr;

}  // namespace

ApartmentThread& CamThread() {
    std::lock_guard lock(g_owner_mutex);
    if (!g_thread) g_thread = new ApartmentThread(StartCamThread, EndingCamThread);
    return *g_thread;
}

void SetCamCallsGivenUp(std::shared_ptr<std::atomic<bool>> given_up) noexcept {
    g_calls_given_up = std::move(given_up);
}

void EndCamThread() noexcept {
    ApartmentThread* thread = nullptr;
    {
        std::lock_guard lock(g_owner_mutex);
        thread = g_thread;
        g_thread = nullptr;
    }
    delete thread;
}

}  // namespace vrp
