/*
 * Points one registry value under HKLM at a folder for as long as a ViewerInstall lives, then
 * undoes that. The constructor saves the old value and notes which keys on the path are absent
 * before it writes; the destructor works from those notes, and does nothing unless changed_ was
 * set. The free functions derive the edition, the year and the journal path from ProgIDs, a
 * version text and the environment.
 */
#include "sim/host/ViewerInstall.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

namespace vrp::sim {
namespace {

bool KeyExists(const std::wstring& key) {
    UniqueHkey opened;
    return ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, opened.put()) == ERROR_SUCCESS;
}

// A missing value gives nullopt but an empty string gives an engaged optional, so the destructor
// can tell "delete it" from "write back an empty text".
std::optional<std::wstring> ReadValue(const std::wstring& key, const std::wstring& value_name) {
    wchar_t text[1024] = {};
    DWORD size = sizeof text - sizeof(wchar_t), type = 0;
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), value_name.c_str(), RRF_RT_REG_SZ, &type, text, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(text);
}

bool WriteValue(const std::wstring& key, const std::wstring& value_name, const std::wstring& value) {
    UniqueHkey opened;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, opened.put(),
                          nullptr) != ERROR_SUCCESS)
        return false;
    // The size is in bytes and counts the terminator: a folder of 4 characters is stored as (4 +
    // 1) * 2 = 10 bytes.
    return ::RegSetValueExW(opened.get(), value_name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

void DeleteValue(const std::wstring& key, const std::wstring& value_name) {
    UniqueHkey opened;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_SET_VALUE, opened.put()) == ERROR_SUCCESS)
        ::RegDeleteValueW(opened.get(), value_name.c_str());
}

}  // namespace

const CamEdition& AnsweringEdition(const std::vector<std::wstring>& prog_ids) noexcept {
    // The table's order decides, not that of prog_ids: when the second and third rows both match,
    // the second is returned.
    for (const CamEdition& edition : kCamEditions)
        if (std::find(prog_ids.begin(), prog_ids.end(), edition.prog_id) != prog_ids.end()) return edition;
    return kCamEditions[0];
}

CamYear CamVersionYear(const std::wstring& version_text) {
    // "Tornix 2026" leaves " 2026", and wcstol skips the blank. A text of five characters or fewer
    // is read whole; one that yields no number gives 0.
    const std::wstring tail = version_text.size() > 5 ? version_text.substr(version_text.size() - 5) : version_text;
    return static_cast<CamYear>(std::wcstol(tail.c_str(), nullptr, 10));
}

std::wstring ViewerJournalPath(const std::wstring& viewer_folder) {
    const wchar_t* chosen = ::_wgetenv(L"TXVERRANO_JOURNAL");
    if (chosen && *chosen) return chosen;
    return viewer_folder + L"\\TXVerrano.journal.txt";
}

ViewerInstall::ViewerInstall(std::wstring folder, const CamSetting& install, CamYear version, Print print)
    : key_(CamSettingKey(install.key, version)), value_name_(install.value_name), folder_(std::move(folder)) {
    // Read before anything is deleted or written, or the old value would be lost.
    previous_ = ReadValue(key_, value_name_);
    const std::wstring shown = L"HKLM\\" + key_ + L" \"" + value_name_ + L"\"";
    if (folder_.empty()) {
        if (previous_) DeleteValue(key_, value_name_);
        changed_ = previous_.has_value();
        if (print) print(L"viewer: no " + shown + L" for this run: the viewer counts as not installed");
        return;
    }
    // Remember the keys that are made here, to take them away again.
    for (size_t end = key_.find(L'\\'); ; end = key_.find(L'\\', end + 1)) {
        // For A\B\C the parts are A, A\B and A\B\C. They are tested before WriteValue, because
        // RegCreateKeyExW creates all missing levels at once.
        const std::wstring part = key_.substr(0, end);
        if (!KeyExists(part)) created_keys_.push_back(part);
        if (end == std::wstring::npos) break;
    }
    changed_ = WriteValue(key_, value_name_, folder_);
    if (print) print(changed_ ? L"viewer: " + shown + L" = " + folder_ : L"viewer: cannot write " + shown);
}

ViewerInstall::~ViewerInstall() {
    if (!changed_) return;
    if (previous_) WriteValue(key_, value_name_, *previous_);
    else DeleteValue(key_, value_name_);
    // Deepest first: RegDeleteKeyW refuses a key that still has subkeys.
    for (auto it = created_keys_.rbegin(); it != created_keys_.rend(); ++it)
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, it->c_str());  // fails, as wanted, when something else is in it
}

}  // namespace vrp::sim
