#include "bridge/Publishability.h"

#include "bridge/CamCallScope.h"
#include "bridge/CamDispatchIds.h"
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

// The first failed call of a walk whose failures count as "nothing here".
class FirstFailure {
public:
    // True when hr succeeded; else the first failure is kept.
    bool Succeeded(HRESULT hr) noexcept {
        if (SUCCEEDED(hr)) return true;
        if (status_ == S_OK) status_ = hr;
        return false;
    }
    // found, or that nothing was found with the first failure met.
    CamAnswer<bool> Answer(bool found) const {
        if (found || status_ == S_OK) return found;
        return CamFailed{status_};
    }

private:
    HRESULT status_ = S_OK;
};

bool GroupListHasPostableItems(IDispatch* group_list, FirstFailure& failure);

// Calls visit(entry) for each entry of a CAM list: 1 ends the walk with true, -1 with false, 0
// goes on. A failure to read the list or to fetch an entry ends the walk with false.
template <class Visit>
bool AnyListEntry(IDispatch* list_dispatch, FirstFailure& failure, Visit visit) {
    ComPtr<ITXList> list = TryQuery<ITXList>(list_dispatch);
    if (!list) return false;
    long count = 0;
    if (!failure.Succeeded(list->CamListGetCount(&count)) || count <= 0) return false;
    for (long i = 0; i < count; ++i) {
        ComPtr<IDispatch> entry;
        if (!failure.Succeeded(list->CamListGetItem(i, entry.put())) || !entry) return false;
        const int result = visit(entry.get());  // 1 found, 0 go on, -1 stop with false
        if (result != 0) return result > 0;
    }
    return false;
}

// A machine, or a machine list entry, hands out its groups the same way; one that cannot does
// not block publishing.
template <class Machine>
bool MachineHasPostableItems(Machine* machine, FirstFailure& failure) {
    ComPtr<IDispatch> groups;
    if (!failure.Succeeded(machine->CamGetMachineGroups(groups.put())) || !groups) return true;
    return GroupListHasPostableItems(groups.get(), failure);
}

bool GroupHasPostableItems(ITXGroup* group, FirstFailure& failure) {
    ComPtr<IDispatch> items;
    if (!failure.Succeeded(group->CamGetGroupItems(items.put())) || !items) return false;
    return AnyListEntry(items.get(), failure, [&failure](IDispatch* entry) {
        ComPtr<ITXItem> item = TryQuery<ITXItem>(entry);
        VARIANT_BOOL flag = VARIANT_FALSE;
        if (!item || !failure.Succeeded(item->CamGetItemPostingFlag(&flag))) return -1;
        return IsSet(flag) ? 1 : 0;
    });
}

bool GroupListHasPostableItems(IDispatch* group_list, FirstFailure& failure) {
    return AnyListEntry(group_list, failure, [&failure](IDispatch* entry) {
        ComPtr<ITXGroup> group = TryQuery<ITXGroup>(entry);
        if (!group) return -1;
        return GroupHasPostableItems(group.get(), failure) ? 1 : 0;
    });
}

// What IsPostingAllowed answered, or the status of the call that failed (then nothing may be
// posted); nothing when the CAM application lacks the method or faulted in it: the walk decides.
std::optional<CamAnswer<bool>> AskPostingAllowed(TXDoc* document) {
    try {
        return FaultGuarded([&]() -> std::optional<CamAnswer<bool>> {
            UniqueVariant answer;
            const HRESULT hr = InvokeMethod(document, cam_dispid::kIsPostingAllowed, {}, answer.put());
            if (IsMissingMember(hr)) {
                LogMessage(L"IsPostingAllowed API NOT available");
                return std::nullopt;
            }
            LogMessage(L"IsPostingAllowed API available");
            if (FAILED(hr)) {
                LogCallResult(L"IsPostingAllowed", hr);
                return CamAnswer<bool>(CamFailed{hr});
            }
            const bool allowed = answer.type() == VT_BOOL && IsSet(V_BOOL(answer.get()));
            if (allowed) LogMessage(L"IsPostingAllowed API SUCCEEDED");
            return CamAnswer<bool>(allowed);
        });
    } catch (...) {
        // A hardware fault inside the CAM's code arrives here as SE_Exception: fall back to the walk.
        // The method was there: the fault came from inside it.
        LogMessage(L"IsPostingAllowed API available");
        LogMessage(L"IsPostingAllowed API crashed");
        LogDetail(L"IsPostingAllowed: " + CurrentExceptionText());
        return std::nullopt;
    }
}

