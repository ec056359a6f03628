/*
 * Redirects the predefined registry roots of the process to scratch keys and offers helpers to
 * fill and inspect them. The constructor opens the real user key first, creates the scratch keys
 * below it, and then overrides the roots; the destructor goes the other way and deletes the
 * scratch tree through that same real handle. A process-wide flag admits one sandbox at a time,
 * since the overrides are shared by the whole process. The helpers use the root they are given, so
 * they follow the redirection just as the code under test does.
 */
#include "tests/support/RegistrySandbox.h"

#include <atomic>
#include <stdexcept>
#include <string>

namespace vrp::test {
namespace {

// Rises with every sandbox and is not reset, so two sandboxes of one process get different paths.
std::atomic<int> g_sandbox_count{0};
std::atomic<bool> g_sandbox_active{false};

std::runtime_error Failure(const char* what, LONG error) {
    return std::runtime_error(std::string("registry sandbox: ") + what + " failed with error " + std::to_string(error));
}

UniqueHkey CreateScratchKey(HKEY parent, const std::wstring& path) {
    UniqueHkey key;
    const LONG error = ::RegCreateKeyExW(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                         nullptr, key.put(), nullptr);
    if (error != ERROR_SUCCESS) throw Failure("creating the scratch key", error);
    return key;
}

// Gives an empty handle on any error, be it a missing key or denied access; callers test the
// handle.
UniqueHkey Open(HKEY root, const std::wstring& subkey, REGSAM access) {
    UniqueHkey key;
    if (::RegOpenKeyExW(root, subkey.c_str(), 0, access, key.put()) != ERROR_SUCCESS) key.reset();
    return key;
}

}  // namespace

RegistrySandbox::RegistrySandbox(Classes classes) {
    // exchange tests and sets the flag in one step. The throw stands outside the try block on
    // purpose: the handler below would clear the flag that belongs to the living sandbox.
    if (g_sandbox_active.exchange(true)) throw std::logic_error("registry sandbox: one at a time per process");
    try {
        // The real root, opened before any override: later overrides do not redirect this handle.
        LONG error = ::RegOpenCurrentUser(KEY_ALL_ACCESS, real_current_user_.put());
        if (error != ERROR_SUCCESS) throw Failure("opening the current user's key", error);

        path_ = L"Software\\VerranoTests\\" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                std::to_wstring(++g_sandbox_count);
        // A key left by an earlier process with the same id would not be fresh.
        (void)::RegDeleteTreeW(real_current_user_.get(), path_.c_str());
        // Creating this key creates the missing keys above it as well, the sandbox's own folder
        // among them.
        current_user_ = CreateScratchKey(real_current_user_.get(), path_ + L"\\HKCU");
        local_machine_ = CreateScratchKey(real_current_user_.get(), path_ + L"\\HKLM");

        // From here on the process sees the scratch key, so each later failure must take back the
        // overrides made so far before it throws.
        error = ::RegOverridePredefKey(HKEY_CURRENT_USER, current_user_.get());
        if (error != ERROR_SUCCESS) throw Failure("redirecting HKEY_CURRENT_USER", error);
        error = ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, local_machine_.get());
        if (error != ERROR_SUCCESS) {
            ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
            throw Failure("redirecting HKEY_LOCAL_MACHINE", error);
        }
        if (classes == Classes::Sandboxed) {
            classes_root_ = CreateScratchKey(real_current_user_.get(), path_ + L"\\HKCR");
            error = ::RegOverridePredefKey(HKEY_CLASSES_ROOT, classes_root_.get());
            if (error != ERROR_SUCCESS) {
                ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
                ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
                throw Failure("redirecting HKEY_CLASSES_ROOT", error);
            }
        }
    } catch (...) {
        // The destructor does not run when the constructor throws, so the scratch tree is removed
        // here. path_ is still empty if opening the real key failed, and an empty subkey would
        // mean the user's root itself.
        if (real_current_user_ && !path_.empty()) (void)::RegDeleteTreeW(real_current_user_.get(), path_.c_str());
        g_sandbox_active = false;
        throw;
    }
}

