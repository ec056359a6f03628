#pragma once
// The add-in's CAM calls on the CAM thread, with the user asked (Wait / Cancel) when a call has
// waited the patience time.
#include "bridge/CamCallScope.h"

namespace vrp {

// The Wait / Cancel box: true when the user chose to wait on.
bool AskUserToKeepWaitingForCam();

class UserCamCallScope : public CamCallScope {
public:
    UserCamCallScope() : CamCallScope(AskUserToKeepWaitingForCam) {}
};

}  // namespace vrp
