/*
 * Presents one machine-list entry from scenario data it does not own, building its group list
 * through the same MakeGroupList that CamMachine uses.
 */
#include "sim/cam/CamMachineListEntry.h"

#include "sim/cam/CamGroup.h"

namespace vrp::camsim {

CamMachineListEntry::CamMachineListEntry(std::shared_ptr<CamSimState> state, const CamMachineData* entry) noexcept
    : CamSimObject(std::move(state), L"CamMachineListEntry"), entry_(entry) {}

HRESULT CamMachineListEntry::CamGetControllerPath(BSTR* controllerPath) {
    return CallGivingText(L"CamGetControllerPath", controllerPath, entry_->controller_path);
}

HRESULT CamMachineListEntry::CamGetMachineName(BSTR* machineName) {
    return CallGivingText(L"CamGetMachineName", machineName, entry_->name);
}

HRESULT CamMachineListEntry::CamGetMachineGroups(IDispatch** entryGroups) {
    if (entryGroups) *entryGroups = nullptr;
    return Call(L"CamGetMachineGroups", [&]() -> HRESULT {
        if (!entryGroups) return E_POINTER;
        // An entry without a group list returns S_OK with null, so callers must test the pointer
        // as well as the HRESULT.
        if (entry_->has_group_list) *entryGroups = MakeGroupList(state(), entry_).detach();
        return S_OK;
    });
}

}  // namespace vrp::camsim
