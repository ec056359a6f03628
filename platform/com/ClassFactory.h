#pragma once
// Standard class factory for a creatable class of the module. No aggregation; LockServer
// counts on the same module counter that live objects use.
#include "ComErrors.h"
#include "ComObject.h"
#include "Registrar.h"

namespace vrp {

template <class T>
class ClassFactory final : public ComObject<ClassFactory<T>, IClassFactory> {
public:
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) noexcept override try {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        ComPtr<T> object = Make<T>();
        return object->QueryInterface(iid, out);
    } catch (...) {
        return HResultFromCurrentException();
    }

    STDMETHODIMP LockServer(BOOL lock) noexcept override {
        lock ? ModuleLock::LockServer() : ModuleLock::UnlockServer();
        return S_OK;
    }
};

// One row of the module's class table: DllGetClassObject walks these, and registration runs
// their scripts in table order.
struct ClassEntry {
    const CLSID* clsid;
    // Null for a class that is registered but whose implementation is not in the module yet.
    HRESULT (*get_factory)(REFIID iid, void** out) noexcept;
    const reg::Script& (*script)() = nullptr;  // what registration writes for the class
};

template <class T>
HRESULT GetFactory(REFIID iid, void** out) noexcept try {
    return Make<ClassFactory<T>>()->QueryInterface(iid, out);
} catch (...) {
    return HResultFromCurrentException();
}

inline HRESULT GetClassObjectFromTable(std::span<const ClassEntry> classes, REFCLSID clsid, REFIID iid,
                                       void** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    for (const auto& entry : classes) {
        if (*entry.clsid == clsid) return entry.get_factory ? entry.get_factory(iid, out) : CLASS_E_CLASSNOTAVAILABLE;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

}  // namespace vrp
