#pragma once
// Reaching the CAM application: the editions in their order, asking the caller before one that
// is not the first choice. Each creation is a call on the CAM thread, waited for like any other.
#include "bridge/CamEdition.h"
#include "bridge/CamSession.h"
#include "com/MessageFilter.h"

#include <functional>
#include <memory>
#include <string_view>

namespace vrp {

// The question asked before an edition that is not the first choice is used: its text and the
// editions it names, the first choice that did not answer and the edition offered instead.
struct EditionQuestion {
    UINT text_id;
    std::wstring_view first_choice;
    std::wstring_view offered;
};
// Asked before that edition is used: true uses it.
using UseEditionQuestion = std::function<bool(const EditionQuestion& question)>;

struct CamConnection {
    // CamStoppedResponding: a CAM application was started but never answered its creation
    // (the user gave up waiting, or waited and COM's own time limit ran out): it is there, not
    // missing.
    enum class Outcome { Connected, NoCamApplication, EditionDeclined, CamStoppedResponding };
    Outcome outcome = Outcome::NoCamApplication;
    HRESULT failure = S_OK;  // the status of a CAM application that stopped responding
    // The application and the edition that answered, its year still unknown; only when connected.
    std::shared_ptr<CamSession> session;
};

CamConnection ConnectCamApplication(const UseEditionQuestion& ask_to_use_edition,
                                    PatientMessageFilter::KeepWaiting ask_to_keep_waiting);

// The application behind the edition's ProgID, or else its fallback class; on the CAM thread.
// Without one, the status is the last creation's.
CamAnswer<ComPtr<ITXApp>> CreateCamApplication(const CamEdition& edition);

}  // namespace vrp
