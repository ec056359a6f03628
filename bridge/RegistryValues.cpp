#include "bridge/RegistryValues.h"

#include "com/ResultPolicy.h"
#include "com/UniqueAny.h"
#include "support/DiagnosticLog.h"
#include "support/DiagnosticLogDetails.h"

#include <algorithm>
#include <cwchar>
#include <optional>
#include <vector>

namespace vrp {
namespace {

// ExpandEnvironmentStringsW works on counted strings of at most 32767 characters, terminator
// included, for the source and the result alike; a longer source would be cut short silently.
constexpr DWORD kExpandLimit = 32767;
// A value that keeps growing between asking for its size and reading it is given up on.
constexpr int kReadAttempts = 4;

// An empty key name opens the root itself, and a predefined root must never be closed.
void CloseKey(UniqueHkey& key, HKEY root) noexcept {
    if (key.get() == root)
        IgnoreResult(key.release(), "the root stays open for the process");
    else
        key.reset();
}

// The value's type and bytes. The size asked for first may be stale by the time of the read:
// then the read says so (ERROR_MORE_DATA, with the size now needed) and is tried again.
LSTATUS QueryValue(HKEY key, const std::wstring& value_name, DWORD& type, std::vector<BYTE>& data) {
    DWORD size = 0;
    if (const LSTATUS asked = ::RegQueryValueExW(key, value_name.c_str(), nullptr, &type, nullptr, &size);
        asked != ERROR_SUCCESS)
        return asked;
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        // Never a null buffer: with one, a value that grew meanwhile would report success unread.
        data.assign(std::max<DWORD>(size, sizeof(wchar_t)), 0);
        size = static_cast<DWORD>(data.size());
        const LSTATUS read = ::RegQueryValueExW(key, value_name.c_str(), nullptr, &type, data.data(), &size);
        if (read == ERROR_SUCCESS) {
            data.resize(std::min<size_t>(size, data.size()));
            return ERROR_SUCCESS;
        }
        if (read != ERROR_MORE_DATA) return read;
    }
    return ERROR_MORE_DATA;
}

// String data as stored: it need not end in a null character, nor hold a whole number of them.
std::wstring TextOf(const std::vector<BYTE>& data) {
    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
    std::copy_n(data.begin(), text.size() * sizeof(wchar_t), reinterpret_cast<BYTE*>(text.data()));
    text.resize(std::wcslen(text.c_str()));
    return text;
}

std::optional<std::wstring> ExpandEnvironmentText(const std::wstring& text) {
    if (text.size() >= kExpandLimit) return std::nullopt;
    std::wstring expanded(text.size() + 1, L'\0');
    // The environment may change between two calls, so the size needed is asked each time.
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        const DWORD needed =
            ::ExpandEnvironmentStringsW(text.c_str(), expanded.data(), static_cast<DWORD>(expanded.size()));
        if (needed == 0 || needed > kExpandLimit) return std::nullopt;
        if (needed <= expanded.size()) {
            expanded.resize(std::wcslen(expanded.c_str()));
            return expanded;
        }
        expanded.assign(needed, L'\0');
    }
    return std::nullopt;
}

}  // namespace

bool GetRegistryValue(HKEY root, const std::wstring& key, const std::wstring& value_name, std::wstring& out) {
    return ReadRegistryText(root, key, value_name, out) == RegistryRead::Text;
}

RegistryRead ReadRegistryText(HKEY root, const std::wstring& key, const std::wstring& value_name, std::wstring& out) {
    LogMessage(L"GetRegistryValue");
    LogRegistryRoot(root);
    LogMessage(key);
    LogMessage(value_name);

    UniqueHkey opened;
    if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, opened.put()) != ERROR_SUCCESS) return RegistryRead::Missing;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    const LSTATUS read = QueryValue(opened.get(), value_name, type, data);
    CloseKey(opened, root);
    if (read == ERROR_FILE_NOT_FOUND) return RegistryRead::Missing;
    if (read != ERROR_SUCCESS) return RegistryRead::Unreadable;

    // Only string values are text; the bytes of a number or a blob would pass for a path.
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
        wchar_t line[80];
        std::swprintf(line, 80, L"Registry value is not a string (type %lu), taken as missing",
                      static_cast<unsigned long>(type));
        LogMessage(line);
        return RegistryRead::Unreadable;
    }
    std::wstring text = TextOf(data);
    if (type == REG_EXPAND_SZ) {
        std::optional<std::wstring> expanded = ExpandEnvironmentText(text);
        if (!expanded) {
            LogMessage(L"Registry value could not be expanded, taken as missing");
            return RegistryRead::Unreadable;
        }
        text = std::move(*expanded);
    }

    out = text;
    LogMessage(text);
    return RegistryRead::Text;
}

bool SetRegistryValue(HKEY root, const std::wstring& key, const std::wstring& value_name, const std::wstring& text) {
    LogMessage(L"SetRegistryValue");
    LogRegistryRoot(root);
    LogMessage(key);
    LogMessage(value_name);
    LogMessage(text);

    UniqueHkey opened;
    // The key is never created here: a missing key fails the write.
    const LSTATUS open_status = ::RegOpenKeyExW(root, key.c_str(), 0, KEY_SET_VALUE, opened.put());
    if (open_status != ERROR_SUCCESS) {
        LogMessage(L"SetRegistryValue failed");
        LogWin32Result(L"RegOpenKeyExW", static_cast<DWORD>(open_status), L"nothing written");
        return false;
    }
    const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    const LSTATUS status = ::RegSetValueExW(opened.get(), value_name.c_str(), 0, REG_SZ,
                                            reinterpret_cast<const BYTE*>(text.c_str()), bytes);
    CloseKey(opened, root);
    if (status != ERROR_SUCCESS) {
        LogMessage(L"SetRegistryValue failed");
        LogWin32Result(L"RegSetValueExW", static_cast<DWORD>(status), L"nothing written");
        return false;
    }
    LogMessage(L"SetRegistryValue Successfully");
    return true;
}

}  // namespace vrp
