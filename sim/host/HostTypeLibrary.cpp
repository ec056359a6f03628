#include "sim/host/HostTypeLibrary.h"

#include "com/ComPtr.h"
#include "com/ThisModule.h"
#include "com/UniqueAny.h"

#include "HostApi.h"

#include <oleauto.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

namespace vrp::sim {
namespace {

std::wstring ProgramFolder() {
    std::wstring path = ModulePath(nullptr);
    path.resize(path.find_last_of(L'\\') + 1);
    return path;
}

std::wstring GuidText(REFGUID guid) {
    wchar_t text[40] = {};
    ::StringFromGUID2(guid, text, 40);
    return text;
}

bool ReadFileBytes(const std::wstring& path, std::vector<BYTE>& bytes) {
    UniqueFile file(::_wfopen(path.c_str(), L"rb"));
    if (!file) return false;
    bytes.clear();
    BYTE buffer[65536];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + got);
    return true;
}

bool WriteFileBytes(const std::wstring& path, const std::vector<BYTE>& bytes) {
    UniqueFile file(::_wfopen(path.c_str(), L"wb"));
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    return std::fclose(file.release()) == 0 && written;
}

// A copy of the library whose header carries version major.0. The MSFT header keeps the version
// as one 32-bit word at offset 0x18, major in the low half, minor in the high half.
HRESULT WriteVersionedCopy(const std::wstring& source, unsigned major, const std::wstring& target) {
    std::vector<BYTE> bytes;
    if (!ReadFileBytes(source, bytes)) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    if (bytes.size() < 0x1C || std::memcmp(bytes.data(), "MSFT", 4) != 0) return TYPE_E_INVALIDSTATE;
    bytes[0x18] = static_cast<BYTE>(major & 0xFF);
    bytes[0x19] = static_cast<BYTE>(major >> 8);
    bytes[0x1A] = 0;
    bytes[0x1B] = 0;

    // Parallel tests may all want the same copy: an identical file stays as it is (it may be
    // loaded by another process), anything else is replaced in one step.
    std::vector<BYTE> existing;
    if (ReadFileBytes(target, existing) && existing == bytes) return S_OK;
    wchar_t suffix[32];
    std::swprintf(suffix, 32, L".%lu.tmp", ::GetCurrentProcessId());
    const std::wstring temporary = target + suffix;
    if (!WriteFileBytes(temporary, bytes)) return E_ACCESSDENIED;
    if (!::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        const DWORD error = ::GetLastError();
        ::DeleteFileW(temporary.c_str());
        // Another process may have put the same copy there first and have it loaded.
        if (ReadFileBytes(target, existing) && existing == bytes) return S_OK;
        return HRESULT_FROM_WIN32(error);
    }
    return S_OK;
}

HRESULT SetDefault(HKEY root, const std::wstring& subkey, const std::wstring& value) {
    UniqueHkey key;
    LONG error = ::RegCreateKeyExW(root, subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                                   nullptr, key.put(), nullptr);
    if (error != ERROR_SUCCESS) return HRESULT_FROM_WIN32(error);
    error = ::RegSetValueExW(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    return HRESULT_FROM_WIN32(error);
}

}  // namespace

std::wstring HostApiTypeLibPath() { return ProgramFolder() + L"HostApi.tlb"; }

HRESULT LoadHostApiTypeLib(ITypeLib** out) noexcept try {
    if (!out) return E_POINTER;
    *out = nullptr;
    return ::LoadTypeLibEx(HostApiTypeLibPath().c_str(), REGKIND_NONE, out);
} catch (...) {
    return E_OUTOFMEMORY;
}

HRESULT RegisterHostTypeLibrary(unsigned major) noexcept try {
    if (major == 0 || major > 0xFFFF) return E_INVALIDARG;
    const std::wstring original = HostApiTypeLibPath();
    ComPtr<ITypeLib> library;
    HRESULT hr = ::LoadTypeLibEx(original.c_str(), REGKIND_NONE, library.put());
    if (FAILED(hr)) return hr;
    TLIBATTR* attr = nullptr;
    hr = library->GetLibAttr(&attr);
    if (FAILED(hr)) return hr;
    const unsigned own_major = attr->wMajorVerNum;
    library->ReleaseTLibAttr(attr);
    BSTR help = nullptr;
    library->GetDocumentation(-1, nullptr, &help, nullptr, nullptr);
    const UniqueBstr owned_help(help);
    library = nullptr;

    std::wstring file = original;
    if (major != own_major) {
        file = ProgramFolder() + L"HostApi-" + std::to_wstring(major) + L".tlb";
        hr = WriteVersionedCopy(original, major, file);
        if (FAILED(hr)) return hr;
    }

    wchar_t version[16];
    std::swprintf(version, 16, L"%x.0", major);
    const std::wstring key = L"TypeLib\\" + GuidText(LIBID_VerranoHostApi) + L"\\" + version;
    const std::wstring folder = ProgramFolder();
    for (const auto& [subkey, value] : {std::pair<std::wstring, std::wstring>{key, help ? help : L""},
                                        {key + L"\\0\\win64", file},
                                        {key + L"\\FLAGS", L"0"},
                                        {key + L"\\HELPDIR", folder.substr(0, folder.size() - 1)}}) {
        hr = SetDefault(HKEY_CLASSES_ROOT, subkey, value);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
} catch (...) {
    return E_OUTOFMEMORY;
}

long LeadingNumber(const std::wstring& text) noexcept { return std::wcstol(text.c_str(), nullptr, 10); }

}  // namespace vrp::sim
