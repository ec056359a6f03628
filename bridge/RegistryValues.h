#pragma once
// The add-in's only way into the registry: read or write one text value of an existing key,
// logging what it does. Keys are never created.
#include <windows.h>
#include <string>

namespace vrp {

// A string value (REG_SZ, or REG_EXPAND_SZ with its environment variables expanded) up to its
// first null or its end. A value of any other type reads as missing. out untouched on failure.
bool GetRegistryValue(HKEY root, const std::wstring& key, const std::wstring& value_name, std::wstring& out);

// Writes text as REG_SZ into an existing key.
bool SetRegistryValue(HKEY root, const std::wstring& key, const std::wstring& value_name, const std::wstring& text);

}  // namespace vrp
