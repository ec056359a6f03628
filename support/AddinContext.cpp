#include "support/AddinContext.h"

#include "support/LanguageLibrary.h"

#include <utility>

namespace vrp {
namespace {

// Never destroyed: the libraries mapped for the process stay mapped, since texts, dialogs and
// bitmaps handed out may still come from them, and nothing is freed while the DLL unloads.
AddinContext& ProcessContext() {
    static AddinContext* const context = new AddinContext();
    return *context;
}

// Touched on the host's UI thread only.
AddinContext* g_current = nullptr;

}  // namespace

AddinContext::AddinContext() : libraries_(std::make_shared<LanguageLibraries>()) {}

void AddinContext::OverrideAddinFolder(std::wstring folder) {
    auto libraries = std::make_shared<LanguageLibraries>();
    addin_folder_ = std::move(folder);
    libraries_ = std::move(libraries);
}

AddinContext& CurrentAddinContext() noexcept { return g_current ? *g_current : ProcessContext(); }

AddinContextScope::AddinContextScope(AddinContext& context) noexcept : previous_(g_current) { g_current = &context; }

AddinContextScope::~AddinContextScope() { g_current = previous_; }

}  // namespace vrp
