#pragma once
// Type information of registered type libraries: each library version is looked up and loaded
// once per process, and every caller that asks for one of its interfaces shares it (each new
// document's and view's event sink would otherwise look the library up and load it again for
// its first event).
//
// Only what loaded is kept: a library that is not registered yet is looked up again on the next
// ask. What is kept is the type library's, not this module's, so it holds no module lock and
// DllCanUnloadNow is not kept from answering S_OK; the module lets go of it when it may unload.
// Safe to call from any thread.
#include <oaidl.h>

namespace vrp {

// The type information of interface iid from the registered library (library, major.minor); out
// receives a reference of the caller's.
HRESULT GetSharedTypeInfo(REFGUID library, WORD major, WORD minor, REFIID iid, ITypeInfo** out) noexcept;

// Lets go of every kept type information; a caller's own references stay valid. The next ask
// loads again.
void ReleaseSharedTypeInfo() noexcept;

}  // namespace vrp
