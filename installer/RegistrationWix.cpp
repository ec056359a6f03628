// Prints the installer package's registry content from the add-in's own registration, so that
// what the package writes and what DllRegisterServer writes come from one source:
//
//   RegistrationWix.exe <add-in dll> <Registration.wxs> <Registration.sql>
//
// - The class scripts (the table DllRegisterServer runs) become WiX RegistryKey/RegistryValue
//   elements, with the DLL's path as the installer's [#file] reference.
// - What registering the type library writes (TypeLib and Interface keys) is not ours to spell
//   out: the tool registers the DLL's type library into a scratch classes root and copies what
//   landed there.
// - Keys without values and the ForceRemove rule have no element that wixl understands; they go
//   into SQL rows (msibuild -q) for the Registry table ("*": created at install, deleted with
//   everything below at removal) and the RemoveRegistry table ("-": a stale copy is deleted
//   before the new one is written).
#include "addin/AddinClasses.h"
#include "addin/RegistrationScripts.h"
#include "com/Registrar.h"
#include "com/Strings.h"
#include "com/TypeLibRegistration.h"
#include "com/UniqueAny.h"

#include <windows.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace vrp;

constexpr wchar_t kDllFileId[] = L"[#VerranoPublisherAddin.dll]";
constexpr wchar_t kInstallFolder[] = L"[INSTALLFOLDER]";
constexpr wchar_t kComponent[] = L"Registration";
constexpr wchar_t kComponentGuid[] = L"93817F95-0E12-44A2-B764-0A34CC152D66";

struct RegistryValue {
    std::wstring name;
    bool number = false;
    std::wstring text;
    DWORD value = 0;
};

// One key the package writes, by root and full path.
struct PackageKey {
    std::vector<RegistryValue> values;
    bool force_remove = false;
};

// The Registry table's root numbers, and WiX's names for them.
int TableRoot(HKEY root) {
    if (root == HKEY_CLASSES_ROOT) return 0;
    if (root == HKEY_CURRENT_USER) return 1;
    if (root == HKEY_LOCAL_MACHINE) return 2;
    return 3;
}
const wchar_t* WixRoot(int table_root) {
    static const wchar_t* const names[] = {L"HKCR", L"HKCU", L"HKLM", L"HKU"};
    return names[table_root];
}

using KeyMap = std::map<std::pair<int, std::wstring>, PackageKey>;  // (table root, path)

void AddKeyTree(KeyMap& keys, int root, const std::wstring& parent, const reg::Key& key) {
    const std::wstring path = parent.empty() ? key.name : parent + L"\\" + key.name;
    PackageKey& entry = keys[{root, path}];
    entry.force_remove = entry.force_remove || key.rule == reg::KeyRule::ForceRemove;
    for (const reg::Value& value : key.values) {
        RegistryValue& out = entry.values.emplace_back();
        out.name = value.name;
        out.number = value.kind == reg::Value::Kind::Number;
        out.text = value.text;
        out.value = value.number;
    }
    // A NoRemove key that only leads to others is not written for its own sake.
    if (key.rule == reg::KeyRule::NoRemove && key.values.empty()) keys.erase({root, path});
    for (const reg::Key& subkey : key.subkeys) AddKeyTree(keys, root, path, subkey);
}

std::wstring Replace(std::wstring text, const std::wstring& from, const std::wstring& to) {
    if (from.empty()) return text;
    for (size_t at = 0; (at = text.find(from, at)) != std::wstring::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// While it lives, HKEY_CLASSES_ROOT of this process is a scratch key below HKEY_CURRENT_USER.
class ScratchClassesRoot {
public:
    ScratchClassesRoot() {
        path_ = L"Software\\VerranoPublisherBuild\\" + std::to_wstring(::GetCurrentProcessId());
        HKEY key = nullptr;
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr) != ERROR_SUCCESS)
            return;
        key_.reset(key);
        active_ = ::RegOverridePredefKey(HKEY_CLASSES_ROOT, key_.get()) == ERROR_SUCCESS;
    }
    ~ScratchClassesRoot() {
        if (active_) (void)::RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
        key_.reset();
        (void)::RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    }
    ScratchClassesRoot(const ScratchClassesRoot&) = delete;
    ScratchClassesRoot& operator=(const ScratchClassesRoot&) = delete;

    bool active() const noexcept { return active_; }
    HKEY key() const noexcept { return key_.get(); }

private:
    std::wstring path_;
    UniqueHkey key_;
    bool active_ = false;
};

// How many subkeys and values a key has, and the longest name and data among them.
struct KeyInfo {
    DWORD subkeys = 0, values = 0, longest_name = 0, longest_value_name = 0, longest_data = 0;
};

