#pragma once
// Owning COM interface pointer. A raw interface pointer elsewhere in the code means "borrowed".
// The verbs are exact on purpose: attach() adopts a reference without AddRef, put() releases
// and hands out the slot for an out parameter, detach() gives the reference away.
#include "com/ResultPolicy.h"

#include <unknwn.h>
#include <cstddef>
#include <utility>

namespace vrp {

template <class T>
class ComPtr {
public:
    ComPtr() noexcept = default;
    ComPtr(std::nullptr_t) noexcept {}
    // Shares a borrowed pointer: takes a reference of its own.
    explicit ComPtr(T* borrowed) noexcept : p_(borrowed) { add_ref(); }
    ComPtr(const ComPtr& other) noexcept : p_(other.p_) { add_ref(); }
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    template <class U>
    ComPtr(const ComPtr<U>& other) noexcept : p_(other.get()) { add_ref(); }
    ~ComPtr() { reset(); }

    ComPtr& operator=(const ComPtr& other) noexcept {
        ComPtr(other).swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept {
        ComPtr(std::move(other)).swap(*this);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t) noexcept {
        reset();
        return *this;
    }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    // Releases what is held and returns the slot for an [out] parameter.
    T** put() noexcept {
        reset();
        return &p_;
    }
    void** put_void() noexcept { return reinterpret_cast<void**>(put()); }

    void attach(T* owned) noexcept {
        reset();
        p_ = owned;
    }
    [[nodiscard]] T* detach() noexcept { return std::exchange(p_, nullptr); }

    void reset() noexcept {
        if (T* old = std::exchange(p_, nullptr)) old->Release();
    }

    // Hands a new reference to an [out] parameter; null when empty.
    HRESULT copy_to(T** out) const noexcept {
        if (!out) return E_POINTER;
        *out = p_;
        add_ref();
        return S_OK;
    }

    template <class U>
    HRESULT query(ComPtr<U>& out) const noexcept {
        out.reset();
        if (!p_) return E_POINTER;
        return p_->QueryInterface(__uuidof(U), out.put_void());
    }
    // Empty on any failure; for callers that only care whether the interface is there.
    template <class U>
    ComPtr<U> try_query() const noexcept {
        ComPtr<U> out;
        if (p_) IgnoreResult(p_->QueryInterface(__uuidof(U), out.put_void()), "the pointer left empty says it");
        return out;
    }
    HRESULT query(REFIID iid, void** out) const noexcept {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!p_) return E_POINTER;
        return p_->QueryInterface(iid, out);
    }

    void swap(ComPtr& other) noexcept { std::swap(p_, other.p_); }

    friend bool operator==(const ComPtr& a, const ComPtr& b) noexcept { return a.p_ == b.p_; }
    friend bool operator==(const ComPtr& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

private:
    void add_ref() const noexcept {
        if (p_) p_->AddRef();
    }
    T* p_ = nullptr;
};

// Asks a borrowed pointer for another interface; empty on any failure or for a null pointer.
template <class I, class T>
ComPtr<I> TryQuery(T* object) noexcept {
    ComPtr<I> out;
    if (object && FAILED(object->QueryInterface(__uuidof(I), out.put_void()))) out.reset();
    return out;
}

}  // namespace vrp
