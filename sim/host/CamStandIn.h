#pragma once
// The CAM stand-in a scenario's [cam] section asks for, set up for one sandbox run: TXCamSim.exe
// registered as a local server (or the stand-in's class objects in this process), reached under
// the chosen ProgIDs through a class id made for this run. Wine 8's rpcss keeps the class objects
// of servers that died and would hand a fixed class id's stale one to the next run.
//
// The registration is machine-wide (HKEY_CLASSES_ROOT), as an installed CAM application's is; it
// is removed again, with the run's scenario and journal files, when the object goes. From before
// it is written until the run's servers have ended and it is gone, the stand-in holds the
// prefix's lock over the CAM classes: a second run at the same time waits (and says so) until the
// first is done, so neither one's add-in reaches the other's server.
#include "sim/Journal.h"
#include "sim/cam/CamSimRegistrationLock.h"
#include "sim/host/RunSections.h"

#include <functional>
#include <memory>
#include <string>

namespace vrp::camsim {
class CamSimRegistration;
class CamSimServerRegistration;
}  // namespace vrp::camsim

namespace vrp::sim {

class CamStandIn {
public:
    using Print = std::function<void(const std::wstring&)>;

    // program_folder holds TXCamSim.exe and CamApi.tlb; scenario_folder is where a relative
    // scenario file is looked for.
    CamStandIn(const CamChoice& choice, const std::wstring& scenario_folder, const std::wstring& program_folder,
               Print print);
    ~CamStandIn();
    CamStandIn(const CamStandIn&) = delete;
    CamStandIn& operator=(const CamStandIn&) = delete;

    bool Ready() const noexcept { return ready_; }
    const std::wstring& VersionText() const noexcept { return version_text_; }

    // Once the add-in has let go of the CAM application: true when no object of the stand-in is
    // left. The local server processes are given a few seconds to end; one that crashed holds
    // nothing any more, and only one still running is a leak.
    bool CheckReleased();
    // The calls the stand-in saw so far.
    JournalEntries Journal() const;

private:
    bool Register(const std::wstring& text, const std::wstring& program_folder);
    // Waits for every TXCamSim.exe this process started; false when one is still running.
    bool ServersEnded() const;

    bool in_process_ = false;
    Print print_;
    camsim::CamSimRegistrationLock lock_;
    bool ready_ = false;
    std::wstring version_text_;
    std::wstring run_folder_;
    std::wstring journal_file_;
    std::unique_ptr<camsim::CamSimRegistration> in_process_registration_;
    std::unique_ptr<camsim::CamSimServerRegistration> server_registration_;
};

}  // namespace vrp::sim
