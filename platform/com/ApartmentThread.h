#pragma once
// A thread of the module's own that is a single-threaded apartment and runs the work posted to
// it one item after the other, in the order posted. The thread that posts waits for an item with
// WaitWithMessagesPumped(item->Finished()), or goes on without it.
//
// An item that never ends must not take the module down with it, nor hang its owner: every item
// keeps the module loaded (ModuleLock) from its post until it has finished and what it captured
// is gone, and the thread holds a reference on the module's file until its last instruction. The
// owner's destructor joins the thread when nothing is in flight; otherwise it lets the thread go,
// and the thread ends by itself once the items before it are done.
#include "com/UniqueAny.h"

#include <windows.h>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace vrp {

class ApartmentWork {
public:
    ApartmentWork();
    ApartmentWork(const ApartmentWork&) = delete;
    ApartmentWork& operator=(const ApartmentWork&) = delete;

    // Signalled once the work has run and its captures are released; valid while the item lives.
    HANDLE Finished() const noexcept { return finished_.get(); }
    bool IsFinished() const noexcept { return ::WaitForSingleObject(finished_.get(), 0) == WAIT_OBJECT_0; }
    // Throws on the caller's thread what the work threw on its own; once finished only.
    void RethrowFailure() const;

private:
    friend class ApartmentThread;
    std::function<void()> work_;
    std::exception_ptr failure_;
    UniqueHandle finished_;
};

class ApartmentThread {
public:
    // started runs first on the new thread, inside its apartment; ending runs last, before the
    // apartment closes.
    explicit ApartmentThread(std::function<void()> started = {}, std::function<void()> ending = {});
    ~ApartmentThread();
    ApartmentThread(const ApartmentThread&) = delete;
    ApartmentThread& operator=(const ApartmentThread&) = delete;

    // False when the thread or its apartment could not be made: posted work then fails at once.
    bool Running() const noexcept;
    DWORD ThreadId() const noexcept { return thread_id_; }

    // Null only when the item could not even be made; an item posted to a thread that is not
    // running finishes at once with E_FAIL's exception.
    std::shared_ptr<ApartmentWork> Post(std::function<void()> work);

    // Items posted and not yet finished, on any thread of the process.
    static long InFlight() noexcept;

private:
    struct Shared;
    // A finished item to post again, or a new one; null when none can be made.
    std::shared_ptr<ApartmentWork> FreeItem();
    static DWORD WINAPI ThreadMain(void* shared) noexcept;
    static void Serve(Shared& shared) noexcept;

    std::shared_ptr<Shared> shared_;
    UniqueHandle thread_;
    DWORD thread_id_ = 0;
};

// What an ApartmentThread item throws when it cannot run.
struct ApartmentUnavailable {
    HRESULT status;
};

}  // namespace vrp
