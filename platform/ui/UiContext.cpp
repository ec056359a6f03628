#include "ui/UiContext.h"

namespace vrp::ui {
namespace {

// Touched on the host's UI thread only.
UiContext g_process_context;
UiContext* g_current = &g_process_context;

}  // namespace

UiContext& CurrentUiContext() noexcept { return *g_current; }

UiContextScope::UiContextScope(UiContext& context) noexcept : previous_(g_current) { g_current = &context; }

UiContextScope::~UiContextScope() { g_current = previous_; }

}  // namespace vrp::ui
