#pragma once
// One argument of an event the tests fire, in the order the event interface declares it. The
// stand-in reverses them into DISPPARAMS as Invoke expects.
#include <windows.h>

#include "com/Variant.h"

#include <oaidl.h>

#include <string>

namespace vrp::sim {

class EventArg {
public:
    EventArg(int value) noexcept;
    EventArg(long value) noexcept;
    EventArg(double value) noexcept;
    EventArg(const wchar_t* text);
    EventArg(const std::wstring& text);
    EventArg(IDispatch* object) noexcept;  // null gives a VT_DISPATCH holding null
    // Any VARIANT as it stands, to see how a sink converts what it did not expect.
    explicit EventArg(const VARIANT& value);
    static EventArg Bool(bool value) noexcept;

    EventArg(const EventArg& other);
    EventArg(EventArg&& other) noexcept = default;
    EventArg& operator=(const EventArg& other);

    const VARIANT& value() const noexcept { return *value_.get(); }

private:
    EventArg() noexcept = default;
    UniqueVariant value_;
};

// An argument sent by name: the dispatch id names the parameter by its place in the declaration
// (0 the first), as DispInvoke reads named arguments.
struct NamedEventArg {
    DISPID id;
    EventArg value;
};

}  // namespace vrp::sim
