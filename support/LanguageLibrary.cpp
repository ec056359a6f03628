#include "support/LanguageLibrary.h"

#include "support/AddinContext.h"
#include "support/AddinFolder.h"
#include "support/NVFileAndFolderUtilities.h"
#include "ui/ResourceModule.h"
#include "ResourceIds.h"

#include <array>
#include <vector>

namespace vrp {
namespace {

// Every message box's title: a library without it is not one of ours (a foreign DLL, or a file
// that only happens to be called VRPRes.dll).
constexpr UINT kSentinelTextId = IDS_TITLE;

constexpr DWORD kDataOnly = LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE;

bool SamePath(const std::wstring& a, const std::wstring& b) noexcept {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                  TRUE) == CSTR_EQUAL;
}

bool EqualsAscii(std::wstring_view text, std::wstring_view upper) noexcept {
    if (text.size() != upper.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
        if (c != upper[i]) return false;
    }
    return true;
}

bool IsDeviceName(std::wstring_view name) noexcept {
    // "NUL.txt" and "NUL  " name the device too: only what comes before the first dot counts,
    // without trailing spaces.
    std::wstring_view stem = name.substr(0, name.find(L'.'));
    while (!stem.empty() && stem.back() == L' ') stem.remove_suffix(1);
    static constexpr std::array<std::wstring_view, 6> kPlain = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (std::wstring_view device : kPlain)
        if (EqualsAscii(stem, device)) return true;
    if (stem.size() != 4) return false;
    const wchar_t digit = stem[3];
    const bool numbered = (digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' ||
                          digit == L'\u00B3';
    return numbered && (EqualsAscii(stem.substr(0, 3), L"COM") || EqualsAscii(stem.substr(0, 3), L"LPT"));
}

}  // namespace

bool IsLanguageFolderName(std::wstring_view name) {
    if (name.empty() || name.size() > 255) return false;
    for (wchar_t c : name)
        if (c < 0x20 || std::wstring_view(L"<>:\"/\\|?*").find(c) != std::wstring_view::npos) return false;
    if (name.find(L"..") != std::wstring_view::npos) return false;
    if (name.back() == L'.' || name.back() == L' ') return false;
    return !IsDeviceName(name);
}

// The library at path, mapped on the first request for that path only.
HMODULE LanguageLibraries::MapOnce(const std::wstring& path) {
    for (const MappedPath& known : paths_)
        if (SamePath(known.path, path)) return known.module;
    paths_.reserve(paths_.size() + 1);

    // Only an existing file is mapped: for a path that does not exist, Wine hands back an
    // already loaded module of the same name from another folder.
    HMODULE module = FileExists(path) ? ::LoadLibraryExW(path.c_str(), nullptr, kDataOnly) : nullptr;
    if (module && ui::LoadModuleText(module, kSentinelTextId).empty()) {
        ::FreeLibrary(module);  // nothing of it was handed out
        module = nullptr;
    }
    paths_.push_back({path, module});  // capacity reserved above: cannot throw
    return module;
}

LanguageLibrary LanguageLibraries::Resolve(const std::wstring& folder, const std::wstring& language) {
    // Without the add-in's own folder a relative path would load from the current directory.
    if (folder.empty()) return {};
    for (const std::wstring& candidate : {IsLanguageFolderName(language) ? language : std::wstring(), std::wstring(L"english")}) {
        if (candidate.empty()) continue;
        std::wstring path = folder + L"lang\\" + candidate + L"\\VRPRes.dll";
        if (HMODULE module = MapOnce(path)) return {module, std::move(path)};
    }
    return {};
}

const LanguageLibrary* LanguageLibraries::Known(const std::wstring& language) const noexcept {
    return resolved_ && resolved_language_ == language ? &resolved_library_ : nullptr;
}

const LanguageLibrary& LanguageLibraries::Find(const std::wstring& folder, const std::wstring& language) {
    if (const LanguageLibrary* known = Known(language)) return *known;
    LanguageLibrary found = Resolve(folder, language);
    resolved_language_ = language;
    resolved_library_ = std::move(found);
    resolved_ = true;
    return resolved_library_;
}

void LanguageLibraries::Forget() noexcept {
    for (const MappedPath& known : paths_)
        if (known.module) ::FreeLibrary(known.module);
    paths_.clear();
    resolved_ = false;
    resolved_language_.clear();
    resolved_library_ = {};
}

const LanguageLibrary& FindLanguageLibrary(const std::wstring& language) {
    LanguageLibraries& libraries = CurrentAddinContext().Libraries();
    // Every text by id asks: the folder is looked up only when the answer is not known yet.
    if (const LanguageLibrary* known = libraries.Known(language)) return *known;
    return libraries.Find(GetAddinFolder(), language);
}

void ForgetLanguageLibraries() noexcept { CurrentAddinContext().Libraries().Forget(); }

}  // namespace vrp
