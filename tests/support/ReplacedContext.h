#pragma once
// The tests' one way into the process-wide UI state: while a ReplacedContext lives, the add-in
// works with a context of the test's own, both parts of it (ui::UiContext and AddinContext),
// which starts as a copy of the one in force. What the test changes in it (a declared main
// window, a shell recorder, a clock, an add-in folder) and whatever the add-in writes into it
// meanwhile goes with it; the context before comes back untouched.
#include "support/AddinContext.h"
#include "ui/UiContext.h"

namespace vrp::test {

class ReplacedContext {
public:
    ReplacedContext()
        : ui_(ui::CurrentUiContext()), addin_(CurrentAddinContext()), ui_scope_(ui_), addin_scope_(addin_) {}
    ReplacedContext(const ReplacedContext&) = delete;
    ReplacedContext& operator=(const ReplacedContext&) = delete;

    ui::UiContext& Ui() noexcept { return ui_; }
    AddinContext& Addin() noexcept { return addin_; }

private:
    ui::UiContext ui_;
    AddinContext addin_;
    ui::UiContextScope ui_scope_;
    AddinContextScope addin_scope_;
};

}  // namespace vrp::test
