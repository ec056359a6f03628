/*
 * Presents one machine's scenario data, handing out its groups through MakeGroupList and choosing
 * its facets by the machine's type.
 */
#include "sim/cam/CamMachine.h"

#include "sim/cam/CamGroup.h"

namespace vrp::camsim {

CamMachine::CamMachine(std::shared_ptr<CamSimState> state, const CamMachineData* machine) noexcept
    : CamSimObject(std::move(state), L"CamMachine"), machine_(machine) {}

// Only the three facets depend on the type: type 3 accepts ITXTurnMachine and refuses the other
// two, while an interface not listed here passes.
bool CamMachine::Answers(REFIID iid) const noexcept {
    if (iid == __uuidof(ITXMillMachine)) return machine_->type == 1;
    if (iid == __uuidof(ITXTurnMachine)) return machine_->type == 3;
    if (iid == __uuidof(ITXMillTurnMachine)) return machine_->type == 4;
    return true;
}

HRESULT CamMachine::CamGetMachineType(long* machineType) {
    if (machineType) *machineType = 0;
    return Call(L"CamGetMachineType", [&]() -> HRESULT {
        if (!machineType) return E_POINTER;
        *machineType = machine_->type;
        return S_OK;
    });
}

HRESULT CamMachine::CamGetMachineGroups(IDispatch** machineGroups) {
    if (machineGroups) *machineGroups = nullptr;
    return Call(L"CamGetMachineGroups", [&]() -> HRESULT {
        if (!machineGroups) return E_POINTER;
        // Without a group list the call still succeeds and leaves null, which a caller can tell
        // from a list of count 0. detach passes the list's reference on to the caller.
        if (machine_->has_group_list) *machineGroups = MakeGroupList(state(), machine_).detach();
        return S_OK;
    });
}

HRESULT CamMachine::CamGetControllerPath(BSTR* controllerPath) {
    return CallGivingText(L"CamGetControllerPath", controllerPath, machine_->controller_path);
}

HRESULT CamMachine::CamGetMachineName(BSTR* machineName) {
    return CallGivingText(L"CamGetMachineName", machineName, machine_->name);
}

}  // namespace vrp::camsim
