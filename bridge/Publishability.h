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
void QueryPostingAllowed(TXDoc* document, bool& available, bool& allowed);

bool DocumentHasPostableItems(TXDoc* document);
// A machine (or machine list entry) that cannot hand out its groups does not block publishing.
bool MachineHasPostableItems(ITXMachine* machine);
bool MachineHasPostableItems(ITXMachineListEntryGroups* entry);
bool GroupListHasPostableItems(IDispatch* group_list);
bool GroupHasPostableItems(ITXGroup* group);

// The controller file's name (last path component); empty when none is known.
std::wstring GetControllerName(TXDoc* document);
bool GetMachineName(TXDoc* document, std::wstring& name);

}  // namespace vrp
