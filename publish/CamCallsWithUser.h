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

// Releases a CAM object on the CAM thread: dropping the last reference to a proxy is a call to
// its server too.
template <class T>
void ReleaseCamObject(ComPtr<T>& object) {
    UserCamCallScope scope;
    scope.Release(object);
}

}  // namespace vrp
