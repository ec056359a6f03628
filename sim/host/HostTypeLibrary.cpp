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

std::wstring LibraryKey() { return L"TypeLib\\" + GuidText(LIBID_VerranoHostApi); }

std::wstring VersionKey(unsigned major) {
    wchar_t version[16];
    std::swprintf(version, 16, L"%x.0", major);
    return LibraryKey() + L"\\" + version;
}

// Named objects live per prefix (one wineserver), the same for every process that registers.
constexpr wchar_t kRegistrationMutex[] = L"VerranoHost.HostTypeLibrary.Registration";

std::wstring HolderEventName(unsigned major) {
    return L"VerranoHost.HostTypeLibrary." + std::to_wstring(major) + L".Holder";
}

// Holds the prefix-wide mutex that orders registrations and releases. Without it (it could not
// be made, or another process has held it for far too long) the step runs anyway: at worst a
// release takes the keys away just as another process writes them, and that run's sinks miss
// the library.
class RegistrationTurn {
public:
    RegistrationTurn() : mutex_(::CreateMutexW(nullptr, FALSE, kRegistrationMutex)) {
        if (!mutex_) return;
        // A holder that died inside its turn leaves the mutex abandoned: the turn is ours then.
        const DWORD waited = ::WaitForSingleObject(mutex_.get(), 30000);
        owned_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    }
    ~RegistrationTurn() {
        if (owned_) ::ReleaseMutex(mutex_.get());
    }
    RegistrationTurn(const RegistrationTurn&) = delete;
    RegistrationTurn& operator=(const RegistrationTurn&) = delete;

private:
    UniqueHandle mutex_;
    bool owned_ = false;
};

HRESULT DeleteClassesTree(const std::wstring& subkey) {
    const LONG error = ::RegDeleteTreeW(HKEY_CLASSES_ROOT, subkey.c_str());
    if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND) return HRESULT_FROM_WIN32(error);
    // The key itself too, should the tree call have left it (it is gone already when not).
    const LONG deleted = ::RegDeleteKeyW(HKEY_CLASSES_ROOT, subkey.c_str());
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(deleted);
}

bool HasSubkeys(const std::wstring& subkey) {
    UniqueHkey key;
    if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, subkey.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return false;
    DWORD subkeys = 0;
    if (::RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return true;  // unknown: keep it
    return subkeys > 0;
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

    const std::wstring key = VersionKey(major);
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

HRESULT UnregisterHostTypeLibrary(unsigned major) noexcept try {
    if (major == 0 || major > 0xFFFF) return E_INVALIDARG;
    const HRESULT hr = DeleteClassesTree(VersionKey(major));
    if (FAILED(hr)) return hr;
    // Another version of the library may still be registered below the same key.
    if (HasSubkeys(LibraryKey())) return S_OK;
    return DeleteClassesTree(LibraryKey());
} catch (...) {
    return E_OUTOFMEMORY;
}

HostTypeLibraryRegistration::HostTypeLibraryRegistration(unsigned major) : major_(major) {
    if (major == 0 || major > 0xFFFF) {
        status_ = E_INVALIDARG;
        return;
    }
    const RegistrationTurn turn;
    holder_.reset(::CreateEventW(nullptr, TRUE, FALSE, HolderEventName(major).c_str()));
    status_ = RegisterHostTypeLibrary(major);
}

HostTypeLibraryRegistration::~HostTypeLibraryRegistration() {
    if (status_ == E_INVALIDARG) return;
    try {
        const RegistrationTurn turn;
        holder_.reset();
        // The event outlives our handle only while another holder keeps one.
        const UniqueHandle other(::OpenEventW(SYNCHRONIZE, FALSE, HolderEventName(major_).c_str()));
        if (other) return;
        const HRESULT hr = UnregisterHostTypeLibrary(major_);
        if (FAILED(hr))
            std::fwprintf(stderr, L"host stand-in: the host type library %u.0 stays registered (0x%08lX)\n", major_,
                          static_cast<unsigned long>(hr));
    } catch (...) {
    }
}

long LeadingNumber(const std::wstring& text) noexcept { return std::wcstol(text.c_str(), nullptr, 10); }

}  // namespace vrp::sim
