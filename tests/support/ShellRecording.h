#pragma once
// While a ShellRecording lives, what the add-in asks of the shell (open a document, start a
// program, show a file in its folder) is written down here instead of being done.
#include "tests/support/ReplacedContext.h"
#include "ui/Shell.h"

#include <ostream>
#include <vector>

namespace vrp::ui {
void PrintTo(const ShellRequest& request, std::ostream* out);
}

namespace vrp::test {

class ShellRecording {
public:
    ShellRecording() { context_.Ui().shell_recorder = &requests_; }
    ShellRecording(const ShellRecording&) = delete;
    ShellRecording& operator=(const ShellRecording&) = delete;

    const std::vector<ui::ShellRequest>& Requests() const noexcept { return requests_; }

private:
    std::vector<ui::ShellRequest> requests_;  // outlives the context that points to it
    ReplacedContext context_;
};

}  // namespace vrp::test
