#pragma once
// What renaming a box's buttons costs: the question after a publish with its own captions
// against the same box with the system's standard ones, both answered by the robot.

namespace vrp::bench {

void CompareQuestionBoxes(int rounds);

}  // namespace vrp::bench
