#pragma once
// The per-user folders the add-in writes to, moved into a scratch folder of the test's own:
// APPDATA becomes <scratch>\AppData and TMP and TEMP become <scratch>\Temp, for the C runtime
// (_wgetenv) and for Windows (GetTempPathW) alike. The old values, or their absence, come back
// when the TestEnvironment goes; then the scratch folder is removed.
#include "tests/support/ScratchFolder.h"

#include <optional>
#include <string>
#include <vector>

namespace vrp::test {

class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    ScratchFolder& Folder() noexcept { return folder_; }
    // What APPDATA now says (no trailing backslash, as Windows writes it).
    const std::wstring& AppData() const noexcept { return app_data_; }
    // What GetTempPathW now answers (with its trailing backslash).
    const std::wstring& Temp() const noexcept { return temp_; }

    // Sets a variable for the C runtime and for Windows; an empty value removes it.
    static void SetVariable(const std::wstring& name, const std::wstring& value);

private:
    struct Saved {
        std::wstring name;
        std::optional<std::wstring> runtime_value;  // as _wgetenv saw it
        std::optional<std::wstring> system_value;   // as GetEnvironmentVariableW saw it
    };
    void Save(const std::wstring& name);

    ScratchFolder folder_;
    std::wstring app_data_;
    std::wstring temp_;
    std::vector<Saved> saved_;
};

}  // namespace vrp::test
