#include "support/LanguageLibrary.h"

#include "com/UniqueAny.h"

#include "support/AddinContext.h"
#include "support/AddinFolder.h"
#include "support/FileNameRules.h"
#include "support/NVFileAndFolderUtilities.h"
#include "ui/ResourceModule.h"
#include "ResourceIds.h"

#include <vector>

namespace vrp {
namespace {

// Every message box's title: a library without it is not one of ours (a foreign DLL, or a file
// that only happens to be called VRPRes.dll).
constexpr UINT kSentinelTextId = IDS_TITLE;

constexpr DWORD kDataOnly = LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE;

}  // namespace

bool IsLanguageFolderName(std::wstring_view name) {
    if (name.empty() || name.size() > 255) return false;
    if (HasCharacterNotAllowedInFileName(name)) return false;
    if (name.find(L"..") != std::wstring_view::npos) return false;
    if (name.back() == L'.' || name.back() == L' ') return false;
    return !IsReservedDeviceName(name);
}

// The library at path, mapped on the first request for that path only.
HMODULE LanguageLibraries::MapOnce(const std::wstring& path) {
    for (const MappedPath& known : paths_)
        if (NamesMatchIgnoringCase(known.path, path)) return known.module.get();

    // Only an existing file is mapped: for a path that does not exist, Wine hands back an
    // already loaded module of the same name from another folder.
    UniqueHmodule module(FileExists(path) ? ::LoadLibraryExW(path.c_str(), nullptr, kDataOnly) : nullptr);
    if (module && ui::LoadModuleText(module.get(), kSentinelTextId).empty())
        module.reset();  // nothing of it was handed out
    const HMODULE mapped = module.get();
    paths_.push_back({path, std::move(module)});
    return mapped;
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
