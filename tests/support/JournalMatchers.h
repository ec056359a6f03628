#pragma once
// Comparing a stand-in's call journal with what a test expects, with failure output that shows
// both sequences one entry per line:
//
//   EXPECT_THAT(host.Journal(), JournalIs({{L"HostActivateCommandGroup", {}}, ...}));
//   EXPECT_THAT(host.Journal(), JournalContainsInOrder({{L"HostAddCommandTab", {L"1", L"Verrano"}}}));
//
// Entries also work with gMock's own container matchers (ElementsAre, Contains): they compare
// with == and print as op("arg", ...).
#include "sim/Journal.h"

#include <gmock/gmock.h>

#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace vrp {

// gtest finds this by argument-dependent lookup.
void PrintTo(const JournalEntry& entry, std::ostream* out);

}  // namespace vrp

namespace vrp::test {

// op("arg1", "arg2"), as UTF-8.
std::string FormatJournalEntry(const JournalEntry& entry);
// One numbered line per entry; "(empty)" for none.
std::string FormatJournal(const JournalEntries& journal);

// The operation names alone, for tests that do not care about arguments.
std::vector<std::wstring> OpsOf(const JournalEntries& journal);

class JournalMatcher {
public:
    enum class Mode { Exactly, InOrder };
    JournalMatcher(Mode mode, JournalEntries expected) : mode_(mode), expected_(std::move(expected)) {}

    // Any container of entries: a vector, a deque, a span.
    template <class Container>
    bool MatchAndExplain(const Container& actual, testing::MatchResultListener* listener) const {
        return Match(JournalEntries(std::begin(actual), std::end(actual)), listener);
    }
    void DescribeTo(std::ostream* out) const;
    void DescribeNegationTo(std::ostream* out) const;

private:
    bool Match(const JournalEntries& actual, testing::MatchResultListener* listener) const;

    Mode mode_;
    JournalEntries expected_;
};

// The journal holds exactly these entries, in this order.
inline testing::PolymorphicMatcher<JournalMatcher> JournalIs(JournalEntries expected) {
    return testing::MakePolymorphicMatcher(JournalMatcher(JournalMatcher::Mode::Exactly, std::move(expected)));
}

// These entries occur in the journal in this order; other entries may come before, between and after.
inline testing::PolymorphicMatcher<JournalMatcher> JournalContainsInOrder(JournalEntries expected) {
    return testing::MakePolymorphicMatcher(JournalMatcher(JournalMatcher::Mode::InOrder, std::move(expected)));
}

}  // namespace vrp::test
