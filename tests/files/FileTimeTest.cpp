// File times shown in local wall-clock time. The test process runs with TZ=Europe/Berlin (set
// by ctest; Wine takes the Windows time zone from it): CET in winter, CEST from the last Sunday
// of March 01:00 UTC to the last Sunday of October 01:00 UTC.
#include "support/FileTime.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace vrp {
namespace {

ULONGLONG Utc(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
    const SYSTEMTIME utc{year, month, 0, day, hour, minute, second, 0};
    FILETIME ft{};
    EXPECT_TRUE(::SystemTimeToFileTime(&utc, &ft));
    return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

class FormatFileTimeInBerlin : public ::testing::Test {
protected:
    void SetUp() override {
        TIME_ZONE_INFORMATION zone{};
        ::GetTimeZoneInformation(&zone);
        ASSERT_EQ(zone.Bias, -60) << "expects the process to run with TZ=Europe/Berlin (ctest sets it)";
        ASSERT_EQ(zone.DaylightBias, -60);
    }
};

TEST_F(FormatFileTimeInBerlin, ShowsTheWallClockValidOnThatDate) {
    struct Row {
        ULONGLONG utc;
        const wchar_t* local;
    } rows[] = {
        {Utc(2025, 1, 15, 12, 0, 0), L"2025-01-15 13:00:00"},   // winter
        {Utc(2025, 7, 15, 12, 0, 0), L"2025-07-15 14:00:00"},   // summer
        {Utc(2025, 11, 13, 6, 35, 36), L"2025-11-13 07:35:36"},
        {Utc(2025, 3, 30, 0, 59, 59), L"2025-03-30 01:59:59"},  // last second before the clocks go forward
        {Utc(2025, 3, 30, 1, 0, 0), L"2025-03-30 03:00:00"},
        {Utc(2025, 10, 26, 0, 59, 59), L"2025-10-26 02:59:59"}, // last second before they go back
        {Utc(2025, 10, 26, 1, 0, 0), L"2025-10-26 02:00:00"},
        {Utc(2025, 12, 31, 23, 30, 5), L"2026-01-01 00:30:05"}, // the local date is a day and a year ahead
        {Utc(2026, 6, 1, 22, 0, 0), L"2026-06-02 00:00:00"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(FormatFileTime(row.utc), row.local) << row.local;
        const FILETIME split{static_cast<DWORD>(row.utc), static_cast<DWORD>(row.utc >> 32)};
        EXPECT_EQ(FormatFileTime(split), row.local) << row.local;
    }
}

TEST_F(FormatFileTimeInBerlin, TimesBeyondTheCalendarGiveEmptyText) {
    EXPECT_EQ(FormatFileTime(0x8000000000000000ull), L"");
    EXPECT_EQ(FormatFileTime(~0ull), L"");
}

}  // namespace
}  // namespace vrp
