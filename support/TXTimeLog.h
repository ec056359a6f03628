#pragma once
// A timing log: an opening line when it is created, one flushed line per message, and a
// closing line with the elapsed time when it is destroyed.
#include "com/UniqueAny.h"
#include "support/LogClock.h"

#include <windows.h>
#include <cstdint>
#include <string>

namespace vrp {

// What a line does with a character the ANSI code page has no form for: '?' in its place, or
// written as \u30B8 (a character beyond U+FFFF as its code point, \U0001F600), so that
// support can read it back on any machine.
enum class Unrepresentable { Replaced, Escaped };

// Its times come from the clock it is given. The file is narrow text in the ANSI code
// page, the one a Windows user's editor reads; ASCII text is written byte for byte.
class TXTimeLog {
public:
    // Opens (appending) the log file at path; a file that cannot be opened only disables writing.
    TXTimeLog(std::wstring name, const std::wstring& path, const LogClock& clock);
    virtual ~TXTimeLog();
    TXTimeLog(const TXTimeLog&) = delete;
    TXTimeLog& operator=(const TXTimeLog&) = delete;

    void WriteData(const std::wstring& text, Unrepresentable unrepresentable = Unrepresentable::Replaced) noexcept;
    bool IsOpen() const noexcept { return file_.valid(); }

private:
    // prefix (ASCII), then text, then a line end; flushed at once.
    void WriteLine(const char* prefix, const std::wstring& text, Unrepresentable unrepresentable) noexcept;

    std::wstring name_;
    LogClock clock_;
    std::int64_t start_time_ = 0;
    DWORD start_ticks_ = 0;
    std::int64_t end_time_ = 0;
    DWORD end_ticks_ = 0;
    UniqueFile file_;
    std::string line_;  // the narrow line being written, kept to spare an allocation per line
};

// The closing line's text after the name: " : M mins, S secs ; Total in MilliSecs: T".
std::wstring FormatElapsed(std::int64_t elapsed_seconds, DWORD elapsed_ticks);

}  // namespace vrp
