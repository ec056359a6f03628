#pragma once
// While a RegistrySandbox lives, HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE of this process lead
// to two fresh scratch keys below the real HKEY_CURRENT_USER
// (Software\VerranoTests\<pid>-<n>\HKCU and ...\HKLM), so code under test reads and writes its
// registry values without touching the real ones or those of tests running in parallel. The
// destructor puts the real roots back and deletes the scratch keys.
//
// One sandbox at a time per process; the constructor throws when it cannot set one up, so a test
// never goes on writing to the real registry.
//
// With Classes::Sandboxed, HKEY_CLASSES_ROOT leads to a third scratch key (...\HKCR) as well, for
// code that writes the classes root through advapi32 (a registrar, RegisterTypeLib). COM itself
// (ole32's class lookup) reads the machine's class store directly and does not see it.
#include "com/UniqueAny.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace vrp::test {

class RegistrySandbox {
public:
    enum class Classes { Real, Sandboxed };

    explicit RegistrySandbox(Classes classes = Classes::Real);
    ~RegistrySandbox();
    RegistrySandbox(const RegistrySandbox&) = delete;
    RegistrySandbox& operator=(const RegistrySandbox&) = delete;

    // Path of the scratch key below the real HKEY_CURRENT_USER, e.g. Software\VerranoTests\4711-1.
    const std::wstring& ScratchKeyPath() const noexcept { return path_; }

    // Setting up and reading back through the sandboxed roots (HKEY_CURRENT_USER or
    // HKEY_LOCAL_MACHINE, passed as root). Writes create the key with its parents.
    bool CreateKey(HKEY root, const std::wstring& subkey);
    bool SetString(HKEY root, const std::wstring& subkey, const std::wstring& name, const std::wstring& value,
                   DWORD type = REG_SZ);
    bool SetDword(HKEY root, const std::wstring& subkey, const std::wstring& name, DWORD value);
    bool SetRaw(HKEY root, const std::wstring& subkey, const std::wstring& name, DWORD type, const void* data,
                DWORD size);
    bool KeyExists(HKEY root, const std::wstring& subkey) const;
    // REG_SZ and REG_EXPAND_SZ values, as stored (no expansion, no terminator).
    std::optional<std::wstring> ReadString(HKEY root, const std::wstring& subkey, const std::wstring& name) const;
    std::optional<DWORD> ReadDword(HKEY root, const std::wstring& subkey, const std::wstring& name) const;
    std::vector<std::wstring> ValueNames(HKEY root, const std::wstring& subkey) const;
    std::vector<std::wstring> SubkeyNames(HKEY root, const std::wstring& subkey) const;

private:
    UniqueHkey real_current_user_;
    std::wstring path_;
    UniqueHkey current_user_;
    UniqueHkey local_machine_;
    UniqueHkey classes_root_;
};

}  // namespace vrp::test
