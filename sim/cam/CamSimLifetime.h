#pragma once
// When the local server may end although nobody released its last object: a real CAM
// application does not go away under a client that holds its objects, however long that client
// stays quiet. Only a server that holds nothing for anyone (no object, no lock), or whose client
// process is gone, ends after its quiet time; one nobody ever called ends sooner.
#include "com/UniqueAny.h"

#include <windows.h>

#include <cstddef>

namespace vrp::camsim {

struct CamSimQuietLimits {
    DWORD never_called_milliseconds = 30000;   // started, but no client ever came
    DWORD idle_milliseconds = 5 * 60 * 1000;  // no call for this long, and nothing held
};

struct CamSimActivity {
    DWORD quiet_milliseconds = 0;  // since the last call (or the start)
    bool called = false;           // any call at all, the class object's included
    std::size_t held = 0;          // objects alive and server locks
    bool client_alive = true;      // false once the client's process has ended
};

bool CamSimMayEndIdle(const CamSimActivity& activity, const CamSimQuietLimits& limits) noexcept;

// The client process a local server was started for, watched so its references can be told
// void once it has ended. Unknown (not started by COM): it counts as alive.
class CamSimClient {
public:
    CamSimClient() noexcept = default;
    // The process that started this one, which is the client under Wine's COM.
    static CamSimClient Parent() noexcept;

    bool Alive() const noexcept;

private:
    UniqueHandle process_;
    bool gone_ = false;  // it had ended before it could be opened
};

}  // namespace vrp::camsim
