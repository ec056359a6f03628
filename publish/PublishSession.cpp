/*
 * Keeps the user's lasting option choices apart from one run's hold-backs and file names, merging
 * them only when options are read or a request is built. BeginRun clears the per-run state, so
 * hold-backs and named files must be set after it. Reset leaves the reference list alone; End
 * empties it.
 */
#include "publish/PublishSession.h"

#include "publish/CamCallsWithUser.h"

#include <algorithm>

namespace vrp {

void PublishSession::Reset() noexcept {
    chosen_ = PublishOptions{};
    held_back_.clear();
    cam_application_.reset();
}

void PublishSession::BeginRun(ITXApp* cam_application, const CamRelease& cam_release) {
    // Assigning here would release an older reference outside the CAM call filter, so
    // DropCamApplication has to come first.
    cam_application_ = ComPtr<ITXApp>(cam_application);
    cam_release_ = cam_release;
    held_back_.clear();
    named_files_ = NamedPackageFiles{};
}

void PublishSession::DropCamApplication() { UserCamCallScope().Release(cam_application_); }

void PublishSession::End() {
    DropCamApplication();
    reference_files_.clear();
}

void PublishSession::SetOption(PublishOption option, bool chosen) {
    chosen_.*option = chosen;
    // Unticking ends the hold-back too; Options then gives false from chosen_ itself.
    std::erase(held_back_, option);
}

void PublishSession::HoldBack(PublishOption option) {
    if (std::find(held_back_.begin(), held_back_.end(), option) == held_back_.end()) held_back_.push_back(option);
}

PublishOptions PublishSession::Options() const {
    PublishOptions options = chosen_;
    // Works on the copy: a held option that is true in chosen_ is sent as false, yet is true again
    // next run.
    for (const PublishOption held : held_back_) options.*held = false;
    return options;
}

PublishRequest PublishSession::MakeRequest(std::wstring output_path, std::wstring document_path,
                                           IHostPropertyManagerPage* page) const {
    PublishRequest request;
    request.output_path = std::move(output_path);
    request.last_browsed_path = last_browsed_path_;
    request.document_path = std::move(document_path);
    request.reference_files = reference_files_;
    request.options = Options();
    request.named_files = named_files_;
    request.cam = cam_application_;
    request.cam_release = cam_release_;
    request.page = ComPtr<IHostPropertyManagerPage>(page);
    return request;
}

}  // namespace vrp
