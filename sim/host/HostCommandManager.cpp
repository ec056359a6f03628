#include "sim/host/HostCommandManager.h"

#include "com/Strings.h"
#include "sim/host/ArgText.h"
#include "sim/host/HostCommandGroup.h"
#include "sim/host/HostCommandTab.h"
#include "sim/host/HostModel.h"

#include <algorithm>

namespace vrp::sim {

HostCommandManager::HostCommandManager(HostModel* model) : SimObject(model, L"cmdmgr") {}

// Defined here, where the group and tab types are complete; the header only declares them.
HostCommandManager::~HostCommandManager() = default;

STDMETHODIMP HostCommandManager::HostGetStoredCommandGroupIds(long group_user_id, long* count, VARIANT* ids,
                                                              VARIANT_BOOL* found) noexcept try {
    const HostCall call = Enter(L"HostGetStoredCommandGroupIds", {NumberText(group_user_id)});
    if (!count || !ids || !found) return E_POINTER;
    *count = 0;
    ::VariantInit(ids);
    *found = VARIANT_FALSE;
    if (!call.proceed()) return call.hr();
    const StoredCommandGroupIds* stored = Model()->StoredIds(group_user_id);
    // An id without a stored entry is a normal answer: S_OK, a count of 0 and found false.
    if (!stored) return S_OK;
    // With an empty list the variant stays VT_EMPTY and no zero-length array is made. The found
    // flag is stored apart from the ids, so two ids with a false flag give a count of 2 and
    // VARIANT_FALSE.
    if (!stored->ids.empty()) {
        // The array stays in its owner until every element is in, so an early return does not hand
        // out a half-filled one.
        UniqueSafeArray array(::SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(stored->ids.size())));
        if (!array) return E_OUTOFMEMORY;
        for (LONG i = 0; i < static_cast<LONG>(stored->ids.size()); ++i) {
            LONG id = stored->ids[static_cast<size_t>(i)];
            if (FAILED(::SafeArrayPutElement(array.get(), &i, &id))) return E_OUTOFMEMORY;
        }
        V_VT(ids) = VT_ARRAY | VT_I4;
        // From here the caller's variant owns the array, and the caller frees it by clearing the
        // variant.
        V_ARRAY(ids) = array.release();
    }
    *count = static_cast<long>(stored->ids.size());
    *found = stored->found ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostCommandManager::HostCreateCommandGroup(long group_user_id, BSTR group_title, BSTR tooltip, BSTR hint,
                                                        long position, VARIANT_BOOL ignore_previous, long* error_code,
                                                        IHostCommandGroup** group) noexcept try {
    const HostCall call = Enter(L"HostCreateCommandGroup",
                                {NumberText(group_user_id), BstrText(group_title), BstrText(tooltip), BstrText(hint),
                                 NumberText(position), FlagText(ignore_previous)});
    if (!group || !error_code) return E_POINTER;
    *group = nullptr;
    *error_code = 0;
    if (!call.proceed()) {
        // An injected empty answer returns S_OK with a null group, so error code 1 is what marks
        // it. An injected failure leaves the code at 0 and speaks through its HRESULT.
        if (SUCCEEDED(call.hr())) *error_code = 1;
        return call.hr();
    }
    // A group of that id that was never removed stays; the host makes no second one.
    if (Group(group_user_id)) {
        *error_code = 2;
        // Still S_OK: the caller has to look at the null group or at error code 2 to notice the
        // refusal.
        return S_OK;
    }
    // Done only after the duplicate check, so a refused call leaves the stored ids alone.
    if (ignore_previous != VARIANT_FALSE) Model()->ForgetStoredIds(group_user_id);
    // The manager's entry is added while made still holds a reference; detach then passes that
    // reference to the caller.
    ComPtr<HostCommandGroup> made = Make<HostCommandGroup>(
        Model(), CommandGroupSetup{group_user_id, ToWstring(group_title), ToWstring(tooltip), ToWstring(hint), position,
                                  ignore_previous != VARIANT_FALSE});
    groups_.emplace_back(made.get());
    *group = made.detach();
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostCommandManager::HostRemoveCommandGroup(long group_user_id, VARIANT_BOOL* removed) noexcept try {
    const HostCall call = Enter(L"HostRemoveCommandGroup", {NumberText(group_user_id)});
    if (!removed) return E_POINTER;
    *removed = VARIANT_FALSE;
    if (!call.proceed()) return call.hr();
    // HostCreateCommandGroup refuses a second group with the same id, so the first match is the
    // only one.
    const auto found = std::find_if(groups_.begin(), groups_.end(),
                                    [group_user_id](const auto& g) { return g->Setup().user_id == group_user_id; });
    if (found == groups_.end()) return S_OK;
    // Taken out of the list before the entry is erased, so the manager's reference goes at the end
    // of the method, when groups_ no longer contains the group. A client that still holds the
    // group keeps it alive.
    HostRef<HostCommandGroup> dropped = std::move(*found);
    groups_.erase(found);
    *removed = VARIANT_TRUE;
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostCommandManager::HostGetCommandTab(long document_type, BSTR tab_title,
                                                   IHostCommandTab** tab) noexcept try {
    const HostCall call = Enter(L"HostGetCommandTab", {NumberText(document_type), BstrText(tab_title)});
    if (!tab) return E_POINTER;
    *tab = nullptr;
    if (!call.proceed()) return call.hr();
    if (HostCommandTab* found = Tab(document_type, ToWstring(tab_title))) {
        // Tab returns a borrowed pointer, so the caller's reference is added here.
        found->AddRef();
        *tab = found;
    }
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostCommandManager::HostAddCommandTab(long document_type, BSTR tab_title,
                                                   IHostCommandTab** tab) noexcept try {
    const HostCall call = Enter(L"HostAddCommandTab", {NumberText(document_type), BstrText(tab_title)});
    if (!tab) return E_POINTER;
    *tab = nullptr;
    if (!call.proceed()) return call.hr();
    // A second tab of the same title is made (and named "...#2"): a client that forgot to remove
    // the old one then shows two.
    HostCommandTab* made = AddTab(document_type, ToWstring(tab_title));
    // One reference belongs to tabs_, this one to the caller.
    made->AddRef();
    *tab = made;
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostCommandManager::HostRemoveCommandTab(IHostCommandTab* tab_to_remove,
                                                      VARIANT_BOOL* removed) noexcept try {
    const HostCall call = Enter(L"HostRemoveCommandTab", {ObjectArg(tab_to_remove)});
    if (!removed) return E_POINTER;
    *removed = VARIANT_FALSE;
    if (!call.proceed()) return call.hr();
    // COM promises the same pointer for IUnknown each time an object is asked, so this compares
    // objects, not whichever interface pointer the client passed. A null argument or a failed
    // query leaves identity null, which matches no tab.
    ComPtr<IUnknown> identity;
    if (tab_to_remove) tab_to_remove->QueryInterface(IID_IUnknown, identity.put_void());
    const auto found = std::find_if(tabs_.begin(), tabs_.end(),
                                    [&identity](const auto& t) { return identity && t->Identity() == identity.get(); });
    if (found == tabs_.end()) return S_OK;
    // Same order as for groups: the list is settled before the manager's reference is let go.
    HostRef<HostCommandTab> dropped = std::move(*found);
    tabs_.erase(found);
    *removed = VARIANT_TRUE;
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

// A copy of the list with borrowed pointers, in order of creation; a later removal does not change
// the vector already returned but may end the life of a group in it.
std::vector<HostCommandGroup*> HostCommandManager::Groups() const {
    std::vector<HostCommandGroup*> groups;
    for (const auto& group : groups_) groups.push_back(group.get());
    return groups;
}

HostCommandGroup* HostCommandManager::Group(long group_user_id) const noexcept {
    for (const auto& group : groups_)
        if (group->Setup().user_id == group_user_id) return group.get();
    return nullptr;
}

std::vector<HostCommandTab*> HostCommandManager::Tabs() const {
    std::vector<HostCommandTab*> tabs;
    for (const auto& tab : tabs_) tabs.push_back(tab.get());
    return tabs;
}

// Both document type and title must match exactly. Of two tabs with the same title the older is
// returned; once that one is removed, the same call finds the second.
HostCommandTab* HostCommandManager::Tab(long document_type, const std::wstring& title) const noexcept {
    for (const auto& tab : tabs_)
        if (tab->DocumentType() == document_type && tab->Title() == title) return tab.get();
    return nullptr;
}

// The returned pointer is borrowed: made drops its reference on return, and the entry in tabs_
// keeps the tab alive. No check for an existing title is made here.
HostCommandTab* HostCommandManager::AddTab(long document_type, const std::wstring& title) {
    ComPtr<HostCommandTab> made = Make<HostCommandTab>(Model(), document_type, title);
    tabs_.emplace_back(made.get());
    return made.get();
}

}  // namespace vrp::sim
