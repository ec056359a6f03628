/*
 * Loads the type library out of a module file and adds it to the registry or removes it. Both
 * directions read the library from the file first, so the module must still be there when it is
 * unregistered.
 */
#include "TypeLibRegistration.h"

#include "ComErrors.h"
#include "ComPtr.h"
#include "GuidText.h"
#include "RegistryCalls.h"

#include <oleauto.h>

#include <cwchar>

namespace vrp {
namespace {

[[nodiscard]] HRESULT LoadFromModule(const std::wstring& module_path, ComPtr<ITypeLib>& library) noexcept {
    return ::LoadTypeLibEx(module_path.c_str(), REGKIND_NONE, library.put());
}

}  // namespace

HRESULT RegisterTypeLibraryOf(const std::wstring& module_path) noexcept try {
    ComPtr<ITypeLib> library;
    if (const HRESULT hr = LoadFromModule(module_path, library); FAILED(hr)) return hr;
    // RegisterTypeLib takes a non-const path, hence the copy.
    std::wstring path = module_path;
    return ::RegisterTypeLib(library.get(), path.data(), nullptr);
} catch (...) {
    return HResultFromCurrentException();
}

HRESULT UnregisterTypeLibraryOf(const std::wstring& module_path) noexcept try {
    ComPtr<ITypeLib> library;
    if (const HRESULT hr = LoadFromModule(module_path, library); FAILED(hr)) return hr;
    TLIBATTR* attr = nullptr;
    if (const HRESULT hr = library->GetLibAttr(&attr); FAILED(hr)) return hr;
    // ReleaseTLibAttr frees the structure, so the values needed below are copied first.
    const TLIBATTR copy = *attr;
    library->ReleaseTLibAttr(attr);

    // UnRegisterTypeLib fails for a library that was never registered (Wine answers
    // E_INVALIDARG): look for its version key first.
    wchar_t version[16];
    // The registry names versions in hexadecimal: 10.2 becomes "a.2". The longest, "ffff.ffff",
    // fits with its terminator.
    std::swprintf(version, 16, L"%x.%x", copy.wMajorVerNum, copy.wMinorVerNum);
    UniqueHkey key;
    const LONG error =
        reg::OpenKey(HKEY_CLASSES_ROOT, L"TypeLib\\" + GuidText(copy.guid) + L"\\" + version, KEY_READ, key);
    if (reg::IsNotFound(error)) return S_OK;
    if (error != ERROR_SUCCESS) return HRESULT_FROM_WIN32(error);
    // Closes our handle before the call below deletes the key.
    key.reset();
    return ::UnRegisterTypeLib(copy.guid, copy.wMajorVerNum, copy.wMinorVerNum, copy.lcid, copy.syskind);
} catch (...) {
    return HResultFromCurrentException();
}

}  // namespace vrp
