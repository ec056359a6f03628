#pragma once
// A reference one stand-in object (or the model) holds on another. It counts itself on the target,
// so the model can tell the host's own references from the ones a client forgot to release.
#include "com/ComPtr.h"

#include <utility>

namespace vrp::sim {

template <class T>
class HostRef {
public:
    HostRef() noexcept = default;
    // Takes a reference of its own.
    explicit HostRef(T* object) noexcept : p_(object) { note(+1); }
    HostRef(const HostRef& other) noexcept : p_(other.p_) { note(+1); }
    HostRef(HostRef&& other) noexcept : p_(std::move(other.p_)) {}
    HostRef& operator=(const HostRef& other) noexcept {
        HostRef(other).swap(*this);
        return *this;
    }
    HostRef& operator=(HostRef&& other) noexcept {
        HostRef(std::move(other)).swap(*this);
        return *this;
    }
    ~HostRef() { reset(); }

    void reset() noexcept {
        if (!p_) return;
        note(-1);  // before the release, which may destroy the target
        p_.reset();
    }

    T* get() const noexcept { return p_.get(); }
    T* operator->() const noexcept { return p_.get(); }
    explicit operator bool() const noexcept { return static_cast<bool>(p_); }
    void swap(HostRef& other) noexcept { p_.swap(other.p_); }

private:
    void note(int delta) noexcept {
        if (p_) p_->NoteHostReference(delta);
    }
    ComPtr<T> p_;
};

}  // namespace vrp::sim
