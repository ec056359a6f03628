#include "publish/PublishSession.h"

#include "publish/CamCallsWithUser.h"

namespace vrp {

void PublishSession::Reset() noexcept {
    controller_flag_ = VARIANT_TRUE;
    template_flag_ = VARIANT_TRUE;
    controller_held_back_ = false;
    template_held_back_ = false;
    cam_application_.reset();
}

void PublishSession::BeginRun(ITXApp* cam_application, int product_flag, CamYear cam_version) {
    cam_application_ = ComPtr<ITXApp>(cam_application);
    cam_release_ = CamRelease{&CamEditionOfProductFlag(product_flag), cam_version};
    controller_held_back_ = false;
    template_held_back_ = false;
}

void PublishSession::DropCamApplication() { UserCamCallScope().Release(cam_application_); }

void PublishSession::End() {
    DropCamApplication();
    reference_files_.clear();
}

PublishAttempt PublishSession::MakeAttempt(std::wstring output_path, std::wstring document_path,
                                           IHostPropertyManagerPage* page) const {
    PublishAttempt attempt;
    attempt.output_path = std::move(output_path);
    attempt.last_browsed_path = last_browsed_path_;
    attempt.document_path = std::move(document_path);
    attempt.reference_files = reference_files_;
    attempt.controller_flag = ControllerFlag();
    attempt.template_flag = TemplateFlag();
    attempt.cam = cam_application_;
    attempt.cam_version = cam_release_.year;
    attempt.page = ComPtr<IHostPropertyManagerPage>(page);
    return attempt;
}

}  // namespace vrp
