#pragma once
// The process-wide state behind the add-in's windows and texts, kept in one place: the module
// that texts, dialogs and bitmaps load from, the window that owns boxes and dialogs, and where
// requests to the shell go. The host calls the add-in on one thread, so one context serves the
// process; a test puts a context of its own in place for as long as it needs one
// (UiContextScope) instead of reaching into each of these through a hook of its own.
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

// The context in force: the process's own unless a UiContextScope has put another in place.
UiContext& CurrentUiContext() noexcept;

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
