#include "bridge/RegistryValues.h"

#include "com/UniqueAny.h"
#include "support/DiagnosticLog.h"

#include <algorithm>
#include <vector>

namespace vrp {
namespace {

// An empty key name opens the root itself, and a predefined root must never be closed.
void CloseKey(UniqueHkey& key, HKEY root) noexcept {
    if (key.get() == root)
        (void)key.release();
    else
        key.reset();
}

}  // namespace

bool GetRegistryValue(HKEY root, const std::wstring& key, const std::wstring& value_name, std::wstring& out) {
    LogMessage(L"GetRegistryValue");
    LogRegistryRoot(root);
    LogMessage(key);
    LogMessage(value_name);

    UniqueHkey opened;
    if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, opened.put()) != ERROR_SUCCESS) return false;

    DWORD size = 0;
    const LSTATUS sized = ::RegQueryValueExW(opened.get(), value_name.c_str(), nullptr, nullptr, nullptr, &size);
    std::vector<BYTE> data(sized == ERROR_SUCCESS ? size : 0);
    const LSTATUS read = sized == ERROR_SUCCESS
                             ? ::RegQueryValueExW(opened.get(), value_name.c_str(), nullptr, nullptr, data.data(), &size)
                             : sized;
    CloseKey(opened, root);
    if (read != ERROR_SUCCESS) return false;

    // Whatever the value's type, its bytes are read as UTF-16; a trailing odd byte is no character.
    const auto* chars = reinterpret_cast<const wchar_t*>(data.data());
    const size_t count = std::min<size_t>(size, data.size()) / sizeof(wchar_t);
    std::wstring text(chars, std::find(chars, chars + count, L'\0'));

    out = text;
    LogMessage(text);
    return true;
}

bool SetRegistryValue(HKEY root, const std::wstring& key, const std::wstring& value_name, const std::wstring& text) {
    LogMessage(L"SetRegistryValue");
    LogRegistryRoot(root);
    LogMessage(key);
    LogMessage(value_name);
    LogMessage(text);

    UniqueHkey opened;
    if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_SET_VALUE, opened.put()) != ERROR_SUCCESS) {
        LogMessage(L"SetRegistryValue failed");
        return false;
    }
    const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    const LSTATUS status = ::RegSetValueExW(opened.get(), value_name.c_str(), 0, REG_SZ,
                                            reinterpret_cast<const BYTE*>(text.c_str()), bytes);
    CloseKey(opened, root);
    if (status != ERROR_SUCCESS) {
        LogMessage(L"SetRegistryValue failed");
        return false;
    }
    LogMessage(L"SetRegistryValue Successfully");
    return true;
}

}  // namespace vrp
