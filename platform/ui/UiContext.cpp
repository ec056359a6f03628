#include "ui/UiContext.h"

namespace vrp::ui {
namespace {

// Touched on the host's UI thread only.
UiContext g_process_context;
UiContext* g_current = nullptr;
UiContextSource g_source = nullptr;

}  // namespace

UiContext& CurrentUiContext() noexcept {
    if (g_current) return *g_current;
    return g_source ? g_source() : g_process_context;
}

void SetUiContextSource(UiContextSource source) noexcept { g_source = source; }

UiContextScope::UiContextScope(UiContext& context) noexcept : previous_(g_current) { g_current = &context; }

UiContextScope::~UiContextScope() { g_current = previous_; }

}  // namespace vrp::ui
