#include "bridge/CamServerFailure.h"

#include "support/DiagnosticLog.h"

#include <cwchar>

namespace vrp {

bool IsCamServerFailure(HRESULT hr) noexcept {
    switch (hr) {
    case HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE):  // the process is gone
    case HRESULT_FROM_WIN32(RPC_S_CALL_FAILED):         // it died during the call
    case HRESULT_FROM_WIN32(RPC_S_CALL_FAILED_DNE):     // the call never reached it
    case RPC_E_DISCONNECTED:                            // its objects were torn down
    case RPC_E_SERVERFAULT:                             // its code faulted in the call, COM caught it
    case RPC_E_CALL_CANCELED:                           // it did not answer and the user gave up
        return true;
    default:
        return false;
    }
}

void LogCamServerFailure(HRESULT hr) {
    wchar_t line[80];
    std::swprintf(line, 80, L"CAM application stopped responding, HRESULT 0x%08X", static_cast<unsigned>(hr));
    LogMessage(line);
}

}  // namespace vrp
