/*
 * Prints a ShellRequest readably in gtest messages; the action's number indexes the name table, so
 * the table must keep the enum's order.
 */
#include "tests/support/ShellRecording.h"

#include <gtest/gtest.h>

namespace vrp::ui {

void PrintTo(const ShellRequest& request, std::ostream* out) {
    static const char* const kActions[] = {"Open", "StartProgram", "ShowInFolder"};
    *out << kActions[static_cast<int>(request.action)] << "(" << testing::PrintToString(request.path);
    if (request.action == ShellAction::StartProgram) *out << ", " << testing::PrintToString(request.parameters);
    *out << ")";
}

}  // namespace vrp::ui
