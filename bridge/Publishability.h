#pragma once
// Whether the active CAM document holds anything that may be posted, and the two names the
// publish page shows of its machine.
#include "bridge/CamSession.h"
#include "CamApi.h"
#include "com/MessageFilter.h"

#include <string>

namespace vrp {

// What the check of the active CAM document found; the caller tells the user.
struct PublishableVerdict {
    enum class Outcome { Publishable, NoDocument, NothingToPost, CamStoppedResponding };
    Outcome outcome = Outcome::Publishable;
    HRESULT failure = S_OK;  // with CamStoppedResponding: the failed call's status
};

// Runs on the CAM thread; ask_to_keep_waiting answers for a call that hangs. The session keeps
// the document it fetched for the rest of its command.
PublishableVerdict CheckCamDocument(CamSession& cam, PatientMessageFilter::KeepWaiting ask_to_keep_waiting);

// Whether the document's machines hold an item whose posting flag is set. The walk's calls that
// fail count as "nothing here": false comes back as a failure with the first of them, so a CAM
// that died on the way can be told from an empty one.
CamAnswer<bool> DocumentHasPostableItems(TXDoc* document);

// The controller file's name (last path component), an empty one when there is none; read
// through what the walk kept, keeping what it reads. A failure without a status: a query
// refused, a success that handed back nothing, a machine of no known type.
CamAnswer<std::wstring> ReadControllerName(CamDocumentMachine& walk);
// The controller file's full path as the CAM application answered it, empty when there is none.
CamAnswer<std::wstring> ReadControllerPath(CamDocumentMachine& walk);
// The last component of a controller path: what the page shows.
std::wstring ControllerNameOfPath(const std::wstring& path);
// The machine's name as the CAM application gives it; a success without a name is no name.
CamAnswer<std::wstring> GetMachineName(CamDocumentMachine& walk);

}  // namespace vrp
