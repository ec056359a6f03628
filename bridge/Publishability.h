#pragma once
// Whether the active CAM document holds anything that may be posted, and the two names the
// publish page shows of its machine.
#include "CamApi.h"

#include <string>

namespace vrp {

// False after it has shown message 254 (no CAM document), 253 (nothing to post) or, when the
// CAM application died or crashed on the way, 252.
bool CheckDocumentPublishable(ITXApp* application);

// available: the CAM knows IsPostingAllowed and it did not fault; allowed: it answered yes.
// failure, when given, receives the call's failure (left alone when it did not fail).
void QueryPostingAllowed(TXDoc* document, bool& available, bool& allowed, HRESULT* failure = nullptr);

// The walk's calls that fail count as "nothing here"; failure, when given and still S_OK,
// receives the first of them, so a CAM that died on the way can be told from an empty one.
bool DocumentHasPostableItems(TXDoc* document, HRESULT* failure = nullptr);
bool GroupListHasPostableItems(IDispatch* group_list, HRESULT* failure = nullptr);
bool GroupHasPostableItems(ITXGroup* group, HRESULT* failure = nullptr);

// The controller file's name (last path component); empty when none is known.
std::wstring GetControllerName(TXDoc* document);
bool GetMachineName(TXDoc* document, std::wstring& name);

}  // namespace vrp
