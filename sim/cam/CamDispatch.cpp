/*
 * Loads the type library behind CamDispatch; REGKIND_NONE keeps a load from the file from
 * registering it, and registered version 1.0 is tried only if that load fails.
 */
#include "sim/cam/CamDispatch.h"

#include "CamApi.h"
#include "com/ThisModule.h"

namespace vrp::camsim {

HRESULT LoadCamTypeLib(ITypeLib** out) noexcept try {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::wstring path = ModulePath(nullptr);
    path.resize(path.find_last_of(L'\\') + 1);
    path += L"CamApi.tlb";
    if (SUCCEEDED(::LoadTypeLibEx(path.c_str(), REGKIND_NONE, out))) return S_OK;
    return ::LoadRegTypeLib(LIBID_TXCamApi, 1, 0, LOCALE_NEUTRAL, out);
} catch (...) {
    return E_OUTOFMEMORY;
}

}  // namespace vrp::camsim
