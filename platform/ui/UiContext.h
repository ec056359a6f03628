#pragma once
// The state behind the add-in's windows and texts, kept in one place: the module that texts,
// dialogs and bitmaps load from, the window that owns boxes and dialogs, and where requests to
// the shell go. The layer above keeps it as the UI part of its own context and says where the
// one in force is (SetUiContextSource); code of this layer alone, and its tests, put one in
// place with a UiContextScope. Only the host's UI thread reads or changes it.
#include "ui/Shell.h"

#include <windows.h>
#include <vector>

namespace vrp::ui {

struct UiContext {
    HINSTANCE resource_module = nullptr;   // null: the module this code is linked into
    HWND declared_main_window = nullptr;   // an owner known beforehand; the add-in never declares one
    HWND command_window = nullptr;         // the host's frame found by the command that runs
    std::vector<ShellRequest>* shell_recorder = nullptr;  // not null: shell requests are written here
};

// The context in force: the one of the innermost UiContextScope, else the one the source names,
// else the process's own.
UiContext& CurrentUiContext() noexcept;

// Where the context in force comes from when no UiContextScope is open; null for the process's own.
using UiContextSource = UiContext& (*)() noexcept;
void SetUiContextSource(UiContextSource source) noexcept;

// Makes context the current one while it lives; the one before comes back when it goes.
class UiContextScope {
public:
    explicit UiContextScope(UiContext& context) noexcept;
    ~UiContextScope();
    UiContextScope(const UiContextScope&) = delete;
    UiContextScope& operator=(const UiContextScope&) = delete;

private:
    UiContext* previous_;
};

}  // namespace vrp::ui
