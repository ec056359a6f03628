#include "publish/CamOutcomeBoxes.h"

#include "bridge/CamConnection.h"
#include "bridge/CamServerFailure.h"
#include "bridge/Publishability.h"
#include "publish/CamCallsWithUser.h"
#include "support/ErrorBox.h"
#include "support/NVMessageBox.h"
#include "ResourceIds.h"

#include <utility>

namespace vrp {
namespace {

bool AskUserToUseEdition(const EditionQuestion& question) {
    return NVMessageBox(MessageBoxKind::InformationYesNo)
               .ShowMessageBoxById(question.text_id, {question.first_choice, question.offered, question.offered}) ==
           IDYES;
}

// A false answer has already been explained to the user, so callers just stop.
bool ShowVerdict(const PublishableVerdict& verdict) {
    using Outcome = PublishableVerdict::Outcome;
    switch (verdict.outcome) {
    case Outcome::Publishable: return true;
    case Outcome::NoDocument: ShowError(IDS_ERR_NO_CAM_DOCUMENT); break;
    case Outcome::NothingToPost: ShowError(IDS_ERR_NOTHING_TO_POST); break;
    case Outcome::CamStoppedResponding: ReportCamServerFailure(verdict.failure); break;
    }
    return false;
}

}  // namespace

std::shared_ptr<CamSession> ConnectToCamApplication() {
    CamConnection connection = ConnectCamApplication(AskUserToUseEdition, AskUserToKeepWaitingForCam);
    if (connection.outcome == CamConnection::Outcome::NoCamApplication)
        ShowError(IDS_ERR_NO_CAM, {CamEditionNameList()});
    else if (connection.outcome == CamConnection::Outcome::CamStoppedResponding)
        ReportCamServerFailure(connection.failure);
    if (!connection.session) connection.session = std::make_shared<CamSession>();
    return std::move(connection.session);
}

bool CheckDocumentPublishable(CamSession& cam) {
    return ShowVerdict(CheckCamDocument(cam, AskUserToKeepWaitingForCam));
}

void ReportCamServerFailure(HRESULT hr) {
    // Logged first, because the box holds this thread until the user closes it.
    LogCamServerFailure(hr);
    ShowError(IDS_ERR_CAM_NOT_RESPONDING);
}

}  // namespace vrp
