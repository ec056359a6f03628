#pragma once
// Wall clock and tick count of the diagnostic log, replaceable (through the add-in context) so
// that the time stamp and the closing line's arithmetic can be tested.
#include <windows.h>
#include <cstdint>

namespace vrp {

struct LogClock {
    std::int64_t (*seconds_now)() noexcept;
    DWORD (*ticks_now)() noexcept;
};

const LogClock& SystemLogClock() noexcept;

}  // namespace vrp
