#include "sim/host/HostCommandTabBox.h"

#include "sim/host/ArgText.h"
#include "sim/host/HostModel.h"
#include "sim/host/VariantLists.h"

namespace vrp::sim {

HostCommandTabBox::HostCommandTabBox(HostModel* model, const std::wstring& name) : SimObject(model, name) {}

STDMETHODIMP HostCommandTabBox::HostAddCommandsToTabBox(long count, VARIANT command_ids, VARIANT text_display_types,
                                                        VARIANT_BOOL* added) noexcept try {
    const HostCall call = Enter(L"HostAddCommandsToTabBox",
                                {NumberText(count), VariantArg(command_ids),
                                 VariantArg(text_display_types)});
    if (!added) return E_POINTER;
    *added = VARIANT_FALSE;
    if (!call.proceed()) return call.hr();
    std::vector<long> ids, types;
    // The sign is tested before count is cast to size_t. Both lists must have exactly count
    // entries: a count of 2 with ids 10 and 11 but one display type gives E_INVALIDARG.
    if (FAILED(LongsFromVariant(command_ids, &ids)) || FAILED(LongsFromVariant(text_display_types, &types)) ||
        count < 0 || ids.size() != static_cast<size_t>(count) || types.size() != ids.size())
        return E_INVALIDARG;
    // Later calls add behind the earlier commands, and an id given twice appears twice.
    for (size_t i = 0; i < ids.size(); ++i) commands_.push_back({ids[i], types[i]});
    *added = VARIANT_TRUE;
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

}  // namespace vrp::sim