std::optional<KeyInfo> QueryKeyInfo(HKEY key) {
    KeyInfo info;
    if (::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &info.subkeys, &info.longest_name, nullptr, &info.values,
                           &info.longest_value_name, &info.longest_data, nullptr, nullptr) != ERROR_SUCCESS)
        return std::nullopt;
    return info;
}

// A value as the package writes it; none, with the reason on stderr, for a type it cannot carry.
std::optional<RegistryValue> PackageValue(std::wstring name, DWORD type, const std::vector<BYTE>& data, DWORD size,
                                          const std::wstring& path, const std::wstring& module_path,
                                          const std::wstring& module_folder) {
    RegistryValue out;
    out.name = std::move(name);
    if (type == REG_DWORD && size == sizeof(DWORD)) {
        out.number = true;
        out.value = *reinterpret_cast<const DWORD*>(data.data());
    } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
        std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), size / sizeof(wchar_t));
        if (const size_t end = text.find(L'\0'); end != std::wstring::npos) text.resize(end);
        // The module's own path and folder become the installed file and folder.
        text = Replace(text, module_path, kDllFileId);
        if (text == module_folder || text == module_folder + L"\\") text = kInstallFolder;
        out.text = text;
    } else {
        std::fwprintf(stderr, L"RegistrationWix: value %ls of %ls has type %lu, which the package cannot carry\n",
                      out.name.c_str(), path.c_str(), type);
        return std::nullopt;
    }
    return out;
}

