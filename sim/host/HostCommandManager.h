#pragma once
// The host's command manager: the command groups and the command tabs it keeps.
#include "com/TypeLibDispatch.h"
#include "sim/host/HostRef.h"
#include "sim/host/HostTypeLibrary.h"
#include "sim/host/SimObject.h"

#include "HostApi.h"

namespace vrp::sim {

class HostCommandGroup;
class HostCommandTab;

class HostCommandManager final
    : public SimObject<HostCommandManager, TypeLibDispatch<IHostCommandManager, LoadHostApiTypeLib>> {
public:
    explicit HostCommandManager(HostModel* model);
    ~HostCommandManager() override;

    STDMETHODIMP HostGetStoredCommandGroupIds(long group_user_id, long* count, VARIANT* ids,
                                              VARIANT_BOOL* found) noexcept override;
    STDMETHODIMP HostCreateCommandGroup(long group_user_id, BSTR group_title, BSTR tooltip, BSTR hint, long position,
                                        VARIANT_BOOL ignore_previous, long* error_code,
                                        IHostCommandGroup** group) noexcept override;
    STDMETHODIMP HostRemoveCommandGroup(long group_user_id, VARIANT_BOOL* removed) noexcept override;
    STDMETHODIMP HostGetCommandTab(long document_type, BSTR tab_title, IHostCommandTab** tab) noexcept override;
    STDMETHODIMP HostAddCommandTab(long document_type, BSTR tab_title, IHostCommandTab** tab) noexcept override;
    STDMETHODIMP HostRemoveCommandTab(IHostCommandTab* tab_to_remove, VARIANT_BOOL* removed) noexcept override;

    std::vector<HostCommandGroup*> Groups() const;
    // Null when no group has that user id; no reference is added.
    HostCommandGroup* Group(long group_user_id) const noexcept;
    // In the order they were added (a removed tab leaves the list).
    std::vector<HostCommandTab*> Tabs() const;
    // Null when there is no such tab; otherwise the oldest match, borrowed from the list.
    HostCommandTab* Tab(long document_type, const std::wstring& title) const noexcept;
    // Always makes a new tab, even if the title is taken; call Tab first to reuse one.
    HostCommandTab* AddTab(long document_type, const std::wstring& title);

private:
    // At most one entry for each user id, which HostCreateCommandGroup sees to.
    std::vector<HostRef<HostCommandGroup>> groups_;
    // May hold several tabs with the same type and title; lookups depend on the order of adding.
    std::vector<HostRef<HostCommandTab>> tabs_;
};

}  // namespace vrp::sim
