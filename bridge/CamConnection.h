#pragma once
// Reaching the CAM application: the editions in their order, asking the caller before one that
// is not the first choice.
#include "bridge/CamEdition.h"
#include "bridge/CamSession.h"

#include <functional>

namespace vrp {

// Asked with an edition's question (a string id) before that edition is used: true uses it.
using UseEditionQuestion = std::function<bool(UINT question_id)>;

struct CamConnection {
    enum class Outcome { Connected, NoCamApplication, EditionDeclined };
    Outcome outcome = Outcome::NoCamApplication;
    // The application and the edition that answered, its year still unknown; only when connected.
    CamSession session;
};

CamConnection ConnectCamApplication(const UseEditionQuestion& ask_to_use_edition);

// The application behind the edition's ProgID, or else its fallback class.
ComPtr<ITXApp> CreateCamApplication(const CamEdition& edition);

}  // namespace vrp
