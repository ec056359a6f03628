#include "support/TXTimeLog.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <string_view>

namespace vrp {
namespace {

std::int64_t SystemSeconds() noexcept { return _time64(nullptr); }
DWORD SystemTicks() noexcept { return ::GetTickCount(); }

const LogClock kSystemClock{SystemSeconds, SystemTicks};

bool IsAscii(std::wstring_view text) noexcept {
    for (wchar_t c : text)
        if (c >= 0x80) return false;
    return true;
}

// Appends text in the ANSI code page, '?' for what it cannot hold (never a look-alike: a best fit
// would show a path that does not exist); false when something was replaced. A UTF-8 code page
// holds everything and takes neither the flag nor a default character.
bool AppendAnsi(std::string& out, std::wstring_view text) {
    const bool utf8 = ::GetACP() == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* const replacement = utf8 ? nullptr : "?";
    BOOL replaced = FALSE;
    BOOL* const replaced_out = utf8 ? nullptr : &replaced;
    const int units = static_cast<int>(text.size());
    const int length = ::WideCharToMultiByte(CP_ACP, flags, text.data(), units, nullptr, 0, replacement, replaced_out);
    if (length <= 0) {
        out.append(text.size(), '?');
        return false;
    }
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(length));
    ::WideCharToMultiByte(CP_ACP, flags, text.data(), units, out.data() + start, length, replacement, replaced_out);
    return !replaced;
}

void AppendEscaped(std::string& out, std::wstring_view character) {
    char escape[16];
    if (character.size() == 2) {
        const unsigned code_point = 0x10000u + ((static_cast<unsigned>(character[0]) - 0xD800u) << 10) +
                                    (static_cast<unsigned>(character[1]) - 0xDC00u);
        std::snprintf(escape, sizeof escape, "\\U%08X", code_point);
    } else {
        std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(character[0]));
    }
    out.append(escape);
}

// prefix, then text in the ANSI code page, into out. Text the code page holds goes in one
// conversion; otherwise, when escaping, one character (a surrogate pair is one) at a time.
void AppendAnsiLine(std::string& out, const char* prefix, const std::wstring& text, Unrepresentable unrepresentable) {
    out.assign(prefix);
    if (IsAscii(text)) {
        for (wchar_t c : text) out.push_back(static_cast<char>(c));
        return;
    }
    const size_t start = out.size();
    if (AppendAnsi(out, text) || unrepresentable == Unrepresentable::Replaced) return;
    out.resize(start);
    const std::wstring_view rest(text);
    for (size_t i = 0; i < rest.size();) {
        const size_t units =
            IS_HIGH_SURROGATE(rest[i]) && i + 1 < rest.size() && IS_LOW_SURROGATE(rest[i + 1]) ? 2 : 1;
        const std::wstring_view character = rest.substr(i, units);
        const size_t before = out.size();
        if (!AppendAnsi(out, character)) {
            out.resize(before);
            AppendEscaped(out, character);
        }
        i += units;
    }
}

}  // namespace

const LogClock& SystemLogClock() noexcept { return kSystemClock; }

TXTimeLog::TXTimeLog(std::wstring name, const std::wstring& path, const LogClock& clock)
    : name_(std::move(name)), clock_(clock) {
    file_.reset(_wfopen(path.c_str(), L"a"));
    if (file_) WriteLine("Part : ", name_ + L"_Start", Unrepresentable::Replaced);
    start_time_ = clock_.seconds_now();
    start_ticks_ = clock_.ticks_now();
}

// The closing line may be written on the CAM thread, when its last call lets go of the log.
TXTimeLog::~TXTimeLog() {
    end_time_ = clock_.seconds_now();
    end_ticks_ = clock_.ticks_now();
    if (!file_) return;
    try {
        AppendAnsiLine(line_, "", name_ + L"_End" + FormatElapsed(end_time_ - start_time_, end_ticks_ - start_ticks_),
                       Unrepresentable::Replaced);
        line_.push_back('\n');
        std::fputs(line_.c_str(), file_.get());
    } catch (...) {
    }
    file_.reset();  // closing flushes the last line
}

void TXTimeLog::WriteData(const std::wstring& text, Unrepresentable unrepresentable) noexcept {
    if (file_) WriteLine(" Data : ", text, unrepresentable);
}

void TXTimeLog::WriteLine(const char* prefix, const std::wstring& text, Unrepresentable unrepresentable) noexcept try {
    AppendAnsiLine(line_, prefix, text, unrepresentable);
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
