#pragma once
// For the catch (...) of a COM method or export: no C++ exception may unwind into the caller,
// so the one in flight becomes an HRESULT.
#include <windows.h>
#include <new>

namespace vrp {

inline HRESULT HResultFromCurrentException() noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

}  // namespace vrp
