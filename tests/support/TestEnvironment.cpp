/*
 * Moves APPDATA, TMP and TEMP into a scratch folder and puts them back later. The constructor
 * makes that folder while the old temp path still applies, saves the variables and only then
 * overwrites them; the destructor writes the saved values back before the folder member is
 * destroyed. The C runtime's copy of the environment and that of Windows are saved and set
 * separately.
 */
#include "tests/support/TestEnvironment.h"

#include <windows.h>

#include <cstdlib>

namespace vrp::test {
namespace {

std::optional<std::wstring> SystemValue(const std::wstring& name) {
    const DWORD size = ::GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    if (size == 0) return std::nullopt;
    // size includes the terminator, the second call's result does not: a four-character value
    // gives 5, then 4, which trims the string.
    std::wstring value(size, L'\0');
    value.resize(::GetEnvironmentVariableW(name.c_str(), value.data(), size));
    return value;
}

std::optional<std::wstring> RuntimeValue(const std::wstring& name) {
    const wchar_t* value = ::_wgetenv(name.c_str());
    return value ? std::optional<std::wstring>(value) : std::nullopt;
}

}  // namespace

TestEnvironment::TestEnvironment() : folder_(L"vrp-env") {
    app_data_ = folder_.CreateFolder(L"AppData");
    app_data_.pop_back();
    temp_ = folder_.CreateFolder(L"Temp");
    for (const wchar_t* name : {L"APPDATA", L"TMP", L"TEMP"}) Save(name);
    SetVariable(L"APPDATA", app_data_);
    SetVariable(L"TMP", temp_.substr(0, temp_.size() - 1));
    SetVariable(L"TEMP", temp_.substr(0, temp_.size() - 1));
}

TestEnvironment::~TestEnvironment() {
    // An empty runtime value removes the variable. The Windows value is written last, since
    // _wputenv_s changes that one too.
    for (const auto& saved : saved_) {
        ::_wputenv_s(saved.name.c_str(), saved.runtime_value.value_or(L"").c_str());
        ::SetEnvironmentVariableW(saved.name.c_str(), saved.system_value ? saved.system_value->c_str() : nullptr);
    }
}

void TestEnvironment::Save(const std::wstring& name) { saved_.push_back({name, RuntimeValue(name), SystemValue(name)}); }

void TestEnvironment::SetVariable(const std::wstring& name, const std::wstring& value) {
    ::_wputenv_s(name.c_str(), value.c_str());
    ::SetEnvironmentVariableW(name.c_str(), value.empty() ? nullptr : value.c_str());
}

}  // namespace vrp::test
