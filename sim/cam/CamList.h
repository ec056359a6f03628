#pragma once
// Every list of the CAM document model (machine lists, group lists, item lists): a count and
// an item maker, so each CamListGetItem hands out a fresh object for that index.
#include "sim/cam/CamDispatch.h"
#include "sim/cam/CamSimObject.h"

#include "CamApi.h"

#include <functional>

namespace vrp::camsim {

class CamList final : public CamSimObject<CamList, CamDispatch<CamList, ITXList>> {
public:
    using ItemMaker = std::function<ComPtr<IDispatch>(long index)>;

    CamList(std::shared_ptr<CamSimState> state, long count, ItemMaker make_item) noexcept;


    STDMETHODIMP CamListGetCount(long* itemCount) override;
    STDMETHODIMP CamListGetItem(long index, IDispatch** listItem) override;

private:
    long count_;
    ItemMaker make_item_;
};

}  // namespace vrp::camsim
