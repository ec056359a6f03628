#pragma once
// Reaching the CAM application: the editions in their order, asking the user before one that is
// not the first choice.
#include "bridge/CamEdition.h"

namespace vrp {

// The application and the edition that answered, its year still unknown; no application when
// none could be created (message 250 shown) or the user declined the edition asked about.
CamSession ConnectToCamApplication();

// The application behind the edition's ProgID, or else its fallback class.
ComPtr<ITXApp> CreateCamApplication(const CamEdition& edition);

}  // namespace vrp
