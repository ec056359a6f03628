/*
 * Reads the lines of the [page], [cam] and [viewer] sections into the caller's scenario fields.
 * The parsing methods return an empty text on success and otherwise say what is wrong. Begin must
 * come before Line, because it creates the entry that PageLine, CamLine and ViewerLine write into.
 * On a page, dialog answers gather in the parser until a press step takes them, and Finish reports
 * those that no press took.
 */
#include "sim/host/RunSections.h"

#include "com/Strings.h"
#include "resources/PageTable.h"
#include "sim/cam/CamClassIds.h"
#include "sim/cam/CamScenario.h"
#include "sim/host/ScenarioText.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace vrp::sim {
namespace {

// A control the scenarios name: by its name in the page table, or by its id.
std::optional<long> PageControl(const std::wstring& text, std::initializer_list<page::Kind> kinds) {
    // The name counts only when its row is of an accepted kind, so a button's name does not pass
    // as a check box. Text that matches no row is read as a number, and that id is not checked
    // against the table.
    for (const page::Row& row : page::Rows())
        if (Lower(text) == row.name && std::find(kinds.begin(), kinds.end(), row.kind) != kinds.end()) return row.id;
    return ParseLong(text);
}

std::optional<long> PageButton(const std::wstring& text) {
    return PageControl(text, {page::Kind::Button, page::Kind::BitmapButton});
}

std::optional<long> CheckBox(const std::wstring& text) { return PageControl(text, {page::Kind::Checkbox}); }

std::wstring Bad(const std::wstring& key, const std::wstring& value) { return L"bad value for " + key + L": " + value; }

// The CAM stand-in's parser says "line N: <problem>: <line>"; here only the problem counts.
std::wstring CamProblem(const std::wstring& error, const std::wstring& line) {
    std::wstring problem = error;
    if (problem.starts_with(L"line ")) {
        const size_t colon = problem.find(L": ");
        if (colon != std::wstring::npos) problem = problem.substr(colon + 2);
    }
    if (problem.ends_with(L": " + line)) problem.resize(problem.size() - line.size() - 2);
    return problem;
}

}  // namespace

std::wstring PageButtonName(long id) {
    const page::Row* row = page::RowOf(id);
    // A row that exists but is no button also comes back as its number.
    if (!row || (row->kind != page::Kind::Button && row->kind != page::Kind::BitmapButton)) return std::to_wstring(id);
    std::wstring name = row->name;
    name[0] = static_cast<wchar_t>(std::towupper(name[0]));
    return name;
}

bool RunSectionParser::Handles(const std::wstring& section) {
    return section == L"page" || section == L"cam" || section == L"viewer";
}

std::wstring RunSectionParser::Begin(const std::wstring& section) {
    // Asked before the section changes, so that answers left over from one [page] cannot slip into
    // the first press of the next.
    if (const std::wstring unfinished = Finish(); !unfinished.empty()) return unfinished;
    section_ = section;
    if (section == L"page") {
        // A [page] section may repeat; each header adds a script, and they are played in the order
        // written.
        pages_.emplace_back();
    } else if (section == L"cam") {
        if (cam_) return L"one [cam] section only";
        cam_.emplace();
    } else if (section == L"viewer") {
        if (viewer_) return L"one [viewer] section only";
        viewer_.emplace();
    }
    return {};
}

std::wstring RunSectionParser::Finish() const {
    // An answer begun but not yet closed by "ref =" is already in the list, so it is caught here
    // too.
    if (!save_as_.empty() || !reference_.empty())
        return L"a [page] dialog answer must be followed by the press that opens the dialog";
    return {};
}

std::wstring RunSectionParser::Line(const std::wstring& line) {
    // Splits at the first equals sign, so "type = a=b" gives the value "a=b". Without one, substr
    // takes the whole line as the key.
    const size_t equals = line.find(L'=');
    const std::wstring key = TrimBlanks(std::wstring_view(line).substr(0, equals));
    const std::wstring value = equals == std::wstring::npos ? L"" : TrimBlanks(std::wstring_view(line).substr(equals + 1));
    if (section_ == L"cam") return CamLine(line, key, value);
    if (equals == std::wstring::npos) return L"expected key=value";
    if (section_ == L"page") return PageLine(Lower(key), value);
    return ViewerLine(Lower(key), value);
}

ReferenceDialogAnswer& RunSectionParser::OpenReferenceAnswer() {
    // The file, option and text lines for one dialog share an entry until "ref =" closes it; the
    // next ref line then starts another. This keeps the answers to two dialogs of one press apart.
    if (!reference_open_) {
        reference_.emplace_back();
        reference_open_ = true;
    }
    return reference_.back();
}

