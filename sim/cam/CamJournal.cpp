/*
 * Records calls in memory and, when a file name was given, also appends each one as an escaped
 * UTF-8 line that ReadCamJournalFile turns back into an entry. Writer and reader must agree on the
 * escapes and on the tab as separator. One mutex covers both the file write and the in-memory
 * list, so the two keep the same order within a journal.
 */
#include "sim/cam/CamJournal.h"
#include "com/Strings.h"

#include "com/UniqueAny.h"

#include <windows.h>

namespace vrp::camsim {
namespace {

// File lines: op and arguments separated by tabs, UTF-8; tab, line break and backslash escaped
// so any argument text survives the round trip.
std::wstring Escape(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        switch (c) {
        case L'\\': out += L"\\\\"; break;
        case L'\t': out += L"\\t"; break;
        case L'\n': out += L"\\n"; break;
        case L'\r': out += L"\\r"; break;
        default: out += c;
        }
    }
    return out;
}

std::wstring Unescape(const std::wstring& text) {
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash that ends the text has no partner and is kept as it is.
        if (text[i] != L'\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const wchar_t next = text[++i];
        // An escaped backslash takes the last branch, which yields the second character itself.
        out += next == L't' ? L'\t' : next == L'n' ? L'\n' : next == L'r' ? L'\r' : next;
    }
    return out;
}



}  // namespace

CamJournal::CamJournal(std::wstring file) : file_(std::move(file)) {}

void CamJournal::Append(JournalEntry entry) {
    std::lock_guard lock(mutex_);
    if (!file_.empty()) {
        std::wstring line = Escape(entry.op);
        for (const std::wstring& arg : entry.args) line += L'\t' + Escape(arg);
        // The line break is added after escaping, so it is the only raw one in the line and marks
        // the end of the entry.
        const std::string bytes = ToUtf8(line) + "\n";
        UniqueFileHandle file(::CreateFileW(file_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        if (file) ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
    entries_.push_back(std::move(entry));
}

std::vector<JournalEntry> CamJournal::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

void CamJournal::Clear() {
    std::lock_guard lock(mutex_);
    // Empties only the memory; lines already written to the file stay there.
    entries_.clear();
}

std::vector<JournalEntry> ReadCamJournalFile(const std::wstring& path) {
    std::vector<JournalEntry> entries;
    UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return entries;
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    while (::ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        // Splitting the bytes before decoding is sound because the byte of a line break never
        // occurs inside a multi-byte UTF-8 character.
        const std::wstring line = FromUtf8(bytes.substr(at, end - at));
        at = end + 1;
        if (line.empty()) continue;
        JournalEntry entry;
        size_t field = 0;
        bool first = true;
        // The first field is the op, the rest are arguments. An op followed by a lone tab gives
        // one empty argument, an op without a tab gives none.
        for (;;) {
            const size_t tab = line.find(L'\t', field);
            const std::wstring part = Unescape(line.substr(field, tab == std::wstring::npos ? tab : tab - field));
            if (first) entry.op = part; else entry.args.push_back(part);
            first = false;
            if (tab == std::wstring::npos) break;
            field = tab + 1;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace vrp::camsim
