#pragma once
// The state of the publish page's runs: the CAM application and what it is (edition and
// version) for the run the Publish command started, the user's publish options, which last from
// run to run, the path last chosen in the save-as dialog, the reference files, and whether a
// press of Publish is being carried out.
#include "bridge/CamEdition.h"
#include "bridge/PublishOptions.h"
#include "com/ComPtr.h"
#include "publish/PublishExecution.h"
#include "publish/ReentryGuard.h"
#include "publish/ReferanceFileParams.h"
#include "CamApi.h"
#include "HostApi.h"

#include <string>
#include <vector>

namespace vrp {

class PublishSession {
public:
    // At connection: every option yes, no CAM application yet.
    void Reset() noexcept;
    // Each run of the Publish command: the CAM application of the last run goes first, then the
    // run takes its own.
    // Under the CAM call filter: the last reference to a proxy is a call to its server too.
    void DropCamApplication();
    void BeginRun(ITXApp* cam_application, const CamRelease& cam_release);
    // At disconnection: lets go of the CAM application and the reference files.
    void End();

    // The user's choice, kept for later runs; for this run it ends a hold-back of the option.
    void SetOption(PublishOption option, bool chosen);
    // For this run only: a controller or template the page could not read is not offered as
    // part of the package. Its box shows unticked and the publish leaves it out, until the user
    // ticks it; the choice kept for later runs stays the user's.
    void HoldBack(PublishOption option);
    void SetLastBrowsedPath(std::wstring path) { last_browsed_path_ = std::move(path); }
    // The controller and template files the page read for this run, for the log of its publish.
    void NameController(std::wstring path) { named_files_.controller_path = std::move(path); }
    void NameTemplate(std::wstring path) { named_files_.template_path = std::move(path); }

    // What one press of Publish works with, fixed at the press: the path it read, the options,
    // a copy of the reference list, the CAM application and the page, held for the request.
    PublishRequest MakeRequest(std::wstring output_path, std::wstring document_path,
                               IHostPropertyManagerPage* page) const;

    ReferenceFileList& ReferenceFiles() noexcept { return reference_files_; }
    const ReferenceFileList& ReferenceFiles() const noexcept { return reference_files_; }
    // What this run's boxes show and its presses of Publish send.
    PublishOptions Options() const;
    const std::wstring& LastBrowsedPath() const noexcept { return last_browsed_path_; }
    ITXApp* CamApplication() const noexcept { return cam_application_.get(); }
    const CamRelease& Release() const noexcept { return cam_release_; }
    int HostBranded() const noexcept { return cam_release_.edition->ProductFlag(); }
    CamYear CamVersion() const noexcept { return cam_release_.year; }

    // From the Publish press to its last box: its boxes run the host's messages, and neither a
    // second press nor a Publish command may reach into the publishing from there. A guard that
    // has not entered means a press is being carried out already.
    [[nodiscard]] ReentryGuard EnterPublishing() noexcept { return ReentryGuard(publishing_); }
    bool Publishing() const noexcept { return publishing_; }

private:
    ComPtr<ITXApp> cam_application_;
    CamRelease cam_release_;
    PublishOptions chosen_;
    std::vector<PublishOption> held_back_;  // for this run
    NamedPackageFiles named_files_;         // for this run
    std::wstring last_browsed_path_;
    ReferenceFileList reference_files_;  // entry i is item i of the reference list box
    bool publishing_ = false;
};

}  // namespace vrp
