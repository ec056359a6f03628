#pragma once
// Plays one [page] section on the publish page the add-in showed: each step reaches the add-in's
// handler as the notification a host sends for it (through HostPage), the dialogs a press opens
// are answered from the step, and what changed on the page is printed after the step. After the
// Publish button it shows the package written at the output path and the viewer's runs.
#include "sim/host/RunSections.h"

#include <functional>
#include <string>

namespace vrp::sim {

class DialogAnswerer;
class HostModel;
class HostPage;

class PageRunner {
public:
    using Print = std::function<void(const std::wstring&)>;

    // scenario_folder: where relative paths of the steps start; viewer_journal: the journal the
    // viewer stand-in writes.
    PageRunner(HostModel& model, DialogAnswerer& dialogs, std::wstring scenario_folder, std::wstring viewer_journal,
               Print print);

    // The number of problems: steps that could not be made, dialogs answered wrong or not at all.
    int Run(const PageScript& script);

private:
    int Step(HostPage& page, const PageStep& step);
    int Press(HostPage& page, const PageStep& step);
    std::wstring Describe(const PageStep& step) const;

    HostModel& model_;
    DialogAnswerer& dialogs_;
    std::wstring folder_;
    std::wstring viewer_journal_;
    Print print_;
};

}  // namespace vrp::sim
