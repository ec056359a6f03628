/*
 * Answers a fixed count and builds an object per request through the maker given at construction;
 * nothing is cached, so asking twice for an index runs the maker twice.
 */
#include "sim/cam/CamList.h"

namespace vrp::camsim {

CamList::CamList(std::shared_ptr<CamSimState> state, long count, ItemMaker make_item) noexcept
    : CamSimObject(std::move(state), L"CamList"), count_(count), make_item_(std::move(make_item)) {}

HRESULT CamList::CamListGetCount(long* itemCount) {
    if (itemCount) *itemCount = 0;
    return Call(L"CamListGetCount", [&]() -> HRESULT {
        if (!itemCount) return E_POINTER;
        *itemCount = count_;
        return S_OK;
    });
}

HRESULT CamList::CamListGetItem(long index, IDispatch** listItem) {
    if (listItem) *listItem = nullptr;
    return Call(
        L"CamListGetItem", [&] { return std::vector<std::wstring>{std::to_wstring(index)}; },
        [&]() -> HRESULT {
            if (!listItem) return E_POINTER;
            // With a count of 3, indexes 0 to 2 pass and -1 or 3 fail; the makers index their
            // vectors unchecked and rely on this test.
            if (index < 0 || index >= count_) return E_INVALIDARG;
            ComPtr<IDispatch> item = make_item_(index);
            if (!item) return E_OUTOFMEMORY;
            *listItem = item.detach();
            return S_OK;
        });
}

}  // namespace vrp::camsim
