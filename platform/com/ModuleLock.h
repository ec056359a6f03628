#pragma once
// One counter for DllCanUnloadNow: live objects and LockServer locks both keep the module loaded.
#include <windows.h>
#include <atomic>

namespace vrp {

class ModuleLock {
public:
    static void Lock() noexcept { count_.fetch_add(1, std::memory_order_relaxed); }
    static void Unlock() noexcept { count_.fetch_sub(1, std::memory_order_relaxed); }
    static long Count() noexcept { return count_.load(std::memory_order_relaxed); }

    // IClassFactory::LockServer. An unlock without a lock of its own is ignored: a client that
    // unlocks once too often must not cancel the count of objects that are still alive, or the
    // module would be unloaded under them.
    static void LockServer() noexcept {
        server_locks_.fetch_add(1, std::memory_order_relaxed);
        Lock();
    }
    static void UnlockServer() noexcept {
        long locks = server_locks_.load(std::memory_order_relaxed);
        while (locks > 0 && !server_locks_.compare_exchange_weak(locks, locks - 1, std::memory_order_relaxed)) {
        }
        if (locks > 0) Unlock();
    }

private:
    static inline std::atomic<long> count_{0};
    static inline std::atomic<long> server_locks_{0};
};

// Module-lock policies of the object base (BasicComObject in ComObject.h).
// Held by every COM object of the module for its whole life.
class ModuleLockHolder {
public:
    ModuleLockHolder() noexcept { ModuleLock::Lock(); }
    ModuleLockHolder(const ModuleLockHolder&) noexcept { ModuleLock::Lock(); }
    ModuleLockHolder& operator=(const ModuleLockHolder&) noexcept { return *this; }
    ~ModuleLockHolder() { ModuleLock::Unlock(); }
};

// For objects of another program linked into the same executable: they take no lock.
struct NoModuleLock {};

}  // namespace vrp
