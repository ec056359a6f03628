/*
 * Reports one posting flag, held by value, so the item needs no pointer back into the group's
 * data.
 */
#include "sim/cam/CamItem.h"

namespace vrp::camsim {

CamItem::CamItem(std::shared_ptr<CamSimState> state, VARIANT_BOOL posting_flag) noexcept
    : CamSimObject(std::move(state), L"CamItem"), posting_flag_(posting_flag) {}

HRESULT CamItem::CamGetItemPostingFlag(VARIANT_BOOL* postingFlag) {
    // Cleared first, so a failing call leaves VARIANT_FALSE.
    if (postingFlag) *postingFlag = VARIANT_FALSE;
    return Call(L"CamGetItemPostingFlag", [&]() -> HRESULT {
        if (!postingFlag) return E_POINTER;
        *postingFlag = posting_flag_;
        return S_OK;
    });
}

}  // namespace vrp::camsim
