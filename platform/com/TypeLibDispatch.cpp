/*
 * Loads the type library out of the file this code was loaded from, without writing anything to
 * the registry.
 */
#include "TypeLibDispatch.h"
#include "ThisModule.h"

namespace vrp {

HRESULT LoadModuleTypeLib(ITypeLib** out) noexcept try {
    if (!out) return E_POINTER;
    *out = nullptr;
    const std::wstring path = ModulePath(ThisModule());
    if (path.empty()) return HRESULT_FROM_WIN32(::GetLastError());
    return ::LoadTypeLibEx(path.c_str(), REGKIND_NONE, out);
} catch (...) {
    return E_OUTOFMEMORY;
}

}  // namespace vrp
