// The journal matchers: what matches, and that a mismatch explains itself with both sequences.
#include "tests/support/JournalMatchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace vrp::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// The two HostAddCommandItem entries differ only in their arguments, so the cases below can tell
// whether arguments are compared and not just operation names.
const JournalEntries kRecorded = {
    {L"HostCreateCommandGroup", {L"1", L"Verrano Publisher"}},
    {L"HostAddCommandItem", {L"Publish", L"0"}},
    {L"HostAddCommandItem", {L"Tutorial", L"1"}},
    {L"HostActivateCommandGroup", {}},
};

// JournalIs and JournalContainsInOrder return a polymorphic matcher, which has to be bound to an
// argument type before it can be asked for an explanation. The listener collects the text that a
// failing EXPECT_THAT would print.
std::string Explain(const testing::PolymorphicMatcher<JournalMatcher>& matcher, const JournalEntries& journal) {
    testing::StringMatchResultListener listener;
    testing::Matcher<const JournalEntries&>(matcher).MatchAndExplain(journal, &listener);
    return listener.str();
}

TEST(JournalIs, MatchesOnlyTheSameEntriesInTheSameOrder) {
    const struct {
        const char* what;
        JournalEntries expected;
        bool matches;
        // A part of the expected message, looked for only where matches is false; for the matching
        // cases it stays empty and unused.
        const char* explanation;
    } cases[] = {
        {"identical", kRecorded, true, ""},
        {"an argument differs",
         {kRecorded[0], {L"HostAddCommandItem", {L"Publish", L"1"}}, kRecorded[2], kRecorded[3]},
         false,
         "first differs at entry 1: expected HostAddCommandItem(\"Publish\", \"1\"), got "
         "HostAddCommandItem(\"Publish\", \"0\")"},
        {"one entry fewer expected", {kRecorded[0], kRecorded[1], kRecorded[2]}, false,
         "first differs at entry 3: got HostActivateCommandGroup(), but no more entries were expected"},
        {"one entry more expected",
         {kRecorded[0], kRecorded[1], kRecorded[2], kRecorded[3], {L"HostRemoveCommandGroup", {L"1"}}},
         false,
         "first differs at entry 4: expected HostRemoveCommandGroup(\"1\"), but the journal ends there"},
        {"swapped", {kRecorded[0], kRecorded[2], kRecorded[1], kRecorded[3]}, false, "first differs at entry 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto matcher = JournalIs(c.expected);
        EXPECT_EQ(testing::Matches(matcher)(kRecorded), c.matches);
        if (!c.matches) {
            // HasSubstr, because the explanation begins with the whole recorded journal. Entry
            // numbers count from 0: with three of the four entries expected, the first difference
            // is at entry 3.
            EXPECT_THAT(Explain(matcher, kRecorded), HasSubstr(c.explanation));
        }
    }
}

// The out of order case shows how the search advances: HostActivateCommandGroup is found at entry
// 3, nothing is left after it, and so expected entry 1 is reported as lacking although it stands
// at the start of the journal. The repeated entry fails likewise, since its only occurrence is
// used up.
TEST(JournalContainsInOrder, MatchesASubsequence) {
    const struct {
        const char* what;
        JournalEntries expected;
        bool matches;
        const char* explanation;
    } cases[] = {
        {"nothing expected", {}, true, ""},
        {"with gaps", {kRecorded[0], kRecorded[3]}, true, ""},
        {"all of it", kRecorded, true, ""},
        {"out of order", {kRecorded[3], kRecorded[0]}, false,
         "lacks expected entry 1, HostCreateCommandGroup(\"1\", \"Verrano Publisher\"), after entry 3 matched"},
        {"an entry twice that happened once", {kRecorded[1], kRecorded[1]}, false, "lacks expected entry 1"},
        {"never happened", {{L"HostAddCommandTab", {L"1"}}}, false,
         "lacks expected entry 0, HostAddCommandTab(\"1\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto matcher = JournalContainsInOrder(c.expected);
        EXPECT_EQ(testing::Matches(matcher)(kRecorded), c.matches);
        if (!c.matches) {
            EXPECT_THAT(Explain(matcher, kRecorded), HasSubstr(c.explanation));
        }
    }
}

// A failure prints the expected and the recorded journal, one numbered entry per line.
TEST(JournalMatchers, FailureShowsBothSequences) {
    // The second entry holds a letter outside ASCII and a backslash: the first must come out as
    // UTF-8, the second unescaped.
    const JournalEntries expected = {kRecorded[0], {L"HostAddCommandItem", {L"Über", L"C:\\parts"}}};
    const auto matcher = JournalIs(expected);
    const std::string description = testing::DescribeMatcher<const JournalEntries&>(matcher);
    EXPECT_THAT(description, HasSubstr("    0: HostCreateCommandGroup(\"1\", \"Verrano Publisher\")\n"));
    // The literal is split after \x9C because a hexadecimal escape takes in every hex digit that
    // follows, and the b and e of "ber" are such digits.
    EXPECT_THAT(description, HasSubstr("    1: HostAddCommandItem(\"\xC3\x9C" "ber\", \"C:\\parts\")\n"));
    // The description covers only the expected side. Entries 2 and 3 exist only in the recorded
    // journal, so finding them here shows that the explanation brings the other side, including
    // the entries after the first difference.
    const std::string explanation = Explain(matcher, kRecorded);
    EXPECT_THAT(explanation, HasSubstr("    2: HostAddCommandItem(\"Tutorial\", \"1\")\n"));
    EXPECT_THAT(explanation, HasSubstr("    3: HostActivateCommandGroup()\n"));
    // An empty journal still prints a line of its own, so the output does not simply break off.
    EXPECT_THAT(Explain(matcher, {}), HasSubstr("(empty)"));
}

TEST(JournalMatchers, EntriesWorkWithGmocksOwnMatchers) {
    // OpsOf keeps repetitions and order, so HostAddCommandItem has to be listed twice.
    EXPECT_THAT(OpsOf(kRecorded), ElementsAre(L"HostCreateCommandGroup", L"HostAddCommandItem", L"HostAddCommandItem",
                                              L"HostActivateCommandGroup"));
    EXPECT_THAT(kRecorded, testing::Contains(JournalEntry{L"HostAddCommandItem", {L"Tutorial", L"1"}}));
    // An empty expectation means an empty journal to JournalIs, whereas JournalContainsInOrder
    // accepts any journal for it.
    EXPECT_THAT(kRecorded, Not(JournalIs({})));
    // Goes through the PrintTo overload that stands beside JournalEntry in its namespace; gtest's
    // own container matchers print entries the same way.
    EXPECT_EQ(testing::PrintToString(kRecorded[1]), "HostAddCommandItem(\"Publish\", \"0\")");
}

}  // namespace
}  // namespace vrp::test
