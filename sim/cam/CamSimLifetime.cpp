#include "sim/cam/CamSimLifetime.h"

#include <tlhelp32.h>

namespace vrp::camsim {

bool CamSimMayEndIdle(const CamSimActivity& activity, const CamSimQuietLimits& limits) noexcept {
    // A dead client's references are void: nobody is left to release them.
    if (activity.held > 0 && activity.client_alive) return false;
    return activity.quiet_milliseconds >= (activity.called ? limits.idle_milliseconds : limits.never_called_milliseconds);
}

CamSimClient CamSimClient::Parent() noexcept {
    CamSimClient client;
    UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    if (!snapshot || !::Process32FirstW(snapshot.get(), &entry)) return client;
    DWORD parent = 0;
    do {
        if (entry.th32ProcessID == ::GetCurrentProcessId()) parent = entry.th32ParentProcessID;
    } while (!parent && ::Process32NextW(snapshot.get(), &entry));
    if (!parent) return client;
    client.process_.reset(::OpenProcess(SYNCHRONIZE, FALSE, parent));
    // No process of that id any more; any other refusal leaves the client unknown.
    client.gone_ = !client.process_ && ::GetLastError() == ERROR_INVALID_PARAMETER;
    return client;
}

bool CamSimClient::Alive() const noexcept {
    if (gone_) return false;
    return !process_ || ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
}

}  // namespace vrp::camsim
