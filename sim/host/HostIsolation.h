#pragma once
// A registry and per-user folders of the sandbox host's own, for runs that must not read or
// leave anything in the prefix (its ctest): while alive, HKEY_CURRENT_USER and
// HKEY_LOCAL_MACHINE of this process lead to fresh scratch keys below the real
// HKCU\Software\VerranoTests\host-<pid>, and APPDATA, TMP and TEMP name a fresh folder below
// the temp folder. The classes root stays the real one: COM reads it there in any case. When it
// goes, the real roots and variables come back and the scratch keys and folder are deleted.
#include "com/UniqueAny.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vrp::sim {

class HostIsolation {
public:
    HostIsolation();  // throws std::runtime_error when it cannot be set up
    ~HostIsolation();
    HostIsolation(const HostIsolation&) = delete;
    HostIsolation& operator=(const HostIsolation&) = delete;

    const std::wstring& AppData() const noexcept { return app_data_; }

private:
    void SetVariable(const wchar_t* name, const std::wstring& value);
    void Restore() noexcept;

    UniqueHkey real_current_user_;
    std::wstring key_path_;
    UniqueHkey current_user_;
    UniqueHkey local_machine_;
    std::wstring folder_;
    std::wstring app_data_;
    std::vector<std::pair<std::wstring, std::optional<std::wstring>>> saved_;
};

}  // namespace vrp::sim