std::wstring RunSectionParser::PageLine(const std::wstring& key, const std::wstring& value) {
    std::vector<PageStep>& steps = pages_.back().steps;
    if (key == L"ref file" || key == L"ref text") {
        // An empty text is a valid answer for the dialog's field, but an empty file is refused.
        if (value.empty() && key == L"ref file") return Bad(key, value);
        (key == L"ref file" ? OpenReferenceAnswer().file : OpenReferenceAnswer().text) = value;
        return {};
    }
    if (key == L"ref option") {
        const auto option = ParseLong(value);
        if (!option || (*option != 0 && *option != 1)) return Bad(key, value);
        OpenReferenceAnswer().option = *option;
        return {};
    }
    if (key == L"ref") {
        const std::wstring choice = Lower(value);
        if (choice != L"accept" && choice != L"cancel") return Bad(key, value);
        // With no ref line before it, "ref = cancel" makes an answer and completes it at once.
        OpenReferenceAnswer().accept = choice == L"accept";
        reference_open_ = false;
        return {};
    }
    if (key == L"saveas") {
        if (value.empty()) return Bad(key, value);
        SaveAsAnswer answer;
        // The word is matched in any case, and the path stays empty for a cancel.
        answer.cancel = Lower(value) == L"cancel";
        if (!answer.cancel) answer.path = value;
        save_as_.push_back(std::move(answer));
        return {};
    }

    PageStep step;
    if (key == L"press") {
        const auto id = PageButton(value);
        if (!id) return Bad(key, value);
        // Tested before the answers are moved, so an open answer is never handed to a step.
        if (reference_open_) return L"a reference-file answer ends with ref = accept or ref = cancel";
        step.action = PageStep::Action::Press;
        step.control = *id;
        // The step takes over the answers gathered since the last press. The lists are cleared
        // explicitly because a moved-from vector is not promised to be empty, and Finish and the
        // test further down rely on that.
        step.save_as = std::move(save_as_);
        step.reference = std::move(reference_);
        save_as_.clear();
        reference_.clear();
    } else if (key.starts_with(L"check ")) {
        // Six is the length of "check " with its blank: "check controller" leaves "controller".
        const auto id = CheckBox(TrimBlanks(std::wstring_view(key).substr(6)));
        const auto checked = ParseBool(value);
        if (!id) return L"a check box is named by its id, controller or template: " + key;
        if (!checked) return Bad(key, value);
        step.action = PageStep::Action::Check;
        step.control = *id;
        step.checked = *checked;
    } else if (key == L"select") {
        // "none" becomes -1, the index that stands for no item; anything lower is refused.
        const auto index = Lower(value) == L"none" ? std::optional<long>(-1) : ParseLong(value);
        if (!index || *index < -1) return Bad(key, value);
        step.action = PageStep::Action::Select;
        step.index = *index;
    } else if (key == L"type") {
        step.action = PageStep::Action::Type;
        // An empty value is accepted and types an empty text.
        step.text = value;
    } else {
        return L"unknown key " + key;
    }
    // Answers must stand directly before their press: "saveas = x.txvrpkg" followed by "select =
    // 0" is refused, and the step is not added.
    if (step.action != PageStep::Action::Press && (!save_as_.empty() || !reference_.empty()))
        return L"a dialog answer must be followed by the press that opens the dialog";
    steps.push_back(std::move(step));
    return {};
}

std::wstring RunSectionParser::CamLine(const std::wstring& line, const std::wstring& key, const std::wstring& value) {
    // Begin has filled this optional before any [cam] line gets here.
    CamChoice& cam = *cam_;
    const std::wstring lower = Lower(key);
    if (lower == L"server") {
        const std::wstring server = Lower(value);
        if (server != L"local" && server != L"in-process") return Bad(key, value);
        cam.in_process = server == L"in-process";
        return {};
    }
    if (lower == L"progids") {
        // Cleared first, so the line replaces the default entry instead of adding to it. "none"
        // leaves the list empty on purpose, while a value that yields no entries is an error.
        cam.prog_ids.clear();
        if (Lower(value) == L"none") return {};
        for (const std::wstring& prog_id : SplitList(value)) {
            if (!camsim::IsCamProductProgId(prog_id)) return Bad(key, value);
            cam.prog_ids.push_back(prog_id);
        }
        if (cam.prog_ids.empty()) return Bad(key, value);
        return {};
    }
    if (lower == L"scenario") {
        if (value.empty()) return Bad(key, value);
        cam.scenario_file = value;
        return {};
    }
    // These keys would clash with what the host writes for the run. The blank in "progid " keeps
    // the test apart from "progids", which is handled above.
    if (lower == L"class" || lower.starts_with(L"progid ") || lower == L"journal")
        return L"the sandbox host sets " + key + L" itself" + (lower == L"journal" ? L"" : L" (use progids = ...)");
    // Read as the CAM stand-in reads it, so that a mistake is reported at its own line.
    const std::wstring text = cam.text + line + L"\n";
    // All lines gathered so far are parsed again with the new one, so it is judged in their
    // context. The parsed result is dropped; the text grows only when the parse succeeds, so a
    // refused line leaves it as it was.
    camsim::CamScenario ignored;
    std::wstring error;
    if (!camsim::ParseCamScenario(text, ignored, error)) return L"[cam] " + CamProblem(error, line);
    cam.text = text;
    return {};
}

std::wstring RunSectionParser::ViewerLine(const std::wstring& key, const std::wstring& value) {
    if (key == L"folder") {
        if (value.empty()) return Bad(key, value);
        // "(none)" is stored as an empty text, which differs from an unset folder: PublishRoad
        // reads the first as no viewer folder and the second as its own program's folder.
        viewer_->folder = value == L"(none)" ? std::wstring() : value;
    } else if (key == L"version") {
        const auto version = ParseLong(value);
        if (!version) return Bad(key, value);
        viewer_->version = *version;
    } else {
        return L"unknown key " + key;
    }
    return {};
}

}  // namespace vrp::sim
