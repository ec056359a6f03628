#include "bridge/Publishability.h"

#include "bridge/CamCallScope.h"
#include "bridge/CamDocument.h"
#include "bridge/CamServerFailure.h"
#include "bridge/CamSession.h"
#include "bridge/DispatchByName.h"
#include "com/ResultPolicy.h"
#include "com/SehTranslator.h"
#include "com/Strings.h"
#include "com/Variant.h"
#include "support/DiagnosticLog.h"
#include "support/DiagnosticLogDetails.h"

#include <memory>
#include <optional>
#include <utility>

namespace vrp {
namespace {

bool IsSet(VARIANT_BOOL flag) { return flag == VARIANT_TRUE; }

// True when hr succeeded; else the first failure is kept in failure (when given).
bool Succeeded(HRESULT hr, HRESULT* failure) {
    if (SUCCEEDED(hr)) return true;
    if (failure && *failure == S_OK) *failure = hr;
    return false;
}

// Calls visit(entry) for each entry of a CAM list: 1 ends the walk with true, -1 with false, 0
// goes on. A failure to read the list or to fetch an entry ends the walk with false.
template <class Visit>
bool AnyListEntry(IDispatch* list_dispatch, HRESULT* failure, Visit visit) {
    ComPtr<ITXList> list = TryQuery<ITXList>(list_dispatch);
    if (!list) return false;
    long count = 0;
    if (!Succeeded(list->CamListGetCount(&count), failure) || count <= 0) return false;
    for (long i = 0; i < count; ++i) {
        ComPtr<IDispatch> entry;
        if (!Succeeded(list->CamListGetItem(i, entry.put()), failure) || !entry) return false;
        const int result = visit(entry.get());  // 1 found, 0 go on, -1 stop with false
        if (result != 0) return result > 0;
    }
    return false;
}

// A machine, or a machine list entry, hands out its groups the same way; one that cannot does
// not block publishing.
template <class Machine>
bool MachineHasPostableItems(Machine* machine, HRESULT* failure) {
    ComPtr<IDispatch> groups;
    if (!Succeeded(machine->CamGetMachineGroups(groups.put()), failure) || !groups) return true;
    return GroupListHasPostableItems(groups.get(), failure);
}

// Under the caller's call filter.
PublishableVerdict CheckSessionDocument(CamSession& cam) {
    using Outcome = PublishableVerdict::Outcome;
    HRESULT status = S_OK;
    TXDoc* const document = cam.Document(status);
    if (!document) {
        if (IsCamServerFailure(status)) return {Outcome::CamStoppedResponding, status};
        return {Outcome::NoDocument};
    }
    bool available = false, allowed = false;
    HRESULT failure = S_OK;
    QueryPostingAllowed(document, available, allowed, &failure);
    if (!available) allowed = DocumentHasPostableItems(document, &failure);
    if (allowed) return {};
    if (IsCamServerFailure(failure)) return {Outcome::CamStoppedResponding, failure};
    // A call whose status the walk cannot see (an interface query) may have met a CAM that
    // died meanwhile: one more call tells it from a document that really has nothing.
    long kind = 0;
    const HRESULT probe = document->CamGetDocumentKind(&kind);
    if (IsCamServerFailure(probe)) return {Outcome::CamStoppedResponding, probe};
    return {Outcome::NothingToPost};
}

}  // namespace

namespace {

// A check the user gave up on: the CAM application stopped responding.
PublishableVerdict VerdictOf(const std::optional<PublishableVerdict>& verdict) {
    return verdict ? *verdict : PublishableVerdict{PublishableVerdict::Outcome::CamStoppedResponding, RPC_E_CALL_CANCELED};
}

}  // namespace

PublishableVerdict CheckCamDocument(ITXApp* application, PatientMessageFilter::KeepWaiting ask_to_keep_waiting) {
    CamCallScope calls(std::move(ask_to_keep_waiting));
    auto cam = std::make_shared<CamSession>(ComPtr<ITXApp>(application), CamRelease{});
    const PublishableVerdict verdict = VerdictOf(calls.Get([cam] { return CheckSessionDocument(*cam); }));
    calls.Release(cam, LetGoOfCamObjects);
    return verdict;
}

PublishableVerdict CheckCamDocument(CamSession& cam, PatientMessageFilter::KeepWaiting ask_to_keep_waiting) {
    CamCallScope calls(std::move(ask_to_keep_waiting));
    return VerdictOf(calls.Get([cam = cam.shared_from_this()] { return CheckSessionDocument(*cam); }));
}

void QueryPostingAllowed(TXDoc* document, bool& available, bool& allowed, HRESULT* failure) {
    available = false;
    try {
        FaultGuarded([&] {
            DISPID id = DISPID_UNKNOWN;
            if (!FindDispatchId(document, L"IsPostingAllowed", id)) {
                LogMessage(L"IsPostingAllowed API NOT available");
                return;
            }
            LogMessage(L"IsPostingAllowed API available");
            allowed = false;
            UniqueVariant answer;
            const HRESULT hr = InvokeMethod(document, id, {}, answer.put());
            if (Succeeded(hr, failure) && answer.type() == VT_BOOL && IsSet(V_BOOL(answer.get()))) {
                LogMessage(L"IsPostingAllowed API SUCCEEDED");
                allowed = true;
            } else if (FAILED(hr)) {
                LogCallResult(L"IsPostingAllowed", hr);
            }
            available = true;
        });
    } catch (...) {
        // A hardware fault inside the CAM's code arrives here as SE_Exception: fall back to the walk.
        LogMessage(L"IsPostingAllowed API crashed");
        LogDetail(L"IsPostingAllowed: " + CurrentExceptionText());
        available = false;
    }
}

bool DocumentHasPostableItems(TXDoc* document, HRESULT* failure) {
    long kind = 0;
    if (!document || !Succeeded(document->CamGetDocumentKind(&kind), failure)) return false;
    if (kind == kMachineListDocument) {
        ComPtr<ITXDocMachineList> facet = TryQuery<ITXDocMachineList>(document);
        if (!facet) return false;
        ComPtr<IDispatch> machines;
        if (!Succeeded(facet->CamGetDocumentMachineList(machines.put()), failure) || !machines) return false;
        return AnyListEntry(machines.get(), failure, [failure](IDispatch* entry) {
            ComPtr<ITXMachineListEntryGroups> groups = TryQuery<ITXMachineListEntryGroups>(entry);
            if (!groups) return -1;
            return MachineHasPostableItems(groups.get(), failure) ? 1 : 0;
        });
    }
    ComPtr<ITXMachine> machine = GetDocumentMachine(document);
    return machine && MachineHasPostableItems(machine.get(), failure);
}

bool GroupListHasPostableItems(IDispatch* group_list, HRESULT* failure) {
    return AnyListEntry(group_list, failure, [failure](IDispatch* entry) {
        ComPtr<ITXGroup> group = TryQuery<ITXGroup>(entry);
        if (!group) return -1;
        return GroupHasPostableItems(group.get(), failure) ? 1 : 0;
    });
}

bool GroupHasPostableItems(ITXGroup* group, HRESULT* failure) {
    ComPtr<IDispatch> items;
    if (!Succeeded(group->CamGetGroupItems(items.put()), failure) || !items) return false;
    return AnyListEntry(items.get(), failure, [failure](IDispatch* entry) {
        ComPtr<ITXItem> item = TryQuery<ITXItem>(entry);
        VARIANT_BOOL flag = VARIANT_FALSE;
        if (!item || !Succeeded(item->CamGetItemPostingFlag(&flag), failure)) return -1;
        return IsSet(flag) ? 1 : 0;
    });
}

std::wstring GetControllerName(TXDoc* document) {
    CamDocumentMachine walk{ComPtr<TXDoc>(document)};
    return GetControllerName(walk);
}

std::wstring GetControllerName(CamDocumentMachine& walk) {
    CamValueReading reading = ReadControllerName(walk);
    return reading.readable ? std::move(reading.value) : std::wstring();
}

CamValueReading ReadControllerName(CamDocumentMachine& walk) {
    CamValueReading reading;
    long kind = 0;
    if (!walk.Document() || !walk.Kind(kind)) return reading;
    ITXMachineIdentity* facet = nullptr;
    ITXMachineListEntry* entry = nullptr;
    if (kind == kMachineListDocument) {
        entry = walk.FirstListed();
    } else {
        long type = 0;
        ITXMachine* machine = nullptr;
        // A machine of a type without a known facet, or one that refuses its facet, has a
        // controller all the same: it is the add-in that cannot read it.
        if (walk.MachineType(type, machine) && machine) facet = walk.Identity();
    }
    if (!entry && !facet) return reading;
    UniqueBstr path;
    const HRESULT hr = entry ? entry->CamGetControllerPath(path.put()) : facet->CamGetControllerPath(path.put());
    if (FAILED(hr)) {
        LogCallResult(L"CamGetControllerPath", hr, L"controller not known");
        reading.failure = hr;
        return reading;
    }
    // A success that hands back no string at all is no answer; an empty string is the answer
    // that there is no controller.
    if (!path.get()) {
        LogCallResult(L"CamGetControllerPath", hr, L"no path handed back, controller not known");
        return reading;
    }
    reading.readable = true;
    reading.value = ToWstring(path.get());
    const size_t slash = reading.value.find_last_of(L'\\');
    if (slash != std::wstring::npos) reading.value.erase(0, slash + 1);
    return reading;
}

bool GetMachineName(TXDoc* document, std::wstring& name) {
    CamDocumentMachine walk{ComPtr<TXDoc>(document)};
    return GetMachineName(walk, name);
}

bool GetMachineName(CamDocumentMachine& walk, std::wstring& name, HRESULT* failure) {
    long kind = 0;
    if (!walk.Document() || !walk.Kind(kind)) return false;
    UniqueBstr text;
    if (kind == kMachineListDocument) {
        ITXMachineListEntry* entry = walk.FirstListed();
        if (!entry) return false;
        // Only the plain success code counts for a list entry.
        const HRESULT hr = entry->CamGetMachineName(text.put());
        if (!Succeeded(hr, failure) || hr != S_OK) return false;
    } else {
        long type = 0;
        ITXMachine* machine = nullptr;
        if (!walk.MachineType(type, machine) || !machine) return false;
        ITXMachineIdentity* facet = walk.Identity();
        if (!facet || !Succeeded(facet->CamGetMachineName(text.put()), failure)) return false;
    }
    // A success without a name (null or empty, one value by COM's rule for strings) is no name,
    // so the output file is named without one instead of ending in a bare hyphen.
    if (::SysStringLen(text.get()) == 0) return false;
    name = ToWstring(text.get());
    return true;
}

}  // namespace vrp
