#pragma once
// The TXCamSim.exe processes this process has started: Wine's COM starts a local server from the
// client's own process, so they are its children. A run ends the ones that are still there.
#include <windows.h>

#include <set>

namespace vrp::camsim {

std::set<DWORD> CamSimServersStartedHere();

// Ends every server started here that still runs; how many it ended.
int EndCamSimServersStartedHere();

}  // namespace vrp::camsim
