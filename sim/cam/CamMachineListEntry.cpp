#include "sim/cam/CamMachineListEntry.h"

#include "sim/cam/CamGroup.h"

#include "com/Strings.h"

namespace vrp::camsim {

CamMachineListEntry::CamMachineListEntry(std::shared_ptr<CamSimState> state, const CamMachineData* entry) noexcept
    : CamSimObject(std::move(state), L"CamMachineListEntry"), entry_(entry) {}

std::span<const InterfaceEntry<CamMachineListEntry>> CamMachineListEntry::InterfaceTable() noexcept {
    static const InterfaceEntry<CamMachineListEntry> table[] = {
        Interface<CamMachineListEntry, ITXMachineListEntry>(),
        Interface<CamMachineListEntry, IDispatch, ITXMachineListEntry>(),
        Interface<CamMachineListEntry, ITXMachineListEntryGroups>(),
    };
    return table;
}

HRESULT CamMachineListEntry::CamGetControllerPath(BSTR* controllerPath) {
    if (controllerPath) *controllerPath = nullptr;
    return Call(L"CamGetControllerPath", [&]() -> HRESULT {
        if (!controllerPath) return E_POINTER;
        *controllerPath = MakeBstr(entry_->controller_path).release();
        return *controllerPath ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT CamMachineListEntry::CamGetMachineName(BSTR* machineName) {
    if (machineName) *machineName = nullptr;
    return Call(L"CamGetMachineName", [&]() -> HRESULT {
        if (!machineName) return E_POINTER;
        *machineName = MakeBstr(entry_->name).release();
        return *machineName ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT CamMachineListEntry::CamGetMachineGroups(IDispatch** entryGroups) {
    if (entryGroups) *entryGroups = nullptr;
    return Call(L"CamGetMachineGroups", [&]() -> HRESULT {
        if (!entryGroups) return E_POINTER;
        if (entry_->has_group_list) *entryGroups = MakeGroupList(state(), entry_).detach();
        return S_OK;
    });
}

}  // namespace vrp::camsim
