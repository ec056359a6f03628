#pragma once
// The publish road of one sandbox run, as the scenario's [cam], [viewer] and [page] sections lay
// it out: the CAM stand-in and the viewer's registry value for the run, the folders of the open
// documents (the default package goes beside its part), and after each command that showed the
// publish page the next [page] section played on it.
#include "sim/host/CamStandIn.h"
#include "sim/host/HostScenario.h"
#include "sim/host/ViewerInstall.h"

#include <functional>
#include <memory>
#include <string>

namespace vrp::sim {

class DialogAnswerer;
class HostModel;

class PublishRoad {
public:
    using Print = std::function<void(const std::wstring&)>;

    // The stand-ins' programs (TXCamSim.exe, TXVerrano.exe) are those beside this program.
    PublishRoad(HostModel& model, const HostScenario& scenario, DialogAnswerer& dialogs, Print print);
    ~PublishRoad();
    PublishRoad(const PublishRoad&) = delete;
    PublishRoad& operator=(const PublishRoad&) = delete;

    // False when the CAM stand-in could not be set up.
    bool Ready() const noexcept { return ready_; }
    // Before each command: how often the page has been shown so far.
    int PageShowings() const;
    // After it: plays the next [page] section when the command showed the page. The number of
    // problems.
    int AfterCommand(int showings_before);
    // [page] sections no showing of the page played; printed when there are any.
    int UnplayedPages() const;
    // Once the add-in has disconnected: false when the CAM stand-in still has objects alive.
    bool CamReleased();
    // The calls the CAM stand-in saw, as journal lines.
    void PrintCamJournal() const;

private:
    void MakeDocumentFolders();

    HostModel& model_;
    const HostScenario& scenario_;
    DialogAnswerer& dialogs_;
    Print print_;
    bool ready_ = true;
    std::unique_ptr<CamStandIn> cam_;
    std::unique_ptr<ViewerInstall> viewer_;
    std::wstring viewer_journal_;
    size_t next_page_ = 0;
};

}  // namespace vrp::sim
