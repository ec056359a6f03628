#pragma once
// Base of every COM object the add-in implements.
//
// Objects are born with one reference and made only by Make<T>(), which hands that reference
// to the ComPtr it returns. Reference counting is atomic so a stray release from another
// apartment cannot corrupt the count, although all calls arrive on the host's UI thread.
#include "ComPtr.h"
#include "InterfaceList.h"
#include "ModuleLock.h"

#include <oaidl.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

namespace vrp {

template <class Derived>
struct InterfaceEntry {
    const IID* iid;
    void* (*cast)(Derived*) noexcept;
};

// The interfaces one base of a COM class answers for: the base itself when it is an interface,
// or those an implementing base (TypeLibDispatch<I>, for one) names as its ComInterfaces.
template <class Base, class = void>
struct InterfacesOfBase {
    using type = InterfaceList<Base>;
};
template <class Base>
struct InterfacesOfBase<Base, std::void_t<typename Base::ComInterfaces>> {
    using type = typename Base::ComInterfaces;
};

// The interfaces an interface extends that the object answers for too, through it; none unless
// specialised beside the class that needs it.
template <class I>
struct ExtendedInterfaces {
    using type = InterfaceList<>;
};

namespace detail {

template <class... Lists>
struct JoinLists;
template <>
struct JoinLists<> {
    using type = InterfaceList<>;
};
template <class... A>
struct JoinLists<InterfaceList<A...>> {
    using type = InterfaceList<A...>;
};
template <class... A, class... B, class... Rest>
struct JoinLists<InterfaceList<A...>, InterfaceList<B...>, Rest...> {
    using type = typename JoinLists<InterfaceList<A..., B...>, Rest...>::type;
};

template <class Derived, class I, class Via = I>
InterfaceEntry<Derived> EntryFor() noexcept {
    return {&__uuidof(I), [](Derived* self) noexcept -> void* { return static_cast<I*>(static_cast<Via*>(self)); }};
}

template <class Derived, class Via, class... Extended>
InterfaceEntry<Derived>* AppendExtended(InterfaceEntry<Derived>* out, InterfaceList<Extended...>) noexcept {
    ((*out++ = EntryFor<Derived, Extended, Via>()), ...);
    return out;
}

template <class Derived, bool NeedsDispatch>
void AppendEntries(InterfaceEntry<Derived>*) noexcept {}

// Each interface in order; IDispatch right after the first interface that derives from it,
// unless IDispatch is listed itself.
template <class Derived, bool NeedsDispatch, class I, class... Rest>
void AppendEntries(InterfaceEntry<Derived>* out) noexcept {
    *out++ = EntryFor<Derived, I>();
    constexpr bool gives_dispatch = NeedsDispatch && std::is_base_of_v<IDispatch, I>;
    if constexpr (gives_dispatch) *out++ = EntryFor<Derived, IDispatch, I>();
    out = AppendExtended<Derived, I>(out, typename ExtendedInterfaces<I>::type{});
    AppendEntries<Derived, NeedsDispatch && !gives_dispatch, Rest...>(out);
}

template <class... Extended>
constexpr size_t CountOf(InterfaceList<Extended...>) noexcept {
    return sizeof...(Extended);
}

template <class Derived, class List>
struct InterfaceTableOf;
template <class Derived, class... I>
struct InterfaceTableOf<Derived, InterfaceList<I...>> {
    static constexpr bool kNeedsDispatch = !(std::is_same_v<I, IDispatch> || ...);
    static constexpr bool kHasDual = (std::is_base_of_v<IDispatch, I> || ...);
    static constexpr size_t kSize = sizeof...(I) + (CountOf(typename ExtendedInterfaces<I>::type{}) + ... + 0) +
                                    (kNeedsDispatch && kHasDual ? 1 : 0);

    static std::array<InterfaceEntry<Derived>, kSize> Make() noexcept {
        std::array<InterfaceEntry<Derived>, kSize> table{};
        AppendEntries<Derived, kNeedsDispatch, I...>(table.data());
        return table;
    }
};

}  // namespace detail

// The object base with its module-lock policy: ModuleLockHolder for the objects of this module,
// NoModuleLock for objects of another program that is linked into the same executable (the
// stand-ins in the tests), so that DllCanUnloadNow counts the module's own objects only.
//
// The bases are the interfaces the object answers for, or bases that implement them (see
// InterfacesOfBase), each listed once: the interface table follows from them in that order, the
// first entry being the object's IUnknown identity and IDispatch answered through the first
// interface that derives from it. QueryInterface hands out what Derived's FindInterface finds in
// that table; a class whose interfaces depend on its state hides FindInterface with its own
// (public) one.
template <class Derived, class ModuleLockPolicy, class... Interfaces>
class BasicComObject : public Interfaces... {
public:
    using InterfacesAnswered = typename detail::JoinLists<typename InterfacesOfBase<Interfaces>::type...>::type;

    static std::span<const InterfaceEntry<Derived>> InterfaceTable() noexcept {
        static const auto table = detail::InterfaceTableOf<Derived, InterfacesAnswered>::Make();
        return table;
    }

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
        const auto table = InterfaceTable();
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
