#include "com/ApartmentThread.h"

#include "com/ModuleLock.h"
#include "com/ThisModule.h"

#include <objbase.h>

#include <atomic>
#include <vector>
#include <utility>

namespace vrp {
namespace {

std::atomic<long> g_in_flight{0};

// Items kept for reuse: an event made and closed per item costs two calls to the system where
// resetting a kept one costs one, and every CAM call is an item.
constexpr size_t kKeptItems = 4;

}  // namespace

struct ApartmentThread::Shared {
    std::function<void()> started;
    std::function<void()> ending;
    std::mutex mutex;
    std::deque<std::shared_ptr<ApartmentWork>> queue;  // under mutex
    // Under mutex; an item nobody else holds any more (poster and thread let go) is free.
    std::vector<std::shared_ptr<ApartmentWork>> kept;
    bool ending_requested = false;                     // under mutex
    UniqueHandle wake{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    UniqueHandle ready{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<bool> running{false};
};

ApartmentWork::ApartmentWork() : finished_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

void ApartmentWork::RethrowFailure() const {
    if (failure_) std::rethrow_exception(failure_);
}

ApartmentThread::ApartmentThread(std::function<void()> started, std::function<void()> ending)
    : shared_(std::make_shared<Shared>()) {
    shared_->started = std::move(started);
    shared_->ending = std::move(ending);
    if (!shared_->wake || !shared_->ready) return;
    auto* handed = new std::shared_ptr<Shared>(shared_);
    thread_.reset(::CreateThread(nullptr, 0, ThreadMain, handed, 0, &thread_id_));
    if (!thread_) {
        delete handed;
        thread_id_ = 0;
        return;
    }
    // The apartment is made before the first item can be taken.
    ::WaitForSingleObject(shared_->ready.get(), INFINITE);
}

ApartmentThread::~ApartmentThread() {
    if (!thread_) return;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->ending_requested = true;
    }
    ::SetEvent(shared_->wake.get());
    // Work still in flight may be a call that never comes back: the thread is let go to end by
    // itself (it holds the module) rather than waited for.
    bool idle = false;
    {
        std::lock_guard lock(shared_->mutex);
        idle = shared_->queue.empty();
    }
    if (idle && g_in_flight.load() == 0) ::WaitForSingleObject(thread_.get(), INFINITE);
}

bool ApartmentThread::Running() const noexcept { return shared_ && shared_->running.load(); }

long ApartmentThread::InFlight() noexcept { return g_in_flight.load(); }

std::shared_ptr<ApartmentWork> ApartmentThread::FreeItem() {
    {
        std::lock_guard lock(shared_->mutex);
        for (const std::shared_ptr<ApartmentWork>& kept : shared_->kept) {
            if (kept.use_count() != 1) continue;
            // Whoever held it last is done with it; see what it left before writing.
            std::atomic_thread_fence(std::memory_order_acquire);
            if (!::ResetEvent(kept->finished_.get())) break;
            kept->failure_ = nullptr;
            return kept;
        }
    }
    auto item = std::make_shared<ApartmentWork>();
    if (!item->finished_) return nullptr;
    std::lock_guard lock(shared_->mutex);
    if (shared_->kept.size() < kKeptItems) shared_->kept.push_back(item);
    return item;
}

std::shared_ptr<ApartmentWork> ApartmentThread::Post(std::function<void()> work) {
    std::shared_ptr<ApartmentWork> item = FreeItem();
    if (!item) return nullptr;
    if (!Running()) {
        item->failure_ = std::make_exception_ptr(ApartmentUnavailable{E_FAIL});
        ::SetEvent(item->finished_.get());
        return item;
    }
    item->work_ = std::move(work);
    ModuleLock::Lock();
    ++g_in_flight;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->queue.push_back(item);
    }
    ::SetEvent(shared_->wake.get());
    return item;
}

DWORD WINAPI ApartmentThread::ThreadMain(void* handed) noexcept {
    // The module stays mapped until the thread's last instruction, whoever lets go of it first.
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&ThreadMain), &module);
    {
        std::shared_ptr<Shared> shared(std::move(*static_cast<std::shared_ptr<Shared>*>(handed)));
        delete static_cast<std::shared_ptr<Shared>*>(handed);
        Serve(*shared);
    }
    if (module) ::FreeLibraryAndExitThread(module, 0);
    return 0;
}

void ApartmentThread::Serve(Shared& shared) noexcept {
    const HRESULT apartment = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (SUCCEEDED(apartment)) {
        // Creates the thread's message queue before anyone waits on it.
        MSG message;
        ::PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        try {
            if (shared.started) shared.started();
        } catch (...) {
        }
        shared.running = true;
    }
    ::SetEvent(shared.ready.get());
    for (;;) {
        std::shared_ptr<ApartmentWork> item;
        bool end = false;
        {
            std::lock_guard lock(shared.mutex);
            if (!shared.queue.empty()) {
                item = std::move(shared.queue.front());
                shared.queue.pop_front();
            } else {
                end = shared.ending_requested || !shared.running;
            }
        }
        if (item) {
            try {
                if (item->work_) item->work_();
            } catch (...) {
                item->failure_ = std::current_exception();
            }
            item->work_ = nullptr;  // what the work holds is let go here, in the apartment
            // Counted out before the waiter hears of it: whoever waited sees the module as the work
            // left it. The thread's own reference keeps the module mapped for what is left here.
            --g_in_flight;
            ModuleLock::Unlock();
            ::SetEvent(item->finished_.get());
            item.reset();
            continue;
        }
        if (end) break;
        // The apartment's own messages (COM's calls into it among them) go on while it is idle.
        HANDLE wake = shared.wake.get();
        if (::MsgWaitForMultipleObjectsEx(1, &wake, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0 + 1) {
            MSG message;
            while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                ::TranslateMessage(&message);
                ::DispatchMessageW(&message);
            }
        }
    }
    shared.running = false;
    if (SUCCEEDED(apartment)) {
        try {
            if (shared.ending) shared.ending();
        } catch (...) {
        }
        ::CoUninitialize();
    }
}

}  // namespace vrp