RegistrySandbox::~RegistrySandbox() {
    // This handle is set just when the classes root was redirected, so it tells whether there is
    // an override to take back.
    if (classes_root_) ::RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    // A deleted registry key lingers until its last handle is closed, so the handles go before the
    // tree is deleted.
    current_user_.reset();
    local_machine_.reset();
    classes_root_.reset();
    // Software\VerranoTests itself stays: deleting it could pull it away from under a parallel
    // process that is just creating its own scratch key there.
    (void)::RegDeleteTreeW(real_current_user_.get(), path_.c_str());
    g_sandbox_active = false;
}

// Succeeds for an existing key too, which keeps its contents.
bool RegistrySandbox::CreateKey(HKEY root, const std::wstring& subkey) {
    UniqueHkey key;
    return ::RegCreateKeyExW(root, subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                             key.put(), nullptr) == ERROR_SUCCESS;
}

// Size is in bytes, and the data is stored as given, so a test can also store a value whose type
// and contents do not match.
bool RegistrySandbox::SetRaw(HKEY root, const std::wstring& subkey, const std::wstring& name, DWORD type,
                             const void* data, DWORD size) {
    UniqueHkey key;
    if (::RegCreateKeyExW(root, subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                          key.put(), nullptr) != ERROR_SUCCESS)
        return false;
    return ::RegSetValueExW(key.get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

bool RegistrySandbox::SetString(HKEY root, const std::wstring& subkey, const std::wstring& name,
                                const std::wstring& value, DWORD type) {
    // The stored size includes the terminator: three characters take 8 bytes, an empty string 2.
    return SetRaw(root, subkey, name, type, value.c_str(), static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

bool RegistrySandbox::SetDword(HKEY root, const std::wstring& subkey, const std::wstring& name, DWORD value) {
    return SetRaw(root, subkey, name, REG_DWORD, &value, sizeof(value));
}

bool RegistrySandbox::KeyExists(HKEY root, const std::wstring& subkey) const {
    return static_cast<bool>(Open(root, subkey, KEY_READ));
}

std::optional<std::wstring> RegistrySandbox::ReadString(HKEY root, const std::wstring& subkey,
                                                        const std::wstring& name) const {
    UniqueHkey key = Open(root, subkey, KEY_READ);
    if (!key) return std::nullopt;
    DWORD type = 0, size = 0;
    // The first call has no buffer and fetches just type and size, so values that are not text are
    // turned away before any allocation.
    if (::RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
    // One character more than needed also covers an odd byte count, which the division rounds
    // down.
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (::RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    // Stored text may or may not end in a terminator, so the size alone does not tell its length.
    // "C:\Templates" comes back as 26 bytes, or 13 characters, and loses the last one to give 12.
    value.resize(size / sizeof(wchar_t));
    while (!value.empty() && value.back() == L'\0') value.pop_back();
    return value;
}

std::optional<DWORD> RegistrySandbox::ReadDword(HKEY root, const std::wstring& subkey, const std::wstring& name) const {
    UniqueHkey key = Open(root, subkey, KEY_READ);
    if (!key) return std::nullopt;
    // The buffer holds 4 bytes; a longer value makes the query fail, and a shorter or equal one of
    // another type is refused by the type check.
    DWORD type = 0, value = 0, size = sizeof(value);
    if (::RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD)
        return std::nullopt;
    return value;
}

std::vector<std::wstring> RegistrySandbox::ValueNames(HKEY root, const std::wstring& subkey) const {
    std::vector<std::wstring> names;
    UniqueHkey key = Open(root, subkey, KEY_READ);
    if (!key) return names;
    for (DWORD i = 0;; ++i) {
        // Value names have at most 16383 characters, so the buffer fits the longest with its
        // terminator.
        wchar_t name[16384];
        // Set anew in each round, because the call replaces the buffer size with the length of the
        // name, terminator not counted.
        DWORD length = 16384;
        // The end of the list arrives as an error code like any other, so the names gathered so
        // far are the result in either case.
        if (::RegEnumValueW(key.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    return names;
}

std::vector<std::wstring> RegistrySandbox::SubkeyNames(HKEY root, const std::wstring& subkey) const {
    std::vector<std::wstring> names;
    UniqueHkey key = Open(root, subkey, KEY_READ);
    if (!key) return names;
    for (DWORD i = 0;; ++i) {
        // A key name has at most 255 characters, plus the terminator.
        wchar_t name[256];
        DWORD length = 256;
        if (::RegEnumKeyExW(key.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    return names;
}

}  // namespace vrp::test
