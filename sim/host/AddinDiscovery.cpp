/*
 * Reads add-in registrations from the registry in two independent steps: ListAddins walks one
 * year's subkeys and keeps those named as class ids, and FindInprocServer looks up the DLL path
 * and threading model of one class id. Neither keeps state between calls. Values go through two
 * small readers that turn a failed read or a wrong type into an empty string or no number, so one
 * bad value does not stop a listing.
 */
#include "sim/host/AddinDiscovery.h"

#include "com/GuidText.h"
#include "com/UniqueAny.h"

#include <objbase.h>

namespace vrp::sim {
namespace {

// Text values only (REG_SZ, REG_EXPAND_SZ as stored); anything else is missing.
std::wstring ReadText(HKEY key, const wchar_t* name) {
    DWORD type = 0, size = 0;
    if (::RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ) return {};
    // The extra character leaves room for an odd trailing byte. "Foo" stored with its null is 8
    // bytes: 5 characters are allocated, 4 remain after the second query, and the loop trims the
    // null.
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS)
        return {};
    text.resize(size / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

std::optional<DWORD> ReadNumber(HKEY key, const wchar_t* name) {
    DWORD type = 0, value = 0, size = sizeof value;
    if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        return std::nullopt;
    return value;
}

}  // namespace

std::wstring AddinsKeyPath(long year) {
    return L"SOFTWARE\\SolidWorks\\SolidWorks " + std::to_wstring(year) + L"\\AddIns";
}

std::vector<ListedAddin> ListAddins(long year, std::wstring* error) {
    std::vector<ListedAddin> listed;
    UniqueHkey addins;
    const LONG opened = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, AddinsKeyPath(year).c_str(), 0, KEY_READ, addins.put());
    if (opened != ERROR_SUCCESS) {
        // A missing key is an ordinary empty result and leaves *error untouched.
        if (error && opened != ERROR_FILE_NOT_FOUND) *error = L"cannot open it (error " + std::to_wstring(opened) + L")";
        return listed;
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD length = 256;
        if (::RegEnumKeyExW(addins.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        ListedAddin entry;
        entry.key.assign(name, length);
        // Only class ids: CLSIDFromString would also look a ProgID up.
        if (FAILED(::IIDFromString(entry.key.c_str(), &entry.clsid))) continue;
        UniqueHkey key;
        // An entry whose subkey cannot be opened is still listed, with empty texts and no number.
        if (::RegOpenKeyExW(addins.get(), entry.key.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS) {
            entry.title = ReadText(key.get(), L"Title");
            entry.description = ReadText(key.get(), L"Description");
            entry.default_value = ReadNumber(key.get(), nullptr);
        }
        listed.push_back(std::move(entry));
    }
    return listed;
}

std::optional<InprocServer> FindInprocServer(REFCLSID clsid) {
    UniqueHkey key;
    const std::wstring path = L"CLSID\\" + GuidText(clsid) + L"\\InprocServer32";
    if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return std::nullopt;
    InprocServer server{ReadText(key.get(), nullptr), ReadText(key.get(), L"ThreadingModel")};
    if (server.path.empty()) return std::nullopt;
    return server;
}

}  // namespace vrp::sim