bool CopyValues(HKEY key, const KeyInfo& info, PackageKey& entry, const std::wstring& path,
                const std::wstring& module_path, const std::wstring& module_folder) {
    for (DWORD i = 0; i < info.values; ++i) {
        std::wstring name(info.longest_value_name + 1, L'\0');
        std::vector<BYTE> data(info.longest_data + sizeof(wchar_t));
        DWORD name_length = static_cast<DWORD>(name.size());
        DWORD size = static_cast<DWORD>(data.size() - sizeof(wchar_t));
        DWORD type = 0;
        if (::RegEnumValueW(key, i, name.data(), &name_length, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
            return false;
        name.resize(name_length);
        std::optional<RegistryValue> value =
            PackageValue(std::move(name), type, data, size, path, module_path, module_folder);
        if (!value) return false;
        entry.values.push_back(std::move(*value));
    }
    return true;
}

bool CopyTree(HKEY key, const std::wstring& path, KeyMap& keys, const std::wstring& module_path,
              const std::wstring& module_folder);

bool CopySubkeys(HKEY key, const KeyInfo& info, const std::wstring& path, KeyMap& keys,
                 const std::wstring& module_path, const std::wstring& module_folder) {
    for (DWORD i = 0; i < info.subkeys; ++i) {
        std::wstring name(info.longest_name + 1, L'\0');
        DWORD length = static_cast<DWORD>(name.size());
        if (::RegEnumKeyExW(key, i, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return false;
        name.resize(length);
        HKEY child = nullptr;
        if (::RegOpenKeyExW(key, name.c_str(), 0, KEY_READ, &child) != ERROR_SUCCESS) return false;
        UniqueHkey owned(child);
        if (!CopyTree(owned.get(), path.empty() ? name : path + L"\\" + name, keys, module_path, module_folder))
            return false;
    }
    return true;
}

// Copies every key and value below key into keys, as paths below the classes root.
bool CopyTree(HKEY key, const std::wstring& path, KeyMap& keys, const std::wstring& module_path,
              const std::wstring& module_folder) {
    const std::optional<KeyInfo> info = QueryKeyInfo(key);
    if (!info) return false;
    // Keys that only lead to others are created on the way; only keys with values are listed.
    if (!path.empty() && info->values > 0 &&
        !CopyValues(key, *info, keys[{0, path}], path, module_path, module_folder))
        return false;
    return CopySubkeys(key, *info, path, keys, module_path, module_folder);
}

std::wstring Xml(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        switch (c) {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'"': out += L"&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::wstring Sql(const std::wstring& text) { return Replace(text, L"'", L"''"); }

bool WriteFile(const std::wstring& path, const std::wstring& text) {
    FILE* file = nullptr;
    if (_wfopen_s(&file, path.c_str(), L"wb") != 0 || !file) return false;
    const std::string bytes = ToUtf8(text);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

std::wstring WixSource(const KeyMap& keys) {
    std::wstring out =
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        L"<!-- Generated at build time from the add-in's registration (installer/RegistrationWix.cpp). -->\n"
        L"<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">\n  <Fragment>\n"
        L"    <DirectoryRef Id=\"INSTALLFOLDER\">\n";
    out += L"      <Component Id=\"" + std::wstring(kComponent) + L"\" Guid=\"" + kComponentGuid + L"\" Win64=\"yes\">\n";
    bool key_path = false;
    for (const auto& [where, key] : keys) {
        if (key.values.empty()) continue;
        out += L"        <RegistryKey Root=\"" + std::wstring(WixRoot(where.first)) +
               L"\" Key=\"" + Xml(where.second) + L"\">\n";
        for (const RegistryValue& value : key.values) {
            out += L"          <RegistryValue";
            if (!value.name.empty()) out += L" Name=\"" + Xml(value.name) + L"\"";
            out += value.number ? L" Type=\"integer\" Value=\"" + std::to_wstring(value.value) + L"\""
                                : L" Type=\"string\" Value=\"" + Xml(value.text) + L"\"";
            if (!key_path) {
                out += L" KeyPath=\"yes\"";
                key_path = true;
            }
            out += L"/>\n";
        }
        out += L"        </RegistryKey>\n";
    }
    out += L"      </Component>\n    </DirectoryRef>\n"
           L"    <ComponentGroup Id=\"Registration\">\n      <ComponentRef Id=\"Registration\"/>\n"
           L"    </ComponentGroup>\n  </Fragment>\n</Wix>\n";
    return out;
}

std::wstring SqlRows(const KeyMap& keys) {
    // wixl writes no RemoveRegistry table of its own.
    std::wstring out =
        L"CREATE TABLE `RemoveRegistry` (`RemoveRegistry` CHAR(72) NOT NULL, `Root` SHORT NOT NULL, "
        L"`Key` CHAR(255) NOT NULL LOCALIZABLE, `Name` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL "
        L"PRIMARY KEY `RemoveRegistry`)\n";
    int row = 0;
    for (const auto& [where, key] : keys) {
        const std::wstring root = std::to_wstring(where.first);
        const std::wstring path = Sql(where.second);
        if (key.force_remove) {
            out += L"INSERT INTO `RemoveRegistry` (`RemoveRegistry`, `Root`, `Key`, `Name`, `Component_`) VALUES ('vrp_stale_" +
                   std::to_wstring(++row) + L"', " + root + L", '" + path + L"', '-', '" + kComponent + L"')\n";
        }
        if (key.force_remove || key.values.empty()) {
            // "*": the key itself is the installer's, created at install and removed with what
            // lies below it; "+" only creates it.
            const wchar_t* name = key.force_remove ? L"*" : L"+";
            out += L"INSERT INTO `Registry` (`Registry`, `Root`, `Key`, `Name`, `Component_`) VALUES ('vrp_key_" +
                   std::to_wstring(++row) + L"', " + root + L", '" + path + L"', '" + name + L"', '" + kComponent +
                   L"')\n";
        }
    }
    return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fwprintf(stderr, L"usage: RegistrationWix <add-in dll> <Registration.wxs> <Registration.sql>\n");
        return 2;
    }
    wchar_t full[MAX_PATH * 4];
    const DWORD length = ::GetFullPathNameW(argv[1], static_cast<DWORD>(std::size(full)), full, nullptr);
    if (length == 0 || length >= std::size(full)) return 2;
    const std::wstring module_path(full, length);
    const std::wstring module_folder = module_path.substr(0, module_path.find_last_of(L'\\'));

    KeyMap keys;
    const reg::Replacements replacements = {{L"MODULE", kDllFileId}, {L"APPID", kAddinAppId}};
    for (const ClassEntry& entry : AddinClasses()) {
        reg::Script expanded;
        if (FAILED(reg::ExpandScript(entry.script(), replacements, expanded))) {
            std::fwprintf(stderr, L"RegistrationWix: a registration script does not expand\n");
            return 1;
        }
        for (const reg::Root& root : expanded)
            for (const reg::Key& key : root.keys) AddKeyTree(keys, TableRoot(root.root), L"", key);
    }

    {
        ScratchClassesRoot scratch;
        if (!scratch.active()) {
            std::fwprintf(stderr, L"RegistrationWix: cannot set up a scratch classes root\n");
            return 1;
        }
        const HRESULT registered = RegisterTypeLibraryOf(module_path);
        if (FAILED(registered)) {
            std::fwprintf(stderr, L"RegistrationWix: the type library of %ls does not register (0x%08lX)\n",
                          module_path.c_str(), static_cast<unsigned long>(registered));
            return 1;
        }
        if (!CopyTree(scratch.key(), L"", keys, module_path, module_folder)) {
            std::fwprintf(stderr, L"RegistrationWix: cannot read back the type library's registration\n");
            return 1;
        }
    }

    if (!WriteFile(argv[2], WixSource(keys)) || !WriteFile(argv[3], SqlRows(keys))) {
        std::fwprintf(stderr, L"RegistrationWix: cannot write the output files\n");
        return 1;
    }
    return 0;
}
