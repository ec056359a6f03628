#pragma once
// Move-only VARIANT owner: cleared exactly once, whatever it holds.
#include <oleauto.h>
#include <utility>

namespace vrp {

class UniqueVariant {
public:
    UniqueVariant() noexcept { ::VariantInit(&value_); }
    UniqueVariant(UniqueVariant&& other) noexcept : value_(other.value_) { ::VariantInit(&other.value_); }
    UniqueVariant& operator=(UniqueVariant&& other) noexcept {
        if (this != &other) {
            reset();
            value_ = other.value_;
            ::VariantInit(&other.value_);
        }
        return *this;
    }
    UniqueVariant(const UniqueVariant&) = delete;
    UniqueVariant& operator=(const UniqueVariant&) = delete;
    ~UniqueVariant() { reset(); }

    VARIANT* get() noexcept { return &value_; }
    const VARIANT* get() const noexcept { return &value_; }
    VARIANT* operator->() noexcept { return &value_; }
    const VARIANT* operator->() const noexcept { return &value_; }
    VARTYPE type() const noexcept { return V_VT(&value_); }

    // Clears and hands out the VARIANT for an [out] parameter.
    VARIANT* put() noexcept {
        reset();
        return &value_;
    }
    void reset() noexcept { ::VariantClear(&value_); }
    [[nodiscard]] VARIANT release() noexcept {
        VARIANT out = value_;
        ::VariantInit(&value_);
        return out;
    }

private:
    VARIANT value_;
};

// A VT_BOOL argument for a late-bound call; it owns nothing, so nobody needs to clear it.
inline VARIANT BoolVariant(VARIANT_BOOL value) noexcept {
    VARIANT v;
    ::VariantInit(&v);
    V_VT(&v) = VT_BOOL;
    V_BOOL(&v) = value;
    return v;
}

}  // namespace vrp
