#pragma once
// The UI robot as a sandbox scenario drives it: every message box and dialog that comes up on
// this thread while it lives is answered the way the scenario says and printed. The file and
// reference-file dialogs are played from the answers each page step hands over (Dialogs()); every
// other box gets its button from the scenario's answers by language string, or its default.
#include "sim/ui/DialogAnswerer.h"
#include "sim/ui/HostBoxAnswerer.h"

namespace vrp::sim {

class ScenarioUiRobot {
public:
    using Print = std::function<void(const std::wstring&)>;

    ScenarioUiRobot(const std::vector<BoxAnswer>& answers, std::optional<int> default_answer,
                    const std::wstring& language_library, Print print)
        : boxes_(answers, default_answer, language_library, print), dialogs_(print) {}

    HostBoxAnswerer& Boxes() noexcept { return boxes_; }
    DialogAnswerer& Dialogs() noexcept { return dialogs_; }

private:
    HostBoxAnswerer boxes_;
    DialogAnswerer dialogs_;  // made second, it hears of a dialog first and keeps those it plays
};

}  // namespace vrp::sim
