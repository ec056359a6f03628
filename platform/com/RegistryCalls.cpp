/*
 * Thin wrappers that pass std::wstring names to the Win32 registry functions and hand the error
 * code back unchanged, leaving callers to decide what a missing key means. Only the two key
 * deletions check their input first, refusing an empty name.
 */
#include "RegistryCalls.h"

namespace vrp::reg {

LONG CreateKey(HKEY parent, const std::wstring& name, REGSAM access, UniqueHkey& key) noexcept {
    return ::RegCreateKeyExW(parent, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key.put(),
                             nullptr);
}

LONG OpenKey(HKEY parent, const std::wstring& name, REGSAM access, UniqueHkey& key) noexcept {
    return ::RegOpenKeyExW(parent, name.c_str(), 0, access, key.put());
}

LONG SetStringValue(HKEY key, const std::wstring& name, const std::wstring& text) noexcept {
    // REG_SZ data is sized in bytes with its terminating null: "abc" gives (3 + 1) * 2 = 8.
    const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    return ::RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), bytes);
}

LONG SetNumberValue(HKEY key, const std::wstring& name, DWORD number) noexcept {
    return ::RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
}

LONG DeleteValue(HKEY key, const std::wstring& name) noexcept { return ::RegDeleteValueW(key, name.c_str()); }

LONG DeleteTree(HKEY parent, const std::wstring& name) noexcept {
    // RegDeleteTreeW with an empty name would empty the parent itself.
    if (name.empty()) return ERROR_INVALID_PARAMETER;
    return ::RegDeleteTreeW(parent, name.c_str());
}

LONG DeleteKey(HKEY parent, const std::wstring& name) noexcept {
    if (name.empty()) return ERROR_INVALID_PARAMETER;
    // The key's values are deleted with it, so a caller that wants to spare them must look at
    // CountContent first.
    return ::RegDeleteKeyW(parent, name.c_str());
}

// Counts direct subkeys only, not deeper ones.
LONG CountContent(HKEY key, DWORD& subkeys, DWORD& values) noexcept {
    return ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                              nullptr, nullptr);
}

}  // namespace vrp::reg
