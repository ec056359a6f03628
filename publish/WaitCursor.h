#pragma once
// The hourglass while the add-in keeps the user waiting on another program (starting the CAM
// application, asking it about the document); the cursor that was there comes back at the end.
#include <windows.h>

namespace vrp {

class WaitCursor {
public:
    WaitCursor() noexcept : previous_(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { ::SetCursor(previous_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR previous_;
};

}  // namespace vrp
