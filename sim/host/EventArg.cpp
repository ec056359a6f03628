/*
 * Holds one event argument as a VARIANT of its own, so that tests can write plain C++ values. The
 * constructors choose the variant type, and copies go through VariantCopy, which duplicates a
 * string and adds a reference to an object.
 */
#include "sim/host/EventArg.h"

#include <new>

namespace vrp::sim {

EventArg::EventArg(int value) noexcept : EventArg(static_cast<long>(value)) {}

EventArg::EventArg(long value) noexcept {
    V_VT(value_.get()) = VT_I4;
    V_I4(value_.get()) = value;
}

EventArg::EventArg(double value) noexcept {
    V_VT(value_.get()) = VT_R8;
    V_R8(value_.get()) = value;
}

EventArg::EventArg(const wchar_t* text) : EventArg(std::wstring(text ? text : L"")) {}

EventArg::EventArg(const std::wstring& text) {
    // The length is passed, so embedded nulls survive. The type is set only once the allocation
    // has succeeded; a throw never leaves a VT_BSTR without its string.
    BSTR copy = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (!copy) throw std::bad_alloc();
    V_VT(value_.get()) = VT_BSTR;
    V_BSTR(value_.get()) = copy;
}

EventArg::EventArg(IDispatch* object) noexcept {
    if (object) object->AddRef();
    V_VT(value_.get()) = VT_DISPATCH;
    V_DISPATCH(value_.get()) = object;
}

EventArg::EventArg(const VARIANT& value) {
    if (FAILED(::VariantCopy(value_.get(), const_cast<VARIANT*>(&value)))) throw std::bad_alloc();
}

EventArg EventArg::Bool(bool value) noexcept {
    EventArg arg;
    V_VT(arg.value_.get()) = VT_BOOL;
    V_BOOL(arg.value_.get()) = value ? VARIANT_TRUE : VARIANT_FALSE;
    return arg;
}

EventArg::EventArg(const EventArg& other) {
    if (FAILED(::VariantCopy(value_.get(), const_cast<VARIANT*>(other.value_.get())))) throw std::bad_alloc();
}

EventArg& EventArg::operator=(const EventArg& other) {
    if (this != &other) {
        // Copied aside first: if VariantCopy fails, the old value is still in place.
        UniqueVariant copy;
        if (FAILED(::VariantCopy(copy.get(), const_cast<VARIANT*>(other.value_.get())))) throw std::bad_alloc();
        value_ = std::move(copy);
    }
    return *this;
}

}  // namespace vrp::sim
