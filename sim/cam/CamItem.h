#pragma once
// One operation of a group: answers its posting flag.
#include "sim/cam/CamDispatch.h"
#include "sim/cam/CamSimObject.h"

#include "CamApi.h"

namespace vrp::camsim {

class CamItem final : public CamSimObject<CamItem, CamDispatch<CamItem, ITXItem>> {
public:
    CamItem(std::shared_ptr<CamSimState> state, VARIANT_BOOL posting_flag) noexcept;


    STDMETHODIMP CamGetItemPostingFlag(VARIANT_BOOL* postingFlag) override;

private:
    VARIANT_BOOL posting_flag_;
};

}  // namespace vrp::camsim
