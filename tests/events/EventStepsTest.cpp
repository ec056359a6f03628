// The [events] section of a sandbox host scenario: the steps it reads, and the lines it refuses.
#include "sim/host/HostScenario.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vrp::test {
namespace {

using sim::HostScenario;

// Parses a scenario text held in memory and checks each resulting step by its position, since
// order in the text is order in the events list. The four lines vary in spacing, letter case and
// argument count.
TEST(EventSteps, AreReadInOrderWithTheirValues) {
    std::wstring error;
    const auto scenario = HostScenario::Parse(L"[events]\n"
                                              L"open = part, C:\\Jobs\\Gear.SLDPRT\n"
                                              L"Reference-Load=Assem1,Sheet1 , 3\n"
                                              L"close-view=Bracket:2\n"
                                              L"component-add=Assem1,\n",
                                              &error);
    ASSERT_TRUE(scenario) << std::string(error.begin(), error.end());
    ASSERT_EQ(scenario->events.size(), 4u);
    EXPECT_EQ(scenario->events[0].action, L"open");
    EXPECT_EQ(scenario->events[0].args, (std::vector<std::wstring>{L"part", L"C:\\Jobs\\Gear.SLDPRT"}));
    EXPECT_EQ(scenario->events[1].action, L"reference-load");
    // Arguments are split at commas and the blanks around each are dropped; the 3 stays text.
    EXPECT_EQ(scenario->events[1].args, (std::vector<std::wstring>{L"Assem1", L"Sheet1", L"3"}));
    EXPECT_EQ(scenario->events[2].args, std::vector<std::wstring>{L"Bracket:2"});
    // A trailing comma gives an empty last argument instead of being ignored, so this step has
    // two.
    EXPECT_EQ(scenario->events[3].args, (std::vector<std::wstring>{L"Assem1", L""})) << "a component not loaded";
}

}  // namespace
}  // namespace vrp::test
