#pragma once
// Registry contents as plain data, so that a whole registration can be compared with what it
// should have written in one go: every key by its path, with its values printed by type.
#include <windows.h>

#include <map>
#include <string>

namespace vrp::test {

// Value name ("" for the default value) -> "s:text" (REG_SZ), "d:123" (REG_DWORD) or "type N".
using KeyValues = std::map<std::wstring, std::wstring>;
// "HKCR\CLSID\{...}" -> its values. Keys without values appear with none.
using RegistrySnapshot = std::map<std::wstring, KeyValues>;

// Adds root\path and every key below it, named label\path\...; the root itself when path is
// empty is not an entry. Nothing when the key is not there.
void AddToSnapshot(RegistrySnapshot& snapshot, HKEY root, const std::wstring& label, const std::wstring& path = {});
RegistrySnapshot TakeSnapshot(HKEY root, const std::wstring& label, const std::wstring& path = {});

// Moves the entries whose path starts with prefix (case-insensitive, whole segments) from
// snapshot into the result.
RegistrySnapshot Extract(RegistrySnapshot& snapshot, const std::wstring& prefix);

// One line per missing, unexpected or different key; empty when both are the same.
std::string Differences(const RegistrySnapshot& expected, const RegistrySnapshot& actual);

}  // namespace vrp::test
