#pragma once
// The add-in DLL beside the test program, loaded into the test process, with its four exports.
#include "com/UniqueAny.h"

#include <windows.h>

#include <string>

namespace vrp::test {

class AddinDll {
public:
    AddinDll();  // throws when the DLL or an export is missing

    const std::wstring& Path() const noexcept { return path_; }

    HRESULT Register() const { return register_(); }
    HRESULT Unregister() const { return unregister_(); }
    HRESULT CanUnloadNow() const { return can_unload_now_(); }
    HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** out) const { return get_class_object_(clsid, iid, out); }

private:
    using Entry = HRESULT(STDAPICALLTYPE*)();
    using GetClassObjectEntry = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

    std::wstring path_;
    UniqueHmodule module_;
    Entry register_ = nullptr;
    Entry unregister_ = nullptr;
    Entry can_unload_now_ = nullptr;
    GetClassObjectEntry get_class_object_ = nullptr;
};

}  // namespace vrp::test
