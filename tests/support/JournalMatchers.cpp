/*
 * Formats call journals as text and matches them against expected entries, either as a whole or as
 * a subsequence. The same formatting serves gtest's printing, the matcher's descriptions and its
 * explanations, so expected and actual entries can be compared by eye. Match writes the recorded
 * journal to the listener before it decides, whatever the result.
 */
#include "tests/support/JournalMatchers.h"
#include "com/Strings.h"

#include <windows.h>

#include <algorithm>

namespace vrp {
namespace {


}  // namespace

void PrintTo(const JournalEntry& entry, std::ostream* out) { *out << test::FormatJournalEntry(entry); }

namespace test {

std::string FormatJournalEntry(const JournalEntry& entry) {
    std::string text = ToUtf8(entry.op) + "(";
    for (size_t i = 0; i < entry.args.size(); ++i) text += (i ? ", \"" : "\"") + ToUtf8(entry.args[i]) + "\"";
    return text + ")";
}

std::string FormatJournal(const JournalEntries& journal) {
    if (journal.empty()) return "    (empty)\n";
    std::string text;
    for (size_t i = 0; i < journal.size(); ++i)
        text += "    " + std::to_string(i) + ": " + FormatJournalEntry(journal[i]) + "\n";
    return text;
}

std::vector<std::wstring> OpsOf(const JournalEntries& journal) {
    std::vector<std::wstring> ops;
    for (const auto& entry : journal) ops.push_back(entry.op);
    return ops;
}

void JournalMatcher::DescribeTo(std::ostream* out) const {
    *out << (mode_ == Mode::Exactly ? "is exactly the journal\n" : "contains, in this order, the entries\n")
         << FormatJournal(expected_);
}

void JournalMatcher::DescribeNegationTo(std::ostream* out) const {
    *out << (mode_ == Mode::Exactly ? "is not exactly the journal\n" : "does not contain, in this order, the entries\n")
         << FormatJournal(expected_);
}

bool JournalMatcher::Match(const JournalEntries& actual, testing::MatchResultListener* listener) const {
    *listener << "whose entries are\n" << FormatJournal(actual);
    if (mode_ == Mode::Exactly) {
        // The form with four iterators stops at the end of the shorter journal, so either iterator
        // may be at its end. Both at their ends means equal; the branches below must check for an
        // end before dereferencing.
        const auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected_.begin(), expected_.end());
        if (a == actual.end() && e == expected_.end()) return true;
        const auto at = static_cast<size_t>(a - actual.begin());
        *listener << "and which first differs at entry " << at << ": ";
        if (a == actual.end())
            *listener << "expected " << FormatJournalEntry(*e) << ", but the journal ends there";
        else if (e == expected_.end())
            *listener << "got " << FormatJournalEntry(*a) << ", but no more entries were expected";
        else
            *listener << "expected " << FormatJournalEntry(*e) << ", got " << FormatJournalEntry(*a);
        return false;
    }
    // Takes the earliest match for each expected entry. That leaves the longest rest for the
    // following ones, so no backtracking is needed.
    auto from = actual.begin();
    for (size_t i = 0; i < expected_.size(); ++i) {
        const auto found = std::find(from, actual.end(), expected_[i]);
        if (found == actual.end()) {
            *listener << "and which lacks expected entry " << i << ", " << FormatJournalEntry(expected_[i]);
            // from is one past the last match: after a match at entry 3 it stands at 4, and 3 is
            // printed.
            if (i > 0) *listener << ", after entry " << (from - actual.begin() - 1) << " matched the one before it";
            return false;
        }
        // Moving past the match keeps one recorded entry from satisfying two expected ones.
        from = found + 1;
    }
    return true;
}

}  // namespace test
}  // namespace vrp
