/*
 * Serves a group's operations as a list filled on demand: the CamList holds the count and a maker,
 * and a CamItem is made only when a caller asks for an index.
 */
#include "sim/cam/CamGroup.h"

#include "sim/cam/CamItem.h"
#include "sim/cam/CamList.h"

namespace vrp::camsim {

CamGroup::CamGroup(std::shared_ptr<CamSimState> state, const CamGroupData* group) noexcept
    : CamSimObject(std::move(state), L"CamGroup"), group_(group) {}

HRESULT CamGroup::CamGetGroupItems(IDispatch** groupItems) {
    if (groupItems) *groupItems = nullptr;
    return Call(L"CamGetGroupItems", [&]() -> HRESULT {
        if (!groupItems) return E_POINTER;
        const std::shared_ptr<CamSimState>& shared = state();
        const CamGroupData* group = group_;
        // The maker captures the shared state and the data pointer rather than this, so the list
        // may outlive the group object that handed it out.
        ComPtr<CamList> list = Make<CamList>(
            shared, static_cast<long>(group->item_flags.size()), [shared, group](long index) -> ComPtr<IDispatch> {
                return ComPtr<IDispatch>(Make<CamItem>(shared, group->item_flags[static_cast<size_t>(index)]));
            });
        *groupItems = ComPtr<IDispatch>(list).detach();
        return S_OK;
    });
}

// A machine whose groups vector is empty gives a list of count 0, not null; callers test
// has_group_list first.
ComPtr<IDispatch> MakeGroupList(const std::shared_ptr<CamSimState>& state, const CamMachineData* machine) {
    ComPtr<CamList> list = Make<CamList>(
        state, static_cast<long>(machine->groups.size()), [state, machine](long index) -> ComPtr<IDispatch> {
            return ComPtr<IDispatch>(Make<CamGroup>(state, &machine->groups[static_cast<size_t>(index)]));
        });
    return ComPtr<IDispatch>(list);
}

}  // namespace vrp::camsim
