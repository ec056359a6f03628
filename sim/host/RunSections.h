#pragma once
// The sections of a sandbox scenario that play the publish road: what the user does on the publish
// page ([page]), which CAM stand-in answers ([cam]) and where the viewer is installed ([viewer]).
//
//   [page]     what the user does the next time a command shows the page, step by step; a second
//              [page] is for the showing after that. Steps:
//                check controller = no (or check template, or a check box's id): ticks a check box
//                press = Add           Browse, Add, Edit, Remove, Publish (the buttons' names in the
//                                      add-in's page table) or an id
//                select = 0            selects an item of the list box (none: no item)
//                type = C:\Out\x.txvrpkg   types into the output text box
//              and the answers to the dialogs the next press opens, written before it:
//                saveas = <path> | cancel   the save-as dialog: confirm that file, or cancel
//                ref file = <path>     the reference-file dialog: browse (292) for that file,
//                ref option = 0 | 1    choose radio button 295 or 296,
//                ref text = <text>     write field 307,
//                ref = accept | cancel and close it with its accept button (293) or Cancel.
//              Relative paths are taken from the scenario file's folder.
//   [cam]      server = local (TXCamSim.exe as a local server, the default) | in-process;
//              progids = QRCAM.TXApp, TORNIX.TXApp (the add-in's editions' ProgIDs that lead to
//              the stand-in, the first edition's alone by default; the others are absent for the
//              run; none: no ProgID); scenario = <CAM scenario file>;
//              every other line is a line of the CAM stand-in's scenario (sim/cam/CamScenario.h),
//              read after the file. The sandbox host gives the run a class id of its own.
//              "fail <op> = hang" stops the server at that call (for its "hang time"); a server
//              still running when the run ends is ended then.
//   [viewer]   folder = <where TXVerrano.exe is> (the sandbox host's folder when not given;
//              (none): no viewer folder in the registry); version = <the CAM version whose key
//              holds it> (the year at the end of the CAM scenario's version text when not given).
#include "resources/CamEditionTable.h"
#include "sim/ui/ScenarioAnswers.h"

#include <optional>
#include <string>
#include <vector>

namespace vrp::sim {

struct PageStep {
    enum class Action { Check, Press, Select, Type };
    Action action = Action::Press;
    long control = 0;      // Check, Press
    bool checked = false;  // Check
    long index = -1;       // Select
    std::wstring text;     // Type
    // Press: the dialogs it opens, each kind in the order they come up.
    std::vector<SaveAsAnswer> save_as;
    std::vector<ReferenceDialogAnswer> reference;
};

struct PageScript {
    std::vector<PageStep> steps;
};

struct CamChoice {
    bool in_process = false;
    std::vector<std::wstring> prog_ids{kCamEditions[0].prog_id};
    std::wstring scenario_file;
    std::wstring text;  // the section's CAM scenario lines
};

struct ViewerChoice {
    std::optional<std::wstring> folder;  // empty: no viewer folder in the registry
    std::optional<long> version;
};

// "Publish" for 0, "Browse" for 6, ...; the id as text for any other.
std::wstring PageButtonName(long id);

// Reads the lines of [page], [cam] and [viewer] into the scenario's fields.
class RunSectionParser {
public:
    RunSectionParser(std::vector<PageScript>& pages, std::optional<CamChoice>& cam,
                     std::optional<ViewerChoice>& viewer)
        : pages_(pages), cam_(cam), viewer_(viewer) {}

    static bool Handles(const std::wstring& section);
    // A section header; empty on success, else what is wrong.
    std::wstring Begin(const std::wstring& section);
    // One line of the section begun last (comments and blank lines already skipped).
    std::wstring Line(const std::wstring& line);
    // After the last line: what is left unfinished, or empty.
    std::wstring Finish() const;

private:
    std::wstring PageLine(const std::wstring& key, const std::wstring& value);
    std::wstring CamLine(const std::wstring& line, const std::wstring& key, const std::wstring& value);
    std::wstring ViewerLine(const std::wstring& key, const std::wstring& value);
    ReferenceDialogAnswer& OpenReferenceAnswer();

    std::vector<PageScript>& pages_;
    std::optional<CamChoice>& cam_;
    std::optional<ViewerChoice>& viewer_;
    std::wstring section_;
    // Answers written since the last press, for the next one.
    std::vector<SaveAsAnswer> save_as_;
    std::vector<ReferenceDialogAnswer> reference_;
    bool reference_open_ = false;  // the last reference answer has no "ref =" yet
};

}  // namespace vrp::sim
