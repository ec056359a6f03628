#include "ResourceModule.h"
#include "com/ThisModule.h"
#include "ui/UiContext.h"

namespace vrp::ui {

HINSTANCE CurrentResourceModule() noexcept {
    const HINSTANCE module = CurrentUiContext().resource_module;
    return module ? module : ThisModule();
}

void SetCurrentResourceModule(HINSTANCE module) noexcept { CurrentUiContext().resource_module = module; }

std::wstring LoadResourceText(UINT id) { return LoadModuleText(CurrentResourceModule(), id); }

std::wstring LoadModuleText(HMODULE module, UINT id) {
    // With a zero buffer size LoadStringW hands out a pointer into the read-only resource, so
    // texts of any length load without truncation.
    const wchar_t* text = nullptr;
    const int length = ::LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || !text) return {};
    return std::wstring(text, static_cast<size_t>(length));
}

}  // namespace vrp::ui
