#include "support/AddinContext.h"

#include "support/DiagnosticLog.h"
#include "support/LanguageLibrary.h"

#include <algorithm>
#include <utility>
#include <vector>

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
std::vector<AddinContext*> g_connections;  // oldest first

ui::UiContext& CurrentUi() noexcept { return CurrentAddinContext().ui; }

// The UI layer reads the UI part of the context in force; set before anything can ask.
[[maybe_unused]] const bool g_ui_source_set = (ui::SetUiContextSource(CurrentUi), true);

}  // namespace

AddinContext::AddinContext()
    : libraries_(std::make_shared<LanguageLibraries>()),
      log_(std::make_shared<DiagnosticLogFile>()),
      shown_box_(std::make_shared<ShownMessageBox*>(nullptr)) {}

AddinContext::AddinContext(const AddinContext& environment) = default;

AddinContext::~AddinContext() = default;

void AddinContext::OverrideAddinFolder(std::wstring folder) {
    auto libraries = std::make_shared<LanguageLibraries>();
    addin_folder_ = std::move(folder);
    libraries_ = std::move(libraries);
}

AddinContext& CurrentAddinContext() noexcept {
    if (g_current) return *g_current;
    return g_connections.empty() ? ProcessContext() : *g_connections.back();
}

AddinContextScope::AddinContextScope(AddinContext& context) noexcept : previous_(g_current) { g_current = &context; }

AddinContextScope::~AddinContextScope() { g_current = previous_; }

ConnectionContext::ConnectionContext() : context_(CurrentAddinContext()), under_scope_(g_current != nullptr) {
    g_connections.push_back(&context_);
}

ConnectionContext::~ConnectionContext() {
    const bool newest = !g_connections.empty() && g_connections.back() == &context_;
    g_connections.erase(std::remove(g_connections.begin(), g_connections.end(), &context_), g_connections.end());
    // Texts asked for after the connection ended (a box still up, the next connection's first
    // steps) come in the language it read last, as they did while it lasted.
    // Under a test's scope the connection read its language into the test's context instead.
    if (!newest || under_scope_) return;
    AddinContext& next = g_connections.empty() ? ProcessContext() : *g_connections.back();
    try {
        next.language = context_.language;
    } catch (...) {
    }
}

}  // namespace vrp
