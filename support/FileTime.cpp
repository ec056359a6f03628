/*
 * Converts a file time to UTC calendar fields, then to local time, then to text; the 64-bit
 * overload splits its count and takes the same path.
 */
#include "support/FileTime.h"

#include <cwchar>
#include <iterator>

namespace vrp {

std::wstring FormatFileTime(const FILETIME& fileTime) {
    SYSTEMTIME utc{}, local{};
    if (!::FileTimeToSystemTime(&fileTime, &utc)) return {};
    if (!::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) return {};
    wchar_t text[64] = {};
    std::swprintf(text, std::size(text), L"%d-%02d-%02d %02d:%02d:%02d", local.wYear, local.wMonth, local.wDay,
                  local.wHour, local.wMinute, local.wSecond);
    return text;
}

std::wstring FormatFileTime(ULONGLONG fileTime) {
    FILETIME split{};
    // The cast keeps the low 32 bits; the shift below brings down the high ones.
    split.dwLowDateTime = static_cast<DWORD>(fileTime);
    split.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
    return FormatFileTime(split);
}

}  // namespace vrp
