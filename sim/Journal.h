#pragma once
// One call a stand-in of the outside world saw: the operation's name and its arguments as text.
// The stand-ins keep these in order; tests compare them with what they expect (JournalMatchers.h).
// Kept free of any test framework so that the stand-ins can include it.
#include <string>
#include <vector>

namespace vrp {

struct JournalEntry {
    std::wstring op;
    std::vector<std::wstring> args;

    friend bool operator==(const JournalEntry&, const JournalEntry&) = default;
};

using JournalEntries = std::vector<JournalEntry>;

}  // namespace vrp
