#pragma once
// What the user is shown of the bridge's CAM outcomes: the connection, the document check and a
// CAM application that stopped responding.
#include "CamApi.h"
#include "bridge/CamSession.h"

namespace vrp {

// The application and the edition that answered, its year still unknown; never null, but with
// no application when none could be created (message 250 shown), the one started never
// answered (252 shown), or the user declined the edition asked about.
std::shared_ptr<CamSession> ConnectToCamApplication();

// False after it has shown message 254 (no CAM document), 253 (nothing to post) or, when the
// CAM application died or crashed on the way, 252. The session keeps the document it fetched.
bool CheckDocumentPublishable(CamSession& cam);

// Logs the status and shows the error that the CAM application stopped responding.
void ReportCamServerFailure(HRESULT hr);

}  // namespace vrp
