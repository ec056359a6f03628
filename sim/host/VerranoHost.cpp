// The sandbox host: loads the add-in DLL the way the CAD host does and shows what it finds.
#include "com/ComPtr.h"
#include "com/Strings.h"
#include "com/ThisModule.h"
#include "com/UniqueAny.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::wstring Beside(const wchar_t* file) {
    std::wstring path = vrp::ModulePath(nullptr);
    path.resize(path.find_last_of(L'\\') + 1);
    return path + file;
}

void PrintTypeLibrary(const std::wstring& dll) {
    vrp::ComPtr<ITypeLib> library;
    const HRESULT hr = ::LoadTypeLibEx(dll.c_str(), REGKIND_NONE, library.put());
    if (FAILED(hr)) {
        std::wprintf(L"  type library: not readable (0x%08lX)\n", static_cast<unsigned long>(hr));
        return;
    }
    BSTR name = nullptr, help = nullptr;
    library->GetDocumentation(-1, &name, &help, nullptr, nullptr);
    vrp::UniqueBstr owned_name(name), owned_help(help);
    TLIBATTR* attr = nullptr;
    library->GetLibAttr(&attr);
    std::wprintf(L"  type library: %ls %u.%u  \"%ls\"\n", vrp::ToWstring(name).c_str(), attr->wMajorVerNum,
                 attr->wMinorVerNum, vrp::ToWstring(help).c_str());
    library->ReleaseTLibAttr(attr);

    for (UINT i = 0; i < library->GetTypeInfoCount(); ++i) {
        TYPEKIND kind;
        library->GetTypeInfoType(i, &kind);
        BSTR type_name = nullptr;
        library->GetDocumentation(static_cast<INT>(i), &type_name, nullptr, nullptr, nullptr);
        vrp::UniqueBstr owned(type_name);
        const wchar_t* label = kind == TKIND_COCLASS ? L"class" : kind == TKIND_DISPATCH ? L"interface" : nullptr;
        if (label) std::wprintf(L"    %-9ls %ls\n", label, vrp::ToWstring(type_name).c_str());
    }
}

void PrintVersion(const std::wstring& dll) {
    DWORD ignored = 0;
    std::vector<BYTE> block(::GetFileVersionInfoSizeW(dll.c_str(), &ignored));
    if (block.empty() || !::GetFileVersionInfoW(dll.c_str(), 0, static_cast<DWORD>(block.size()), block.data())) {
        std::wprintf(L"  version: none\n");
        return;
    }
    for (const wchar_t* key : {L"ProductName", L"FileDescription", L"FileVersion"}) {
        void* value = nullptr;
        UINT length = 0;
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904e4\\") + key;
        if (::VerQueryValueW(block.data(), query.c_str(), &value, &length))
            std::wprintf(L"  %-16ls %ls\n", key, static_cast<const wchar_t*>(value));
    }
}

}  // namespace

int wmain() {
    const std::wstring dll = Beside(L"VerranoPublisherAddin.dll");
    std::wprintf(L"Sandbox host: loading %ls\n", dll.c_str());
    vrp::UniqueHmodule module(::LoadLibraryW(dll.c_str()));
    if (!module) {
        std::wprintf(L"  cannot load the add-in (error %lu)\n", ::GetLastError());
        return 1;
    }
    PrintVersion(dll);
    PrintTypeLibrary(dll);
    return 0;
}
