#pragma once
// Reaching the CAM application: the edition branded for the host first, then, after asking the
// user, the standalone product.
#include "com/ComPtr.h"
#include "CamApi.h"

namespace vrp {

// host_branded becomes 1 when QUARROW CAM answered and 0 when Tornix did. Shows message 250
// when neither can be created and asks question 249 before using Tornix.
ComPtr<ITXApp> ConnectToCamApplication(int& host_branded);

// The CAM edition behind one ProgID, with the class id used when the ProgID does not resolve or
// its class cannot be created.
struct CamEdition;
extern const CamEdition kQuarrowCam;
extern const CamEdition kTornix;
ComPtr<ITXApp> CreateCamApplication(const CamEdition& edition);

}  // namespace vrp
