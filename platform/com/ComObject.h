#pragma once
// Base of every COM object the add-in implements.
//
// Objects are born with one reference and made only by Make<T>(), which hands that reference
// to the ComPtr it returns. Reference counting is atomic so a stray release from another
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

// The object base with its module-lock policy: ModuleLockHolder for the objects of this module,
// NoModuleLock for objects of another program that is linked into the same executable (the
// stand-ins in the tests), so that DllCanUnloadNow counts the module's own objects only.
//
// QueryInterface hands out what Derived's FindInterface finds: by default the entry of
// Derived::InterfaceTable(), the first entry being the object's IUnknown identity. A class whose
// interfaces depend on its state hides FindInterface with its own (public) one.
template <class Derived, class ModuleLockPolicy, class... Interfaces>
class BasicComObject : public Interfaces... {
public:
    BasicComObject(const BasicComObject&) = delete;
    BasicComObject& operator=(const BasicComObject&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) noexcept override {
        if (!out) return E_POINTER;
        *out = nullptr;
        void* found = static_cast<Derived*>(this)->FindInterface(iid);
        if (!found) return E_NOINTERFACE;
        static_cast<IUnknown*>(found)->AddRef();
        *out = found;
        return S_OK;
    }

    STDMETHODIMP_(ULONG) AddRef() noexcept override { return ++refs_; }

    STDMETHODIMP_(ULONG) Release() noexcept override {
        const ULONG left = --refs_;
        // Through the virtual destructor: Derived may keep its own destructor private.
        if (left == 0) delete this;
        return left;
    }

    // The pointer QueryInterface hands out for iid, without a reference; null when none.
    void* FindInterface(REFIID iid) noexcept {
        auto* self = static_cast<Derived*>(this);
        const auto& table = Derived::InterfaceTable();
        if (table.size() == 0) return nullptr;
        if (iid == IID_IUnknown) return table.begin()->cast(self);
        for (const auto& entry : table)
            if (*entry.iid == iid) return entry.cast(self);
        return nullptr;
    }

protected:
    BasicComObject() noexcept = default;
    virtual ~BasicComObject() = default;

    // For a Release of a derived class that refuses some releases (a stand-in's guard).
    ULONG References() const noexcept { return refs_; }

private:
    std::atomic<ULONG> refs_{1};
    [[no_unique_address]] ModuleLockPolicy module_lock_;
};

// Every object of the module: it keeps the module loaded while it lives.
template <class Derived, class... Interfaces>
class ComObject : public BasicComObject<Derived, ModuleLockHolder, Interfaces...> {
protected:
    ComObject() noexcept = default;
    ~ComObject() override = default;
};

// The only way objects come to life: the returned pointer owns the birth reference.
template <class T, class... Args>
ComPtr<T> Make(Args&&... args) {
    ComPtr<T> object;
    object.attach(new T(std::forward<Args>(args)...));
    return object;
}

// Same, for call sites that must not throw (COM methods): empty on out-of-memory.
template <class T, class... Args>
ComPtr<T> TryMake(Args&&... args) noexcept {
    ComPtr<T> object;
    object.attach(new (std::nothrow) T(std::forward<Args>(args)...));
    return object;
}

}  // namespace vrp
