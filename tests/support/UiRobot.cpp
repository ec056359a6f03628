/*
 * Turns what the robot recorded into gtest output and failures: the printers make icons and
 * buttons readable, and the destructor reports the recorded problems and unused answers.
 */
#include "tests/support/UiRobot.h"

#include <gtest/gtest.h>

namespace vrp::sim {

void PrintTo(BoxIcon icon, std::ostream* out) {
    static const char* const kNames[] = {"None", "Error", "Warning", "Information", "Question", "Other"};
    *out << kNames[static_cast<int>(icon)];
}

void PrintTo(const BoxButton& button, std::ostream* out) {
    *out << "{" << button.id << ", " << testing::PrintToString(button.caption) << "}";
}

}  // namespace vrp::sim

namespace vrp::test {

// Waits until the end because an unused answer is only certain then; ADD_FAILURE is non-fatal, so
// every problem gets reported.
UiRobot::~UiRobot() {
    for (const auto& box : Boxes())
        for (const auto& problem : box.problems)
            ADD_FAILURE() << "box \"" << box.title << "\" "
                          << (box.message_box ? L"saying \"" + box.text + L"\"" : std::wstring()) << ": " << problem;
    if (UnusedAnswers())
        ADD_FAILURE() << UnusedAnswers() << " scripted answer(s) never used: no box asked for them";
}

}  // namespace vrp::test
