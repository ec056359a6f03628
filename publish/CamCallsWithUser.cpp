/*
 * Puts the Wait / Cancel question in a Yes/No box with relabelled buttons, so Wait comes back as
 * IDYES and any other answer counts as cancelling.
 */
#include "publish/CamCallsWithUser.h"

#include "support/NVMessageBox.h"
#include "support/ResourceLibraryScope.h"
#include "ResourceIds.h"

namespace vrp {

bool AskUserToKeepWaitingForCam() {
    NVMessageBox box(MessageBoxKind::WarningYesNo);
    box.SetButtonTexts(LoadResourceString(IDS_BTN_WAIT), LoadResourceString(IDS_BTN_CANCEL_CALL));
    return box.ShowMessageBoxById(IDS_ASK_CAM_NOT_RESPONDING) == IDYES;
}

}  // namespace vrp
