#include "support/ResourceLibraryScope.h"

#include "support/AddinFolder.h"
#include "support/NVFileAndFolderUtilities.h"
#include "ui/ResourceModule.h"

namespace vrp {
namespace {

// Process-wide, used on the host's UI thread only.
std::wstring g_language_name;
HINSTANCE g_base_resource_module = nullptr;
int g_scope_depth = 0;

std::wstring LibraryPathFor(const std::wstring& folder, const std::wstring& language) {
    return folder + L"lang" + L"\\" + language + L"\\" + L"VRPRes.dll";
}

}  // namespace

const std::wstring& CurrentLanguageName() noexcept { return g_language_name; }

void SetCurrentLanguageName(std::wstring language) { g_language_name = std::move(language); }

std::wstring ResourceLibraryPath() {
    const std::wstring folder = GetAddinFolder();
    // Without the add-in's own folder a relative path would load from the current directory.
    if (folder.empty()) return {};
    std::wstring path = LibraryPathFor(folder, g_language_name);
    if (!FileExists(path)) path = LibraryPathFor(folder, L"english");
    return path;
}

ResourceLibraryScope::ResourceLibraryScope() {
    previous_module_ = ui::CurrentResourceModule();
    if (!g_base_resource_module) {
        g_base_resource_module = previous_module_;
        previous_module_ = nullptr;
    }
    if (previous_module_ == g_base_resource_module) previous_module_ = nullptr;

    // Loaded once per process and never freed: later loads return the same instance, and
    // texts handed out earlier may still point into it.
    // Only an existing file is loaded: Wine would otherwise hand back an already loaded module
    // of the same name from another folder.
    const std::wstring path = ResourceLibraryPath();
    if (FileExists(path)) loaded_library_ = ::LoadLibraryExW(path.c_str(), nullptr, 0);
    if (loaded_library_) ui::SetCurrentResourceModule(loaded_library_);
    ++g_scope_depth;
}

ResourceLibraryScope::~ResourceLibraryScope() {
    if (--g_scope_depth == 0) previous_module_ = nullptr;
    if (previous_module_)
        ui::SetCurrentResourceModule(previous_module_);
    else if (g_base_resource_module)
        ui::SetCurrentResourceModule(g_base_resource_module);
}

std::wstring LoadResourceString(UINT id) {
    ResourceLibraryScope scope;
    return ui::LoadResourceText(id);
}

int ResourceLibraryScopeDepth() noexcept { return g_scope_depth; }

}  // namespace vrp
