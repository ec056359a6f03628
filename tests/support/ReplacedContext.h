#pragma once
// The tests' one way into the add-in's context: while a ReplacedContext lives, the add-in works
// with a context of the test's own (its UI part included), which starts as a copy of the one in
// force (AddinContext's copy: the environment and the log, no command). What the test changes in it
// (a declared main window, a shell recorder, a clock, an add-in folder, the patience) and
// whatever the add-in writes into it meanwhile, a connection made inside it included, goes with
// it; the context before comes back untouched.
#include "support/AddinContext.h"

namespace vrp::test {

class ReplacedContext {
public:
    ReplacedContext() : context_(CurrentAddinContext()), scope_(context_) {}
    ReplacedContext(const ReplacedContext&) = delete;
    ReplacedContext& operator=(const ReplacedContext&) = delete;

    ui::UiContext& Ui() noexcept { return context_.ui; }
    AddinContext& Addin() noexcept { return context_; }

private:
    AddinContext context_;
    AddinContextScope scope_;
};

}  // namespace vrp::test
