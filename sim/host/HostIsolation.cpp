/*
 * Redirects the registry roots and the per-user folder variables of the whole process to scratch
 * places, and undoes it in Restore. The constructor notes each thing in a member as it goes, so
 * Restore can clean up after a complete setup or one that stopped halfway. Both the scratch keys
 * and their removal go through real_current_user_, a handle opened before the roots are
 * redirected.
 */
#include "sim/host/HostIsolation.h"

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace vrp::sim {
namespace {

// Only builds the exception; the caller throws it.
std::runtime_error Failure(const char* what) { return std::runtime_error(std::string("isolation: ") + what); }

UniqueHkey CreateScratchKey(HKEY parent, const std::wstring& path) {
    UniqueHkey key;
    if (::RegCreateKeyExW(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                          key.put(), nullptr) != ERROR_SUCCESS)
        throw Failure("cannot create a scratch key");
    return key;
}

}  // namespace

HostIsolation::HostIsolation() {
    try {
        if (::RegOpenCurrentUser(KEY_ALL_ACCESS, real_current_user_.put()) != ERROR_SUCCESS)
            throw Failure("cannot open the current user's key");
        const std::wstring tag = L"host-" + std::to_wstring(::GetCurrentProcessId());
        // Process 4242 gets "Software\VerranoTests\host-4242", so runs side by side do not share
        // keys or folders.
        key_path_ = L"Software\\VerranoTests\\" + tag;
        (void)::RegDeleteTreeW(real_current_user_.get(), key_path_.c_str());  // an earlier process with our id
        current_user_ = CreateScratchKey(real_current_user_.get(), key_path_ + L"\\HKCU");
        local_machine_ = CreateScratchKey(real_current_user_.get(), key_path_ + L"\\HKLM");
        if (::RegOverridePredefKey(HKEY_CURRENT_USER, current_user_.get()) != ERROR_SUCCESS ||
            ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, local_machine_.get()) != ERROR_SUCCESS)
            throw Failure("cannot redirect the registry roots");

        wchar_t temp[MAX_PATH + 1] = {};
        // Must run before TMP and TEMP are changed below, because GetTempPathW reads them.
        if (!::GetTempPathW(MAX_PATH + 1, temp)) throw Failure("no temp folder");
        folder_ = std::wstring(temp) + L"vrp-" + tag;
        std::error_code error;
        // Clears what an earlier process with the same id may have left.
        std::filesystem::remove_all(folder_, error);
        app_data_ = folder_ + L"\\AppData";
        std::filesystem::create_directories(app_data_, error);
        std::filesystem::create_directories(folder_ + L"\\Temp", error);
        if (error) throw Failure("cannot create the scratch folder");
        SetVariable(L"APPDATA", app_data_);
        SetVariable(L"TMP", folder_ + L"\\Temp");
        SetVariable(L"TEMP", folder_ + L"\\Temp");
    } catch (...) {
        // A constructor that throws gets no destructor call, so the partial setup is undone here
        // before the exception goes on.
        Restore();
        throw;
    }
}

HostIsolation::~HostIsolation() { Restore(); }

// Saves the old value before changing it, with nullopt for a variable that was not set. The value
// is written to both the C runtime's environment and the Windows one, for readers of either.
void HostIsolation::SetVariable(const wchar_t* name, const std::wstring& value) {
    const wchar_t* before = ::_wgetenv(name);
    saved_.emplace_back(name, before ? std::optional<std::wstring>(before) : std::nullopt);
    ::_wputenv_s(name, value.c_str());
    ::SetEnvironmentVariableW(name, value.c_str());
}

// Can run more than once: the list, key path and folder are emptied after use, so a second pass
// finds nothing left to undo.
void HostIsolation::Restore() noexcept {
    // For a variable that was not set before, the empty string removes it from the C runtime's
    // environment and the null pointer from the Windows one.
    for (const auto& [name, value] : saved_) {
        ::_wputenv_s(name.c_str(), value.value_or(L"").c_str());
        ::SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
    }
    saved_.clear();
    ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    // The scratch keys are closed once the roots no longer lead to them and before their tree is
    // deleted.
    current_user_.reset();
    local_machine_.reset();
    if (real_current_user_ && !key_path_.empty()) (void)::RegDeleteTreeW(real_current_user_.get(), key_path_.c_str());
    key_path_.clear();
    if (!folder_.empty()) {
        std::error_code ignored;
        // Errors are dropped, so a file still in use can leave part of the folder behind.
        std::filesystem::remove_all(folder_, ignored);
        folder_.clear();
    }
}

}  // namespace vrp::sim
