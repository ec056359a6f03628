#include "support/ResourceLibraryScope.h"

#include "support/AddinContext.h"
#include "support/LanguageLibrary.h"
#include "com/ThisModule.h"
#include "ui/ResourceModule.h"

namespace vrp {

const std::wstring& CurrentLanguageName() noexcept { return CurrentAddinContext().language; }

void SetCurrentLanguageName(std::wstring language) { CurrentAddinContext().language = std::move(language); }

std::wstring ResourceLibraryPath() { return FindLanguageLibrary(CurrentLanguageName()).path; }

ResourceLibraryScope::ResourceLibraryScope() {
    AddinContext& context = CurrentAddinContext();
    // Looked up first: it may throw, and nothing has changed yet then.
    const HMODULE library = FindLanguageLibrary(context.language).module;

    previous_module_ = ui::CurrentResourceModule();
    if (!context.base_resource_module) {
        context.base_resource_module = previous_module_;
        previous_module_ = nullptr;
    }
    // Null stands for the base module, which the destructor takes from the context.
    if (previous_module_ == context.base_resource_module) previous_module_ = nullptr;

    loaded_library_ = library;
    if (loaded_library_) ui::SetCurrentResourceModule(loaded_library_);
    ++context.resource_scope_depth;
}

ResourceLibraryScope::~ResourceLibraryScope() {
    AddinContext& context = CurrentAddinContext();
    // The last scope to close returns to the base, whatever module it had recorded. The base
    // itself stays in the context for later scopes.
    if (--context.resource_scope_depth == 0) previous_module_ = nullptr;
    if (previous_module_)
        ui::SetCurrentResourceModule(previous_module_);
    else if (context.base_resource_module)
        ui::SetCurrentResourceModule(context.base_resource_module);
}

// What a scope would load, without opening one: texts are loaded one by one in many places, and
// the scope's bookkeeping would cost more than the text.
std::wstring LoadResourceString(UINT id) {
    const HMODULE library = FindLanguageLibrary(CurrentLanguageName()).module;
    if (!library) return ui::LoadResourceText(id);
    std::wstring text = ui::LoadModuleText(library, id);
    if (text.empty()) text = ui::LoadModuleText(ThisModule(), id);
    return text;
}

int ResourceLibraryScopeDepth() noexcept { return CurrentAddinContext().resource_scope_depth; }

}  // namespace vrp
