#pragma once
// The CAM stand-in's call journal: kept in memory for in-process tests, and appended line by
// line to a file for runs against the local server (each line is written and closed at once,
// so a server that crashes leaves every call before the crash on disk).
#include "sim/Journal.h"

#include <mutex>
#include <string>
#include <vector>

namespace vrp::camsim {

class CamJournal {
public:
    explicit CamJournal(std::wstring file = {});

    void Append(JournalEntry entry);
    std::vector<JournalEntry> Entries() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<JournalEntry> entries_;
    std::wstring file_;
};

// The entries of a journal file, in call order; empty when the file does not exist.
std::vector<JournalEntry> ReadCamJournalFile(const std::wstring& path);

}  // namespace vrp::camsim
