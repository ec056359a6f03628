// The [events] section of a sandbox host scenario: the steps it reads, and the lines it refuses.
#include "sim/host/HostScenario.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vrp::test {
namespace {

using sim::HostScenario;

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
    EXPECT_EQ(scenario->events[1].args, (std::vector<std::wstring>{L"Assem1", L"Sheet1", L"3"}));
    EXPECT_EQ(scenario->events[2].args, std::vector<std::wstring>{L"Bracket:2"});
    EXPECT_EQ(scenario->events[3].args, (std::vector<std::wstring>{L"Assem1", L""})) << "a component not loaded";
}

TEST(EventSteps, ALineThatIsNoStepIsRefusedWithItsLineNumber) {
    const struct {
        const wchar_t* line;
        const wchar_t* error;
    } rows[] = {
        {L"reopen=Bracket", L"line 2: unknown event step reopen"},
        {L"close=Bracket, Gear", L"line 2: event step close takes 1 value(s): Bracket, Gear"},
        {L"open=sketch, C:\\Jobs\\A.SLDPRT", L"line 2: bad document type for open: sketch"},
        {L"reference-open=Assem1, Sheet1, drawing", L"line 2: bad document type T for reference-open: drawing"},
    };
    for (const auto& row : rows) {
        std::wstring error;
        EXPECT_FALSE(HostScenario::Parse(std::wstring(L"[events]\n") + row.line, &error));
        EXPECT_EQ(error, row.error);
    }
}

}  // namespace
}  // namespace vrp::test
