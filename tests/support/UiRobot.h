#pragma once
// The UI robot for tests: sees every message box and dialog that the code under test opens on
// this thread, records what it showed and answers it from a script, the way a user would, while
// the modal loop runs (sim/ui/ScriptedUiRobot.h says how). What the robot had to decide for
// itself fails the test when it goes: a box without an answer, a press of a button the box does
// not have, an answer no box asked for.
//
//   UiRobot robot;
//   robot.Answer(IDNO);                                         // the next box: press No
//   robot.AnswerDialog({{UiRobot::SetText, 297, L"C:\\x.txt"},  // the box after: fill an edit,
//                       {UiRobot::Check, 295},                  //   tick a button,
//                       {UiRobot::Press, IDOK}});               //   press OK
//   ... code that shows the boxes ...
//   EXPECT_EQ(robot.Boxes()[0].text, L"...");
//
// One robot per thread at a time; it must be made on the thread that shows the boxes.
#include "sim/ui/ScriptedUiRobot.h"

#include <ostream>

namespace vrp::sim {
// How gtest prints what the robot recorded.
void PrintTo(BoxIcon icon, std::ostream* out);
void PrintTo(const BoxButton& button, std::ostream* out);
}  // namespace vrp::sim

namespace vrp::test {

using sim::Box;
using sim::BoxButton;
using sim::BoxControl;
using sim::BoxIcon;

class UiRobot : public sim::ScriptedUiRobot {
public:
    UiRobot() = default;
    ~UiRobot() override;
};

}  // namespace vrp::test
