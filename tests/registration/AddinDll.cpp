/*
 * Builds the full path of the add-in DLL from the test program's own folder, loads it and resolves
 * its exports once, so that the wrappers in the class call straight through stored pointers.
 */
#include "tests/registration/AddinDll.h"

#include "com/ThisModule.h"

#include <stdexcept>

namespace vrp::test {
namespace {

template <class F>
F Export(HMODULE module, const char* name) {
    FARPROC found = ::GetProcAddress(module, name);
    if (!found) throw std::runtime_error(std::string("add-in DLL: no export ") + name);
    // Nothing checks F against the export, so the caller must name its true signature.
    return reinterpret_cast<F>(reinterpret_cast<void*>(found));
}

}  // namespace

AddinDll::AddinDll() {
    path_ = ModulePath(nullptr);
    // The + 1 keeps the backslash, so the file name can be appended directly.
    path_.resize(path_.find_last_of(L'\\') + 1);
    path_ += L"VerranoPublisherAddin.dll";
    module_.reset(::LoadLibraryW(path_.c_str()));
    if (!module_) throw std::runtime_error("add-in DLL: cannot load it");
    register_ = Export<Entry>(module_.get(), "DllRegisterServer");
    unregister_ = Export<Entry>(module_.get(), "DllUnregisterServer");
    can_unload_now_ = Export<Entry>(module_.get(), "DllCanUnloadNow");
    get_class_object_ = Export<GetClassObjectEntry>(module_.get(), "DllGetClassObject");
}

}  // namespace vrp::test
