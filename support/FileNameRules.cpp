/*
 * Judges file names and paths by their text, without opening a file. The name checks share small
 * character tests, so what HasCharacterNotAllowedInFileName reports is exactly what
 * ToFileNameLabel replaces. Path comparison first makes both texts full through FullPath, which
 * depends on the process's current drive and folder for relative paths, and then leaves the result
 * to NamesMatchIgnoringCase. Nothing is kept between calls.
 */
#include "support/FileNameRules.h"

#include <algorithm>
#include <array>
#include <vector>

namespace vrp {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }
bool IsAsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }
bool IsTrimmed(wchar_t c) { return c == L'.' || c == L' '; }

bool IsNotAllowedInFileName(wchar_t c) {
    return c < 0x20 || std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos;
}

wchar_t AsciiUpper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

// The second text must already be in capitals: only the first is converted, so a small letter in
// upper never matches.
bool EqualsIgnoringAsciiCase(std::wstring_view text, std::wstring_view upper) {
    return text.size() == upper.size() &&
           std::equal(text.begin(), text.end(), upper.begin(), [](wchar_t a, wchar_t b) { return AsciiUpper(a) == b; });
}

// Digits that count as a port number: 0-9 and the superscripts one, two and three.
bool IsPortDigit(wchar_t c) { return (c >= L'0' && c <= L'9') || c == L'\u00B9' || c == L'\u00B2' || c == L'\u00B3'; }

std::wstring FullPath(const std::wstring& path) {
    const DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return {};
    std::vector<wchar_t> full(needed);
    const DWORD written = ::GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    // The size asked for counts the terminating null and the length written does not, so success
    // stays below needed. A larger answer means the full path grew between the two calls, as when
    // the current folder changed, and the buffer is not used.
    return written == 0 || written >= needed ? std::wstring() : std::wstring(full.data(), written);
}

}  // namespace

bool IsFullyQualifiedPath(std::wstring_view path) {
    // "C:part.txt" fails here: without the separator it depends on the current folder of drive C.
    if (path.size() >= 3 && IsAsciiLetter(path[0]) && path[1] == L':' && IsSeparator(path[2])) return true;
    // Two separators and then a server's name; a third separator names no server.
    return path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2]);
}

bool IsReservedDeviceName(std::wstring_view file_name) {
    // Windows takes the part before the first dot, less trailing blanks, for the device's name.
    std::wstring_view base = file_name.substr(0, file_name.find(L'.'));
    while (!base.empty() && base.back() == L' ') base.remove_suffix(1);

    static constexpr std::array<std::wstring_view, 6> kDevices = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$",
                                                                   L"CONOUT$"};
    const auto names = [&](std::wstring_view device) { return EqualsIgnoringAsciiCase(base, device); };
    if (std::any_of(kDevices.begin(), kDevices.end(), names)) return true;
    // "com1 .txt" has the base "com1" and is reserved; "COM10" has five characters and is not.
    return base.size() == 4 && IsPortDigit(base[3]) &&
           (EqualsIgnoringAsciiCase(base.substr(0, 3), L"COM") || EqualsIgnoringAsciiCase(base.substr(0, 3), L"LPT"));
}

bool HasCharacterNotAllowedInFileName(std::wstring_view file_name) {
    return std::any_of(file_name.begin(), file_name.end(), IsNotAllowedInFileName);
}

std::wstring ToFileNameLabel(std::wstring_view text) {
    std::wstring label(text);
    // Replaced rather than dropped: "DMU 50/5-axis" stays readable as "DMU 50_5-axis".
    std::replace_if(label.begin(), label.end(), IsNotAllowedInFileName, L'_');
    const auto first = std::find_if_not(label.begin(), label.end(), IsTrimmed);
    const auto last = std::find_if_not(label.rbegin(), label.rend(), IsTrimmed).base();
    // In a text of only dots and blanks, first stops at the end and last at the beginning, so the
    // order test gives an empty label.
    return first < last ? std::wstring(first, last) : std::wstring();
}

bool NamesMatchIgnoringCase(std::wstring_view first, std::wstring_view second) noexcept {
    // An empty view may carry no pointer at all, which CompareStringOrdinal refuses.
    if (first.empty() || second.empty()) return first.empty() && second.empty();
    return ::CompareStringOrdinal(first.data(), static_cast<int>(first.size()), second.data(),
                                  static_cast<int>(second.size()), TRUE) == CSTR_EQUAL;
}

bool IsSamePath(const std::wstring& first, const std::wstring& second) {
    const std::wstring a = FullPath(first);
    const std::wstring b = FullPath(second);
    // Without this, two paths that both failed to become full would match as two empty names.
    if (a.empty() || b.empty()) return false;
    return NamesMatchIgnoringCase(a, b);
}

}  // namespace vrp