// On the CAM thread.
PublishableVerdict CheckSessionDocument(CamSession& cam) {
    using Outcome = PublishableVerdict::Outcome;
    const CamAnswer<TXDoc*> document = cam.Document();
    if (!document.has_value()) {
        if (IsCamServerFailure(document.failure())) return {Outcome::CamStoppedResponding, document.failure()};
        return {Outcome::NoDocument};
    }
    const std::optional<CamAnswer<bool>> asked = AskPostingAllowed(*document);
    const CamAnswer<bool> allowed = asked ? *asked : DocumentHasPostableItems(*document);
    if (allowed.value_or(false)) return {};
    if (IsCamServerFailure(allowed.failure())) return {Outcome::CamStoppedResponding, allowed.failure()};
    // A call whose status the walk cannot see (an interface query) may have met a CAM that
    // died meanwhile: one more call tells it from a document that really has nothing.
    long kind = 0;
    const HRESULT probe = (*document)->CamGetDocumentKind(&kind);
    if (IsCamServerFailure(probe)) return {Outcome::CamStoppedResponding, probe};
    return {Outcome::NothingToPost};
}

// A check the user gave up on: the CAM application stopped responding.
PublishableVerdict VerdictOf(const std::optional<PublishableVerdict>& verdict) {
    return verdict ? *verdict : PublishableVerdict{PublishableVerdict::Outcome::CamStoppedResponding, RPC_E_CALL_CANCELED};
}

}  // namespace

PublishableVerdict CheckCamDocument(CamSession& cam, PatientMessageFilter::KeepWaiting ask_to_keep_waiting) {
    CamCallScope calls(std::move(ask_to_keep_waiting));
    return VerdictOf(calls.Get([cam = cam.shared_from_this()] { return CheckSessionDocument(*cam); }));
}

CamAnswer<bool> DocumentHasPostableItems(TXDoc* document) {
    FirstFailure failure;
    long kind = 0;
    if (!document || !failure.Succeeded(document->CamGetDocumentKind(&kind))) return failure.Answer(false);
    if (kind == kMachineListDocument) {
        ComPtr<ITXDocMachineList> facet = TryQuery<ITXDocMachineList>(document);
        if (!facet) return false;
        ComPtr<IDispatch> machines;
        if (!failure.Succeeded(facet->CamGetDocumentMachineList(machines.put())) || !machines)
            return failure.Answer(false);
        return failure.Answer(AnyListEntry(machines.get(), failure, [&failure](IDispatch* entry) {
            ComPtr<ITXMachineListEntryGroups> groups = TryQuery<ITXMachineListEntryGroups>(entry);
            if (!groups) return -1;
            return MachineHasPostableItems(groups.get(), failure) ? 1 : 0;
        }));
    }
    const CamAnswer<ComPtr<ITXMachine>> machine = GetDocumentMachine(document);
    if (!machine.has_value()) return false;
    return failure.Answer(MachineHasPostableItems(machine->get(), failure));
}

CamAnswer<std::wstring> ReadControllerPath(CamDocumentMachine& walk) {
    const CamAnswer<long> kind = walk.Kind();
    if (!kind.has_value()) return CamFailed{};
    ITXMachineIdentity* facet = nullptr;
    ITXMachineListEntry* entry = nullptr;
    if (*kind == kMachineListDocument) {
        entry = walk.FirstListed();
    } else {
        // A machine of a type without a known facet, or one that refuses its facet, has a
        // controller all the same: it is the add-in that cannot read it.
        facet = walk.Identity();
    }
    if (!entry && !facet) return CamFailed{};
    UniqueBstr path;
    const HRESULT hr = entry ? entry->CamGetControllerPath(path.put()) : facet->CamGetControllerPath(path.put());
    if (FAILED(hr)) {
        LogCallResult(L"CamGetControllerPath", hr, L"controller not known");
        return CamFailed{hr};
    }
    // A success that hands back no string at all is no answer; an empty string is the answer
    // that there is no controller.
    if (!path.get()) {
        LogCallResult(L"CamGetControllerPath", hr, L"no path handed back, controller not known");
        return CamFailed{};
    }
    return ToWstring(path.get());
}

std::wstring ControllerNameOfPath(const std::wstring& path) {
    const size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

CamAnswer<std::wstring> ReadControllerName(CamDocumentMachine& walk) {
    CamAnswer<std::wstring> path = ReadControllerPath(walk);
    if (!path.has_value()) return path;
    return ControllerNameOfPath(*path);
}

CamAnswer<std::wstring> GetMachineName(CamDocumentMachine& walk) {
    const CamAnswer<long> kind = walk.Kind();
    if (!kind.has_value()) return CamFailed{};
    UniqueBstr text;
    if (*kind == kMachineListDocument) {
        ITXMachineListEntry* entry = walk.FirstListed();
        if (!entry) return CamFailed{};
        // Only the plain success code counts for a list entry.
        const HRESULT hr = entry->CamGetMachineName(text.put());
        if (FAILED(hr)) return CamFailed{hr};
        if (hr != S_OK) return CamFailed{};
    } else {
        ITXMachineIdentity* facet = walk.Identity();
        if (!facet) return CamFailed{};
        if (const HRESULT hr = facet->CamGetMachineName(text.put()); FAILED(hr)) return CamFailed{hr};
    }
    // A success without a name (null or empty, one value by COM's rule for strings) is no name,
    // so the output file is named without one instead of ending in a bare hyphen.
    if (::SysStringLen(text.get()) == 0) return CamFailed{};
    return ToWstring(text.get());
}

}  // namespace vrp
