#pragma once
// An entry of a document's machine list: its controller and name, and through its group-list
// facet its operation groups.
#include "sim/cam/CamDispatch.h"
#include "sim/cam/CamSimObject.h"

#include "CamApi.h"

namespace vrp::camsim {

class CamMachineListEntry final
    : public CamSimObject<CamMachineListEntry, CamDispatch<CamMachineListEntry, ITXMachineListEntry>,
                          CamDispatch<CamMachineListEntry, ITXMachineListEntryGroups>> {
public:
    CamMachineListEntry(std::shared_ptr<CamSimState> state, const CamMachineData* entry) noexcept;


    STDMETHODIMP CamGetControllerPath(BSTR* controllerPath) override;
    STDMETHODIMP CamGetMachineName(BSTR* machineName) override;
    STDMETHODIMP CamGetMachineGroups(IDispatch** entryGroups) override;

private:
    const CamMachineData* entry_;
};

}  // namespace vrp::camsim
