#include "support/TXTimeLog.h"
#include "support/AddinContext.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cwchar>

namespace vrp {
namespace {

std::int64_t SystemSeconds() noexcept { return _time64(nullptr); }
DWORD SystemTicks() noexcept { return ::GetTickCount(); }

const LogClock kSystemClock{SystemSeconds, SystemTicks};

// The file is narrow text in the C runtime's current locale, converted after prefix into out.
// One call converts the whole text when the locale can represent every character of it; when
// it cannot, the text goes one character at a time, so that such a character becomes '?'
// instead of ending the write half-way through the line.
void AppendLocaleNarrow(std::string& out, const char* prefix, const std::wstring& text) {
    out.assign(prefix);
    const size_t start = out.size();
    out.resize(start + text.size() * MB_CUR_MAX + 1);
    const size_t converted = std::wcstombs(out.data() + start, text.c_str(), out.size() - start);
    if (converted != static_cast<size_t>(-1)) {
        out.resize(start + converted);
        return;
    }
    out.resize(start);
    char buffer[MB_LEN_MAX];
    for (wchar_t c : text) {
        int length = 0;
        if (wctomb_s(&length, buffer, sizeof buffer, c) == 0 && length > 0)
            out.append(buffer, static_cast<size_t>(length));
        else
            out.push_back('?');
    }
}

}  // namespace

const LogClock& SystemLogClock() noexcept { return kSystemClock; }

TXTimeLog::TXTimeLog(std::wstring name, const std::wstring& path) : name_(std::move(name)) {
    file_.reset(_wfopen(path.c_str(), L"a"));
    if (file_) WriteLine("Part : ", name_ + L"_Start");
    const LogClock& clock = CurrentAddinContext().clock;
    start_time_ = clock.seconds_now();
    start_ticks_ = clock.ticks_now();
}

TXTimeLog::~TXTimeLog() {
    const LogClock& clock = CurrentAddinContext().clock;
    end_time_ = clock.seconds_now();
    end_ticks_ = clock.ticks_now();
    if (!file_) return;
    try {
        AppendLocaleNarrow(line_, "", name_ + L"_End" + FormatElapsed(end_time_ - start_time_, end_ticks_ - start_ticks_));
        line_.push_back('\n');
        std::fputs(line_.c_str(), file_.get());
    } catch (...) {
    }
    file_.reset();  // closing flushes the last line
}

void TXTimeLog::WriteData(const std::wstring& text) noexcept {
    if (file_) WriteLine(" Data : ", text);
}

void TXTimeLog::WriteLine(const char* prefix, const std::wstring& text) noexcept try {
    AppendLocaleNarrow(line_, prefix, text);
    line_.push_back('\n');
    std::fputs(line_.c_str(), file_.get());
    std::fflush(file_.get());
} catch (...) {
    // The log never disturbs the caller.
}

std::wstring FormatElapsed(std::int64_t elapsed_seconds, DWORD elapsed_ticks) {
    const long minutes = static_cast<long>(elapsed_seconds / 60);
    const long seconds = static_cast<long>(elapsed_seconds - 60 * static_cast<std::int64_t>(minutes));
    // The tick difference wraps as an unsigned 32-bit number: print it unsigned, never negative.
    wchar_t text[96];
    std::swprintf(text, 96, L" : %ld mins, %ld secs ; Total in MilliSecs: %lu", minutes, seconds,
                  static_cast<unsigned long>(elapsed_ticks));
    return text;
}

}  // namespace vrp
