#include "bridge/Publishability.h"

#include "support/ResourceLibraryScope.h"
#include "bridge/CamDocument.h"
#include "bridge/CamServerFailure.h"
#include "bridge/DispatchByName.h"
#include "com/SehTranslator.h"
#include "com/Strings.h"
#include "com/Variant.h"
#include "support/DiagnosticLog.h"
#include "support/NVMessageBox.h"
#include "ResourceIds.h"

namespace vrp {
namespace {

void ShowError(UINT string_id) {
    NVMessageBox(MessageBoxKind::Error).ShowMessageBox(LoadResourceString(string_id));
}

bool IsSet(VARIANT_BOOL flag) { return flag == VARIANT_TRUE; }

// Calls visit(entry) for each entry of a CAM list: 1 ends the walk with true, -1 with false, 0
// goes on. A failure to read the list or to fetch an entry ends the walk with false.
template <class Visit>
bool AnyListEntry(IDispatch* list_dispatch, Visit visit) {
    ComPtr<ITXList> list = TryQuery<ITXList>(list_dispatch);
    if (!list) return false;
    long count = 0;
    if (FAILED(list->CamListGetCount(&count)) || count <= 0) return false;
    for (long i = 0; i < count; ++i) {
        ComPtr<IDispatch> entry;
        if (FAILED(list->CamListGetItem(i, entry.put())) || !entry) return false;
        const int result = visit(entry.get());  // 1 found, 0 go on, -1 stop with false
        if (result != 0) return result > 0;
    }
    return false;
}

// The machine's facet for its type, for the controller path and the machine name.
ComPtr<ITXMachineIdentity> MachineFacet(ITXMachine* machine, long type) {
    ComPtr<ITXMachineIdentity> facet;
    const IID* iid = type == kMillMachine       ? &__uuidof(ITXMillMachine)
                     : type == kTurnMachine     ? &__uuidof(ITXTurnMachine)
                     : type == kMillTurnMachine ? &__uuidof(ITXMillTurnMachine)
                                                : nullptr;
    if (iid) (void)machine->QueryInterface(*iid, facet.put_void());
    return facet;
}

}  // namespace

bool CheckDocumentPublishable(ITXApp* application) {
    HRESULT status = S_OK;
    ComPtr<TXDoc> document = GetCamDocument(application, status);
    if (!document) {
        if (IsCamServerFailure(status))
            ReportCamServerFailure(status);
        else
            ShowError(IDS_ERR_NO_CAM_DOCUMENT);
        return false;
    }
    bool available = false, allowed = false;
    QueryPostingAllowed(document.get(), available, allowed);
    if (!available) allowed = DocumentHasPostableItems(document.get());
    if (!allowed) {
        // The answer and the walk take every failed call for "nothing to post"; one more call
        // tells a CAM that died meanwhile from a document that really has nothing.
        long kind = 0;
        const HRESULT probe = document->CamGetDocumentKind(&kind);
        if (IsCamServerFailure(probe))
            ReportCamServerFailure(probe);
        else
            ShowError(IDS_ERR_NOTHING_TO_POST);
        return false;
    }
    return true;
}

void QueryPostingAllowed(TXDoc* document, bool& available, bool& allowed) {
    available = false;
    try {
        FaultGuardScope guard;
        DISPID id = DISPID_UNKNOWN;
        if (!FindDispatchId(document, L"IsPostingAllowed", id)) {
            LogMessage(L"IsPostingAllowed API NOT available");
            return;
        }
        LogMessage(L"IsPostingAllowed API available");
        allowed = false;
        UniqueVariant answer;
        const HRESULT hr = InvokeMethod(document, id, {}, answer.put());
        if (SUCCEEDED(hr) && answer.type() == VT_BOOL && IsSet(V_BOOL(answer.get()))) {
            LogMessage(L"IsPostingAllowed API SUCCEEDED");
            allowed = true;
        }
        available = true;
    } catch (...) {
        // A hardware fault inside the CAM's code arrives here as SE_Exception: fall back to the walk.
        LogMessage(L"IsPostingAllowed API crashed");
        available = false;
    }
}

bool DocumentHasPostableItems(TXDoc* document) {
    long kind = 0;
    if (!document || FAILED(document->CamGetDocumentKind(&kind))) return false;
    if (kind == kMachineListDocument) {
        ComPtr<ITXDocMachineList> facet = TryQuery<ITXDocMachineList>(document);
        if (!facet) return false;
        ComPtr<IDispatch> machines;
        if (FAILED(facet->CamGetDocumentMachineList(machines.put())) || !machines) return false;
        return AnyListEntry(machines.get(), [](IDispatch* entry) {
            ComPtr<ITXMachineListEntryGroups> groups = TryQuery<ITXMachineListEntryGroups>(entry);
            if (!groups) return -1;
            return MachineHasPostableItems(groups.get()) ? 1 : 0;
        });
    }
    ComPtr<ITXMachine> machine = GetDocumentMachine(document);
    return machine && MachineHasPostableItems(machine.get());
}

bool MachineHasPostableItems(ITXMachine* machine) {
    ComPtr<IDispatch> groups;
    if (FAILED(machine->CamGetMachineGroups(groups.put())) || !groups) return true;
    return GroupListHasPostableItems(groups.get());
}

bool MachineHasPostableItems(ITXMachineListEntryGroups* entry) {
    ComPtr<IDispatch> groups;
    if (FAILED(entry->CamGetMachineGroups(groups.put())) || !groups) return true;
    return GroupListHasPostableItems(groups.get());
}

bool GroupListHasPostableItems(IDispatch* group_list) {
    return AnyListEntry(group_list, [](IDispatch* entry) {
        ComPtr<ITXGroup> group = TryQuery<ITXGroup>(entry);
        if (!group) return -1;
        return GroupHasPostableItems(group.get()) ? 1 : 0;
    });
}

bool GroupHasPostableItems(ITXGroup* group) {
    ComPtr<IDispatch> items;
    if (FAILED(group->CamGetGroupItems(items.put())) || !items) return false;
    return AnyListEntry(items.get(), [](IDispatch* entry) {
        ComPtr<ITXItem> item = TryQuery<ITXItem>(entry);
        VARIANT_BOOL flag = VARIANT_FALSE;
        if (!item || FAILED(item->CamGetItemPostingFlag(&flag))) return -1;
        return IsSet(flag) ? 1 : 0;
    });
}

std::wstring GetControllerName(TXDoc* document) {
    std::wstring name;
    long kind = 0;
    if (!document || FAILED(document->CamGetDocumentKind(&kind))) return name;
    UniqueBstr path;
    if (kind == kMachineListDocument) {
        ComPtr<ITXMachineListEntry> entry = GetFirstListedMachine(document);
        if (!entry || FAILED(entry->CamGetControllerPath(path.put()))) return name;
    } else {
        ComPtr<ITXMachine> machine = GetDocumentMachine(document);
        long type = 0;
        if (!machine || FAILED(machine->CamGetMachineType(&type))) return name;
        ComPtr<ITXMachineIdentity> facet = MachineFacet(machine.get(), type);
        if (facet && FAILED(facet->CamGetControllerPath(path.put()))) return name;
    }
    name = ToWstring(path.get());
    const size_t slash = name.find_last_of(L'\\');
    if (slash != std::wstring::npos) name.erase(0, slash + 1);
    return name;
}

bool GetMachineName(TXDoc* document, std::wstring& name) {
    long kind = 0;
    if (!document || FAILED(document->CamGetDocumentKind(&kind))) return false;
    UniqueBstr text;
    if (kind == kMachineListDocument) {
        ComPtr<ITXMachineListEntry> entry = GetFirstListedMachine(document);
        // Only the plain success code counts for a list entry.
        if (!entry || entry->CamGetMachineName(text.put()) != S_OK) return false;
    } else {
        ComPtr<ITXMachine> machine = GetDocumentMachine(document);
        long type = 0;
        if (!machine || FAILED(machine->CamGetMachineType(&type))) return false;
        ComPtr<ITXMachineIdentity> facet = MachineFacet(machine.get(), type);
        if (!facet || FAILED(facet->CamGetMachineName(text.put()))) return false;
    }
    // A success without a name (null or empty, one value by COM's rule for strings) is no name,
    // so the output file is named without one instead of ending in a bare hyphen.
    if (::SysStringLen(text.get()) == 0) return false;
    name = ToWstring(text.get());
    return true;
}

}  // namespace vrp
