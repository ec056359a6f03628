#pragma once
// What the bridge read of the CAM application: the value it answered, or the status of the call
// that gave none. The status travels with the answer, so a caller that tells a CAM application
// that is gone from one that said no has it without asking for it separately.
#include <windows.h>

#include <optional>
#include <utility>

namespace vrp {

// No value: status is the failed call's result, S_OK when the failure showed no status (a query
// refused, a success that handed back nothing, a machine of no known type).
struct CamFailed {
    HRESULT status = S_OK;
};

template <class T>
class CamAnswer {
public:
    CamAnswer(T value) : value_(std::move(value)) {}
    CamAnswer(CamFailed failed) noexcept : failure_(failed.status) {}

    bool has_value() const noexcept { return value_.has_value(); }
    T& operator*() & noexcept { return *value_; }
    const T& operator*() const& noexcept { return *value_; }
    T&& operator*() && noexcept { return std::move(*value_); }
    T* operator->() noexcept { return &*value_; }
    const T* operator->() const noexcept { return &*value_; }
    T value_or(T fallback) const& { return value_ ? *value_ : std::move(fallback); }
    T value_or(T fallback) && { return value_ ? std::move(*value_) : std::move(fallback); }

    // S_OK with a value; otherwise the status of the call that gave none (see CamFailed).
    HRESULT failure() const noexcept { return failure_; }

private:
    std::optional<T> value_;
    HRESULT failure_ = S_OK;
};

}  // namespace vrp
