/*
 * Finds child processes by matching parent id and executable name in a process snapshot, then
 * terminates those still running. The name comparison ignores case.
 */
#include "sim/cam/CamSimProcesses.h"

#include "com/UniqueAny.h"

#include <tlhelp32.h>

#include <cwchar>

namespace vrp::camsim {

std::set<DWORD> CamSimServersStartedHere() {
    std::set<DWORD> ids;
    UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    if (!snapshot || !::Process32FirstW(snapshot.get(), &entry)) return ids;
    do {
        if (entry.th32ParentProcessID == ::GetCurrentProcessId() && ::_wcsicmp(entry.szExeFile, L"TXCamSim.exe") == 0)
            ids.insert(entry.th32ProcessID);
    } while (::Process32NextW(snapshot.get(), &entry));
    return ids;
}

int EndCamSimServersStartedHere() {
    int ended = 0;
    for (DWORD id : CamSimServersStartedHere()) {
        UniqueHandle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
        // A zero wait that times out means the process still runs; one that has already exited is
        // not counted.
        if (!process || ::WaitForSingleObject(process.get(), 0) != WAIT_TIMEOUT) continue;
        // TerminateProcess returns before the process is gone, hence the wait of up to five
        // seconds.
        if (::TerminateProcess(process.get(), ERROR_TIMEOUT)) {
            ::WaitForSingleObject(process.get(), 5000);
            ++ended;
        }
    }
    return ended;
}

}  // namespace vrp::camsim
