#pragma once
// The add-in's only way into the registry: read or write one text value of an existing key,
// logging what it does. Keys are never created.
#include <windows.h>
#include <string>

namespace vrp {

// A string value (REG_SZ, or REG_EXPAND_SZ with its environment variables expanded) up to its
// first null or its end. A value of any other type reads as missing. out untouched on failure.
bool GetRegistryValue(HKEY root, const std::wstring& key, const std::wstring& value_name, std::wstring& out);

// What a read found: text; nothing there (no key, or no value of that name); or a value that is
// there but cannot be read as text (another type, an expansion that failed, a read refused).
enum class RegistryRead { Text, Missing, Unreadable };
// GetRegistryValue, telling a value that is missing from one that cannot be read.
RegistryRead ReadRegistryText(HKEY root, const std::wstring& key, const std::wstring& value_name, std::wstring& out);

// Writes text as REG_SZ into an existing key.
bool SetRegistryValue(HKEY root, const std::wstring& key, const std::wstring& value_name, const std::wstring& text);

}  // namespace vrp
