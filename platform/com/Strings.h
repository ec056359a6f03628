#pragma once
// Conversions between the add-in's std::wstring and the BSTRs that cross COM.
#include "UniqueAny.h"
#include <string>
#include <string_view>
#include <vector>
#include <cwctype>

namespace vrp {

// A new BSTR with the text; empty (not null) for an empty text. Null only when out of memory.
inline UniqueBstr MakeBstr(std::wstring_view text) {
    return UniqueBstr(::SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
}

// A null BSTR is the empty string by COM convention.
inline std::wstring ToWstring(BSTR text) {
    return text ? std::wstring(text, ::SysStringLen(text)) : std::wstring();
}

// The text without white space at either end.
inline std::wstring TrimBlanks(std::wstring_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::iswspace(text[begin])) ++begin;
    while (end > begin && std::iswspace(text[end - 1])) --end;
    return std::wstring(text.substr(begin, end - begin));
}

// The lines of a text (split at '\n'), each without white space at either end; line i of the
// result is line i + 1 of the text.
inline std::vector<std::wstring> SplitTrimmedLines(std::wstring_view text) {
    std::vector<std::wstring> lines;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring_view::npos) end = text.size();
        lines.push_back(TrimBlanks(text.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

// UTF-8 for files and test output that other tools read.
inline std::string ToUtf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr, nullptr);
    return out;
}

inline std::wstring FromUtf8(std::string_view text) {
    if (text.empty()) return {};
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length);
    return out;
}

}  // namespace vrp
