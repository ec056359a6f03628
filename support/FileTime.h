#pragma once
// File times as the user reads them: local wall-clock time of the current time zone, with the
// daylight-saving rule of the time's own date (not of today).
#include <windows.h>
#include <string>

namespace vrp {

// "2025-11-13 07:35:36". Empty for a time the system cannot turn into a calendar date.
std::wstring FormatFileTime(const FILETIME& fileTime);
// Same, for the 64-bit count of 100-nanosecond intervals since 1601 (UTC).
std::wstring FormatFileTime(ULONGLONG fileTime);

}  // namespace vrp
