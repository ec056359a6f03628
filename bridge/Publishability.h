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

// Runs under the CAM call filter; ask_to_keep_waiting answers for a call that hangs. The
// session keeps the document it fetched for the rest of its command.
PublishableVerdict CheckCamDocument(CamSession& cam, PatientMessageFilter::KeepWaiting ask_to_keep_waiting);
// The same with a document fetched and let go of inside the check.
PublishableVerdict CheckCamDocument(ITXApp* application, PatientMessageFilter::KeepWaiting ask_to_keep_waiting);

// available: the CAM knows IsPostingAllowed and it did not fault; allowed: it answered yes.
// failure, when given, receives the call's failure (left alone when it did not fail).
void QueryPostingAllowed(TXDoc* document, bool& available, bool& allowed, HRESULT* failure = nullptr);

// The walk's calls that fail count as "nothing here"; failure, when given and still S_OK,
// receives the first of them, so a CAM that died on the way can be told from an empty one.
bool DocumentHasPostableItems(TXDoc* document, HRESULT* failure = nullptr);
bool GroupListHasPostableItems(IDispatch* group_list, HRESULT* failure = nullptr);
bool GroupHasPostableItems(ITXGroup* group, HRESULT* failure = nullptr);

// The controller file's name (last path component); empty when none is known. The walk's
// overloads read the machine through what it kept, and keep what they read.
std::wstring GetControllerName(TXDoc* document);
std::wstring GetControllerName(CamDocumentMachine& walk);
// failure, when given and still S_OK, receives the status of the call that failed.
bool GetMachineName(TXDoc* document, std::wstring& name);
bool GetMachineName(CamDocumentMachine& walk, std::wstring& name, HRESULT* failure = nullptr);

// A value of the CAM document as the page shows it: what the CAM application answered, an empty
// answer meaning none, or that it could not be read, which is not the same as none.
struct CamValueReading {
    bool readable = false;
    std::wstring value;
    std::wstring path;  // when readable: the full path the value is the name of, as the CAM answered it
    // When not readable: the status of the call that failed; S_OK when the failure showed no
    // status (a query refused, a success that handed back nothing, a machine of no known type).
    HRESULT failure = S_OK;
};

// The controller file's name as GetControllerName reads it, or why it could not be read.
CamValueReading ReadControllerName(CamDocumentMachine& walk);

}  // namespace vrp
