#include "support/ResourceLibraryScope.h"

#include "support/LanguageLibrary.h"
#include "com/ThisModule.h"
#include "ui/ResourceModule.h"

namespace vrp {
namespace {

// Process-wide, used on the host's UI thread only.
std::wstring g_language_name;
HINSTANCE g_base_resource_module = nullptr;
int g_scope_depth = 0;

}  // namespace

const std::wstring& CurrentLanguageName() noexcept { return g_language_name; }

void SetCurrentLanguageName(std::wstring language) { g_language_name = std::move(language); }

std::wstring ResourceLibraryPath() { return FindLanguageLibrary(g_language_name).path; }

ResourceLibraryScope::ResourceLibraryScope() {
    // Looked up first: it may throw, and nothing has changed yet then.
    const HMODULE library = FindLanguageLibrary(g_language_name).module;

    previous_module_ = ui::CurrentResourceModule();
    if (!g_base_resource_module) {
        g_base_resource_module = previous_module_;
        previous_module_ = nullptr;
    }
    if (previous_module_ == g_base_resource_module) previous_module_ = nullptr;

    loaded_library_ = library;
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
    std::wstring text = ui::LoadResourceText(id);
    if (text.empty() && scope.library()) text = ui::LoadModuleText(ThisModule(), id);
    return text;
}

int ResourceLibraryScopeDepth() noexcept { return g_scope_depth; }

}  // namespace vrp
