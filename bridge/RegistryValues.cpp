#include "bridge/RegistryValues.h"

#include "com/UniqueAny.h"
#include "support/DiagnosticLog.h"

#include <algorithm>
#include <vector>

namespace vrp {

bool GetRegistryValue(HKEY root, const std::wstring& key, const std::wstring& value_name, std::wstring& out) {
    LogMessage(L"GetRegistryValue");
    LogRegistryRoot(root);
    LogMessage(key);
    LogMessage(value_name);

    UniqueHkey opened;
    if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, opened.put()) != ERROR_SUCCESS) return false;

    DWORD size = 0;
    if (::RegQueryValueExW(opened.get(), value_name.c_str(), nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return false;
    std::vector<BYTE> data(size);
    if (::RegQueryValueExW(opened.get(), value_name.c_str(), nullptr, nullptr, data.data(), &size) != ERROR_SUCCESS)
        return false;
    opened.reset();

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
    opened.reset();
    if (status != ERROR_SUCCESS) {
        LogMessage(L"SetRegistryValue failed");
        return false;
    }
    LogMessage(L"SetRegistryValue Successfully");
    return true;
}

}  // namespace vrp
