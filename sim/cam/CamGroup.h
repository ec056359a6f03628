#pragma once
// One operation group of a machine: hands out the list of its operations.
#include "sim/cam/CamDispatch.h"
#include "sim/cam/CamSimObject.h"

#include "CamApi.h"

namespace vrp::camsim {

class CamGroup final : public CamSimObject<CamGroup, CamDispatch<CamGroup, ITXGroup>> {
public:
    // group points into the state's scenario, which lives as long as the state.
    CamGroup(std::shared_ptr<CamSimState> state, const CamGroupData* group) noexcept;


    STDMETHODIMP CamGetGroupItems(IDispatch** groupItems) override;

private:
    const CamGroupData* group_;
};

// The list of a machine's groups, as CamGetMachineGroups hands it out.
ComPtr<IDispatch> MakeGroupList(const std::shared_ptr<CamSimState>& state, const CamMachineData* machine);

}  // namespace vrp::camsim
