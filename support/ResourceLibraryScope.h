#pragma once
// While a ResourceLibraryScope lives, every string, dialog and bitmap loaded by numeric id comes
// from the language resource library lang\<language>\VRPRes.dll below the add-in's folder
// (lang\english\VRPRes.dll when the language has none, the add-in's own module when neither
// can be used; see LanguageLibrary.h). Scopes nest: the outermost one puts back the module that
// was current before the first scope opened.
#include <windows.h>
#include <string>

namespace vrp {

class ResourceLibraryScope {
public:
    ResourceLibraryScope();
    ~ResourceLibraryScope();
    ResourceLibraryScope(const ResourceLibraryScope&) = delete;
    ResourceLibraryScope& operator=(const ResourceLibraryScope&) = delete;

    // The library this scope made current, or null when none could be loaded.
    HMODULE library() const noexcept { return loaded_library_; }

private:
    HINSTANCE previous_module_ = nullptr;
    HMODULE loaded_library_ = nullptr;
};

// The host's user-interface language as last read at connection; empty before the first one.
const std::wstring& CurrentLanguageName() noexcept;
void SetCurrentLanguageName(std::wstring language);

// Path of the resource library a scope uses for the current language; empty for none.
std::wstring ResourceLibraryPath();

// The string-table entry of the language resource library, or the add-in's own English one when
// the library lacks it (an older library beside a newer add-in); empty when neither has it.
std::wstring LoadResourceString(UINT id);

// How many scopes are open (for the tests of the nesting rules).
int ResourceLibraryScopeDepth() noexcept;

}  // namespace vrp
