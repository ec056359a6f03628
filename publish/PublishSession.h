#pragma once
// The state of the publish page's runs: the CAM application and what it is (edition and
// version) for the run the Publish command started, the user's two choices, which last from run
// to run, the path last chosen in the save-as dialog, the reference files, and whether a publish
// attempt is under way.
#include "bridge/CamEdition.h"
#include "com/ComPtr.h"
#include "publish/PublishExecution.h"
#include "publish/ReentryGuard.h"
#include "publish/ReferanceFileParams.h"
#include "CamApi.h"
#include "HostApi.h"

#include <string>

namespace vrp {

class PublishSession {
public:
    // At connection: both choices yes, no CAM application yet.
    void Reset() noexcept;
    // Each run of the Publish command: the CAM application of the last run goes first, then the
    // run takes its own.
    // Under the CAM call filter: the last reference to a proxy is a call to its server too.
    void DropCamApplication();
    void BeginRun(ITXApp* cam_application, const CamRelease& cam_release);
    // At disconnection: lets go of the CAM application and the reference files.
    void End();

    // The user's choice, kept for later runs; for this run it ends a hold-back.
    void SetControllerFlag(VARIANT_BOOL checked) noexcept {
        controller_flag_ = checked;
        controller_held_back_ = false;
    }
    void SetTemplateFlag(VARIANT_BOOL checked) noexcept {
        template_flag_ = checked;
        template_held_back_ = false;
    }
    // For this run only: a controller or template the page could not read is not offered as
    // part of the package. Its box shows unticked and the attempt leaves it out, until the user
    // ticks it; the choice kept for later runs stays the user's.
    void HoldBackController() noexcept { controller_held_back_ = true; }
    void HoldBackTemplate() noexcept { template_held_back_ = true; }
    void SetLastBrowsedPath(std::wstring path) { last_browsed_path_ = std::move(path); }

    // What one press of Publish works with, fixed at the press: the path it read, the choices,
    // a copy of the reference list, the CAM application and the page, held for the attempt.
    PublishAttempt MakeAttempt(std::wstring output_path, std::wstring document_path,
                               IHostPropertyManagerPage* page) const;

    ReferenceFileList& ReferenceFiles() noexcept { return reference_files_; }
    const ReferenceFileList& ReferenceFiles() const noexcept { return reference_files_; }
    // What this run's boxes show and its attempts send.
    VARIANT_BOOL ControllerFlag() const noexcept { return controller_held_back_ ? VARIANT_FALSE : controller_flag_; }
    VARIANT_BOOL TemplateFlag() const noexcept { return template_held_back_ ? VARIANT_FALSE : template_flag_; }
    const std::wstring& LastBrowsedPath() const noexcept { return last_browsed_path_; }
    ITXApp* CamApplication() const noexcept { return cam_application_.get(); }
    const CamRelease& Release() const noexcept { return cam_release_; }
    int HostBranded() const noexcept { return cam_release_.edition->ProductFlag(); }
    CamYear CamVersion() const noexcept { return cam_release_.year; }

    // From the Publish press to its last box: its boxes run the host's messages, and neither a
    // second press nor a Publish command may reach into the attempt from there. A guard that has
    // not entered means an attempt already runs.
    [[nodiscard]] ReentryGuard EnterAttempt() noexcept { return ReentryGuard(attempt_running_); }
    bool AttemptRunning() const noexcept { return attempt_running_; }

private:
    ComPtr<ITXApp> cam_application_;
    CamRelease cam_release_;
    VARIANT_BOOL controller_flag_ = VARIANT_TRUE;
    VARIANT_BOOL template_flag_ = VARIANT_TRUE;
    bool controller_held_back_ = false;
    bool template_held_back_ = false;
    std::wstring last_browsed_path_;
    ReferenceFileList reference_files_;  // entry i is item i of the reference list box
    bool attempt_running_ = false;
};

}  // namespace vrp
