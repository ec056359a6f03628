#include "sim/host/PublishRoad.h"

#include "com/ThisModule.h"
#include "sim/cam/CamScenario.h"
#include "sim/host/HostDocument.h"
#include "sim/host/HostModel.h"
#include "sim/host/HostPage.h"
#include "sim/host/PageRunner.h"
#include "sim/host/PageView.h"
#include "sim/host/ScenarioText.h"
#include "sim/ui/DialogAnswerer.h"

#include <filesystem>

namespace vrp::sim {
namespace {

std::wstring WithoutTrailingBackslash(std::wstring folder) {
    while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    return folder;
}

}  // namespace

PublishRoad::PublishRoad(HostModel& model, const HostScenario& scenario, DialogAnswerer& dialogs, Print print)
    : model_(model), scenario_(scenario), dialogs_(dialogs), print_(std::move(print)) {
    std::wstring program_folder = ModulePath(nullptr);
    program_folder.resize(program_folder.find_last_of(L'\\') + 1);
    if (!scenario.pages.empty()) MakeDocumentFolders();
    if (scenario.cam) {
        cam_ = std::make_unique<CamStandIn>(*scenario.cam, scenario.folder, program_folder, print_);
        ready_ = cam_->Ready();
        // The run ends here; the viewer's value would be written under no CAM version at all.
        if (!ready_) return;
    }
    std::wstring viewer_folder = WithoutTrailingBackslash(program_folder);
    if (scenario.viewer) {
        if (scenario.viewer->folder)
            viewer_folder = scenario.viewer->folder->empty()
                                ? std::wstring()
                                : WithoutTrailingBackslash(PathFrom(scenario.folder, *scenario.viewer->folder));
        // The add-in looks under the key of the version the CAM application reports.
        const long version = scenario.viewer->version.value_or(
            CamVersionYear(cam_ ? cam_->VersionText() : camsim::CamScenario{}.version_text));
        const CamEdition& edition = AnsweringEdition(scenario.cam ? scenario.cam->prog_ids : std::vector<std::wstring>{});
        viewer_ = std::make_unique<ViewerInstall>(viewer_folder, edition.viewer_install, version, print_);
    }
    viewer_journal_ = ViewerJournalPath(viewer_folder.empty() ? WithoutTrailingBackslash(program_folder) : viewer_folder);
}

PublishRoad::~PublishRoad() = default;

// A saved document lies in a folder, and the package goes there by default.
void PublishRoad::MakeDocumentFolders() {
    for (HostDocument* document : model_.Documents()) {
        const std::wstring& path = document->Path();
        const size_t separator = path.find_last_of(L'\\');
        // A path without a backslash, such as the empty one of an unsaved document, names no
        // folder to make.
        if (separator == std::wstring::npos) continue;
        const std::wstring folder = path.substr(0, separator + 1);
        if (::GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
        std::error_code error;
        // The error_code form reports a failure in the printed line instead of throwing, and the
        // run goes on.
        std::filesystem::create_directories(folder, error);
        print_(L"folder of the open document " + document->Title() + L": " + folder +
               (error ? L" cannot be made" : L" made"));
    }
}

int PublishRoad::PageShowings() const {
    const HostPage* page = model_.Page();
    return page ? page->ShowCount() : 0;
}

int PublishRoad::AfterCommand(int showings_before) {
    if (PageShowings() == showings_before || next_page_ >= scenario_.pages.size()) return 0;
    PageRunner runner(model_, dialogs_, scenario_.folder, viewer_journal_, print_);
    // The index moves on whatever the outcome, so a script with problems is not played again at
    // the next showing.
    return runner.Run(scenario_.pages[next_page_++]);
}

int PublishRoad::UnplayedPages() const {
    const int left = static_cast<int>(scenario_.pages.size() - next_page_);
    if (left > 0) print_(L"problem: " + std::to_wstring(left) + L" [page] section(s) not played: no command showed the page");
    return left;
}

// Without a [cam] section there is nothing to release, which counts as released.
bool PublishRoad::CamReleased() { return !cam_ || cam_->CheckReleased(); }

void PublishRoad::PrintCamJournal() const {
    if (!cam_) return;
    print_(L"CAM calls:");
    for (const JournalEntry& entry : cam_->Journal()) {
        // Arguments are quoted before joining, so an entry reads Open("a", "b") and an empty
        // argument still shows as "".
        std::vector<std::wstring> quoted;
        for (const auto& arg : entry.args) quoted.push_back(L"\"" + arg + L"\"");
        print_(L"  " + entry.op + L"(" + JoinedList(quoted) + L")");
    }
}

}  // namespace vrp::sim
