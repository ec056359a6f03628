#pragma once
// Base of every COM object the add-in implements.
//
// Objects are born with one reference and made only by Make<T>(), which hands that reference
// to the ComPtr it returns. QueryInterface answers from a per-class table; the first entry is
// the object's IUnknown identity. Reference counting is atomic so a stray release from another
// apartment cannot corrupt the count, although all calls arrive on the host's UI thread.
#include "ComPtr.h"
#include "ModuleLock.h"

#include <atomic>
#include <span>
#include <new>
#include <utility>

namespace vrp {

template <class Derived>
struct InterfaceEntry {
    const IID* iid;
    void* (*cast)(Derived*) noexcept;
};

// Entry for interface I of Derived; Via picks the base when I is reachable along several paths
// (IDispatch, for example, through one particular dual interface).
template <class Derived, class I, class Via = I>
InterfaceEntry<Derived> Interface() noexcept {
    return {&__uuidof(I), [](Derived* self) noexcept -> void* {
                return static_cast<I*>(static_cast<Via*>(self));
            }};
}

template <class Derived, class... Interfaces>
class ComObject : public Interfaces... {
public:
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) noexcept override {
        if (!out) return E_POINTER;
        *out = nullptr;
        const auto& table = Derived::InterfaceTable();
        if (table.size() == 0) return E_NOINTERFACE;
        auto* self = static_cast<Derived*>(this);
        void* found = nullptr;
        if (iid == IID_IUnknown) {
            found = table.begin()->cast(self);
        } else {
            for (const auto& entry : table) {
                if (*entry.iid == iid) {
                    found = entry.cast(self);
                    break;
                }
            }
        }
        if (!found) return E_NOINTERFACE;
        static_cast<IUnknown*>(found)->AddRef();
        *out = found;
        return S_OK;
    }

    STDMETHODIMP_(ULONG) AddRef() noexcept override { return ++refs_; }

    STDMETHODIMP_(ULONG) Release() noexcept override {
        const ULONG left = --refs_;
        if (left == 0) delete static_cast<Derived*>(this);
        return left;
    }

protected:
    ComObject() noexcept = default;
    virtual ~ComObject() = default;

private:
    std::atomic<ULONG> refs_{1};
    ModuleLockHolder module_lock_;
};

// The only way objects come to life: the returned pointer owns the birth reference.
template <class T, class... Args>
ComPtr<T> Make(Args&&... args) {
    return ComPtr<T>::adopt(new T(std::forward<Args>(args)...));
}

// Same, for call sites that must not throw (COM methods): empty on out-of-memory.
template <class T, class... Args>
ComPtr<T> TryMake(Args&&... args) noexcept {
    return ComPtr<T>::adopt(new (std::nothrow) T(std::forward<Args>(args)...));
}

}  // namespace vrp
