#pragma once
// A CAM application whose process died or crashed inside a call answers every later call with
// an RPC status. Such a failure says nothing about the CAM data, so it is told to the user as
// what it is instead of as "no document" or "nothing to post".
#include <windows.h>

namespace vrp {

// The server is gone or broke down in the call: RPC_S_SERVER_UNAVAILABLE, RPC_S_CALL_FAILED,
// RPC_S_CALL_FAILED_DNE, RPC_E_DISCONNECTED and RPC_E_SERVERFAULT; or it stopped answering and
// the user gave up waiting: RPC_E_CALL_CANCELED (see CamCallScope). A busy server's rejection
// (RPC_E_CALL_REJECTED) is not among them: that server is there.
bool IsCamServerFailure(HRESULT hr) noexcept;

// Logs the status of a CAM application that stopped responding; telling the user is the caller's.
void LogCamServerFailure(HRESULT hr);

}  // namespace vrp
