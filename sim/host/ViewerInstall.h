#pragma once
// Where the viewer stand-in is installed for one sandbox run: the folder value the add-in reads
// for the edition that answers (its row's viewer setting, such as
// HKLM\Software\Halvern\TornixVerrano\Tornix <version>x64, "TornixVerrano") set as a scenario's
// [viewer] section says, in whichever registry the sandbox host runs with. What was there before
// comes back when the object goes, keys it had to create included.
#include "camapi/CamYear.h"
#include "resources/CamEditionTable.h"
#include "com/UniqueAny.h"
#include "sim/host/RunSections.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vrp::sim {

class ViewerInstall {
public:
    using Print = std::function<void(const std::wstring&)>;

    // folder: where TXVerrano.exe is (no trailing backslash), empty for no value; install and
    // version: the edition's viewer setting and the CAM version whose key holds it.
    ViewerInstall(std::wstring folder, const CamSetting& install, CamYear version, Print print);
    ~ViewerInstall();
    ViewerInstall(const ViewerInstall&) = delete;
    ViewerInstall& operator=(const ViewerInstall&) = delete;

    const std::wstring& Folder() const noexcept { return folder_; }

private:
    std::wstring key_;
    std::wstring value_name_;
    std::wstring folder_;
    std::optional<std::wstring> previous_;   // the value before the run, if any
    std::vector<std::wstring> created_keys_;  // deepest last
    bool changed_ = false;
};

// The edition the add-in connects to first of those whose ProgIDs lead to the stand-in (the
// first edition when none does: its fallback class answers).
const CamEdition& AnsweringEdition(const std::vector<std::wstring>& prog_ids) noexcept;

// The year at the end of a CAM version text ("Tornix 2026"), read as the add-in reads it: its
// last five characters as a number.
CamYear CamVersionYear(const std::wstring& version_text);

// The viewer's journal: the file TXVERRANO_JOURNAL names, else the one beside TXVerrano.exe.
std::wstring ViewerJournalPath(const std::wstring& viewer_folder);

}  // namespace vrp::sim
