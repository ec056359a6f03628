#pragma once
// The machine of a single-machine document. Of the three kind facets it answers only the one of
// its type (mill 1, turn 3, mill-turn 4); a machine of any other type answers none.
#include "sim/cam/CamDispatch.h"
#include "sim/cam/CamSimObject.h"

#include "CamApi.h"

namespace vrp::camsim {

class CamMachine final
    : public CamSimObject<CamMachine, CamDispatch<CamMachine, ITXMachine>, CamDispatch<CamMachine, ITXMillMachine>,
                          CamDispatch<CamMachine, ITXTurnMachine>, CamDispatch<CamMachine, ITXMillTurnMachine>> {
public:
    CamMachine(std::shared_ptr<CamSimState> state, const CamMachineData* machine) noexcept;

    bool Answers(REFIID iid) const noexcept;

    STDMETHODIMP CamGetMachineType(long* machineType) override;
    STDMETHODIMP CamGetMachineGroups(IDispatch** machineGroups) override;
    STDMETHODIMP CamGetControllerPath(BSTR* controllerPath) override;
    STDMETHODIMP CamGetMachineName(BSTR* machineName) override;

private:
    const CamMachineData* machine_;
};

}  // namespace vrp::camsim
