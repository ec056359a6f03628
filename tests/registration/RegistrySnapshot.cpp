/*
 * Reads registry trees into a map from full path to printed values, and compares two such maps.
 * AddToSnapshot opens the starting key and AddKey walks down from it, with Printed turning each
 * value into text. Differences and Extract then work on the maps alone. Keys that cannot be found
 * at the start add nothing, whereas a subkey that cannot be opened during the walk leaves a marked
 * entry.
 */
#include "tests/registration/RegistrySnapshot.h"

#include "com/Strings.h"
#include "com/UniqueAny.h"

#include <cwctype>
#include <vector>

namespace vrp::test {
namespace {

// size is the number of bytes the value really has; data may be longer.
std::wstring Printed(DWORD type, const std::vector<BYTE>& data, DWORD size) {
    if (type == REG_SZ) {
        // The size counts bytes and usually includes the terminator, but a REG_SZ may be stored
        // without one or with several. Dropping all trailing nulls makes these print alike.
        std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), size / sizeof(wchar_t));
        while (!text.empty() && text.back() == L'\0') text.pop_back();
        return L"s:" + text;
    }
    // A REG_DWORD of any other size falls through to "type 4" instead of being read past its data.
    if (type == REG_DWORD && size == sizeof(DWORD)) return L"d:" + std::to_wstring(*reinterpret_cast<const DWORD*>(data.data()));
    return L"type " + std::to_wstring(type);
}

void AddKey(RegistrySnapshot& snapshot, HKEY key, const std::wstring& name) {
    // Indexing creates the entry, so a key without values is recorded as well.
    KeyValues& values = snapshot[name];
    for (DWORD i = 0;; ++i) {
        wchar_t value_name[16384];
        DWORD name_length = 16384, type = 0, size = 0;
        // This call fetches only the type and the data size. It also overwrites name_length with
        // the length of the name, so the buffer size has to be set again before the second call.
        if (::RegEnumValueW(key, i, value_name, &name_length, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        // The spare bytes keep the buffer non-empty when a value has no data.
        std::vector<BYTE> data(size + sizeof(wchar_t));
        name_length = 16384;
        if (::RegEnumValueW(key, i, value_name, &name_length, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
            break;
        values[std::wstring(value_name, name_length)] = Printed(type, data, size);
    }
    std::vector<std::wstring> subkeys;
    for (DWORD i = 0;; ++i) {
        wchar_t subkey[256];
        DWORD length = 256;
        if (::RegEnumKeyExW(key, i, subkey, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        subkeys.emplace_back(subkey, length);
    }
    for (const std::wstring& subkey : subkeys) {
        UniqueHkey child;
        if (::RegOpenKeyExW(key, subkey.c_str(), 0, KEY_READ, child.put()) == ERROR_SUCCESS)
            AddKey(snapshot, child.get(), name + L"\\" + subkey);
        else
            snapshot[name + L"\\" + subkey][L"(unreadable)"] = L"";
    }
}

// With the prefix HKCU\Probe, hkcu\probe\Named matches but HKCU\Probes does not: after the prefix
// the path must end or go on with a backslash.
bool StartsWithSegment(const std::wstring& path, const std::wstring& prefix) {
    if (path.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::towlower(path[i]) != std::towlower(prefix[i])) return false;
    return path.size() == prefix.size() || path[prefix.size()] == L'\\';
}

std::string Describe(const KeyValues& values) {
    std::string text;
    for (const auto& [name, value] : values)
        text += " [" + ToUtf8(name.empty() ? L"(default)" : name) + "]=\"" + ToUtf8(value) + "\"";
    return text.empty() ? " (no values)" : text;
}

}  // namespace

void AddToSnapshot(RegistrySnapshot& snapshot, HKEY root, const std::wstring& label, const std::wstring& path) {
    if (path.empty()) {
        // Collected apart, so that erasing the root's own entry cannot remove one the caller's
        // snapshot already had under that label.
        RegistrySnapshot below;
        AddKey(below, root, label);
        below.erase(label);
        snapshot.merge(below);
        return;
    }
    UniqueHkey key;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return;
    AddKey(snapshot, key.get(), label + L"\\" + path);
}

RegistrySnapshot TakeSnapshot(HKEY root, const std::wstring& label, const std::wstring& path) {
    RegistrySnapshot snapshot;
    AddToSnapshot(snapshot, root, label, path);
    return snapshot;
}

RegistrySnapshot Extract(RegistrySnapshot& snapshot, const std::wstring& prefix) {
    RegistrySnapshot taken;
    for (auto it = snapshot.begin(); it != snapshot.end();) {
        if (StartsWithSegment(it->first, prefix)) {
            taken.insert(*it);
            it = snapshot.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

// Paths and value names are compared with regard to case, although the registry itself ignores it.
std::string Differences(const RegistrySnapshot& expected, const RegistrySnapshot& actual) {
    std::string text;
    for (const auto& [key, values] : expected) {
        const auto found = actual.find(key);
        if (found == actual.end())
            text += "missing " + ToUtf8(key) + Describe(values) + "\n";
        else if (found->second != values)
            text += "differs " + ToUtf8(key) + ":" + Describe(found->second) + "; expected" + Describe(values) + "\n";
    }
    for (const auto& [key, values] : actual)
        if (!expected.contains(key)) text += "unexpected " + ToUtf8(key) + Describe(values) + "\n";
    return text;
}

}  // namespace vrp::test
