// The diagnostic log's file: where it goes, its exact bytes, and that it never gets in the way.
#include "support/DiagnosticLog.h"
#include "support/DiagnosticLogDetails.h"
#include "support/TXTimeLog.h"
#include "com/SehTranslator.h"
#include "com/ThisModule.h"
#include "com/UniqueAny.h"
#include "tests/support/ReplacedContext.h"
#include "Version.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace vrp {
namespace {

// These tests drive the log through its open, write and close calls against a private folder, then
// read the resulting file back as raw bytes and compare it with literal text. The fixture points
// the environment at that folder and installs a clock that reads two globals, so time moves when a
// test changes them and at no other moment. Seconds and ticks are separate sources: a test may
// advance one and leave the other. A second group of tests needs no folder and checks the helpers
// that put results, versions and exceptions into words.
std::int64_t g_seconds = 0;
DWORD g_ticks = 0;
// The lambdas capture nothing and read the globals at the moment of the call, so a test can change
// the time while a log is open.
const LogClock kTestClock{[]() noexcept { return g_seconds; }, []() noexcept { return g_ticks; }};

// Binary mode keeps CR LF pairs as they are on disk; text mode would turn them into a single LF
// and hide a wrong line ending. A file that cannot be opened reads as an empty string.
std::string ReadBytes(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The folder must end in a backslash because the wildcard is appended directly. A missing folder
// and an empty one both give an empty list, so tests can ask for "no log" without knowing whether
// the folder was made.
std::vector<std::wstring> FilesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW((folder + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        // Subfolders are left out, which also drops the "." and ".." entries.
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return names;
}

// Each test gets its own APPDATA and TEMP, so parallel test processes never share a log.
class DiagnosticLog : public ::testing::Test {
protected:
    // Variables are set before a test opens its log, because the log folder is derived from them.
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        // Process id plus tick count makes the name differ between processes and runs. If the
        // folder already exists, creation fails and the assertion stops the test before it can
        // read another run's files.
        root_ = std::wstring(temp) + L"vrp-log-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                std::to_wstring(::GetTickCount()) + L"\\";
        ASSERT_TRUE(::CreateDirectoryW(root_.c_str(), nullptr));
        // This path has no closing backslash while the Temp path below has one; LogFolder supplies
        // the separator itself.
        app_data_ = root_ + L"AppData";
        temp_ = root_ + L"Temp\\";
        ::CreateDirectoryW(app_data_.c_str(), nullptr);
        ::CreateDirectoryW(temp_.c_str(), nullptr);
        SetVariable(L"APPDATA", app_data_);
        SetVariable(L"TMP", temp_);
        SetVariable(L"TEMP", temp_);
        g_seconds = 1'700'000'000;  // 2023-11-14 22:13:20 UTC
        g_ticks = 5000;
        context_.Addin().clock = kTestClock;
    }
    void TearDown() override {
        // The log is closed before its folder is removed, since a test that stopped at a failed
        // assertion may have left it open. After a normal test this is a second close, which has
        // to be harmless.
        CloseDiagnosticLog();
        // The overload with an error code does not throw for a failed removal, so leftovers do not
        // fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    // The C runtime keeps its own copy of the environment, so both copies are set and readers of
    // either see the same value. An empty value removes the variable from both.
    static void SetVariable(const wchar_t* name, const std::wstring& value) {
        _wputenv_s(name, value.c_str());
        ::SetEnvironmentVariableW(name, value.empty() ? nullptr : value.c_str());
    }
    std::wstring LogFolder() const { return app_data_ + L"\\VerranoPublisherLog\\"; }

    test::ReplacedContext context_;  // the test's clock
    std::wstring root_, app_data_, temp_;
};

// The ticks advance by 850 while the seconds stand still, so the closing line reads 0 secs beside
// 850 milliseconds. The percent signs must come out untouched, which shows that a message is never
// used as a format string.
TEST_F(DiagnosticLog, ShortConnectionWritesExactLinesInCrLfText) {
    OpenDiagnosticLog();
    LogMessage(L"Showing Publish UI");
    LogMessage(L"");
    LogMessage(L"100%s done %d%n");
    g_ticks += 850;
    CloseDiagnosticLog();
    LogMessage(L"after the close: dropped");

    const auto files = FilesIn(LogFolder());
    ASSERT_EQ(files.size(), 1u);
    // The name carries local time, so day and hour depend on the machine's time zone. The test
    // therefore compares the length, the year (2023 in any zone for this moment) and the
    // extension.
    const std::wstring& name = files[0];
    // TIMELOG_2026_VRP_YYYY_MM_DD-HH_MM_SS.txt, from the local time of the connection
    ASSERT_EQ(name.size(), std::wstring(L"TIMELOG_2026_VRP_2023_11_14-22_13_20.txt").size()) << name.c_str();
    EXPECT_EQ(name.substr(0, 22), L"TIMELOG_2026_VRP_2023_");
    EXPECT_EQ(name.substr(name.size() - 4), L".txt");

    EXPECT_EQ(ReadBytes(LogFolder() + name),
              "Part : Start_Start\r\n"
              " Data : Showing Publish UI\r\n"
              " Data : <Empty string>\r\n"
              " Data : 100%s done %d%n\r\n"
              "Start_End : 0 mins, 0 secs ; Total in MilliSecs: 850\r\n");
}

// A host that dies leaves the file as it was at its last step: each line is on disk, as another
// reader sees it through a handle of its own, while the log is still open.
TEST_F(DiagnosticLog, EachLineIsInTheFileTheMomentItIsLogged) {
    OpenDiagnosticLog();
    const auto files = FilesIn(LogFolder());
    ASSERT_EQ(files.size(), 1u);
    const std::wstring path = LogFolder() + files[0];
    std::string expected = "Part : Start_Start\r\n";
    EXPECT_EQ(ReadBytes(path), expected);
    for (const wchar_t* step : {L"Publish button clicked", L"Getting TXDoc", L"Calling Publish API"}) {
        LogMessage(step);
        expected += " Data : " + std::string(step, step + std::wcslen(step)) + "\r\n";
        EXPECT_EQ(ReadBytes(path), expected);
    }
}

// Minutes and seconds come from the seconds argument alone, the total from the ticks alone. For
// example 3700 seconds is 61 * 60 + 40, and the last row pairs 5 seconds with a tick difference
// that does not match it.
TEST_F(DiagnosticLog, ClosingLineArithmetic) {
    struct Row {
        std::int64_t seconds;
        DWORD start_ticks, end_ticks;
        const wchar_t* expected;
    } rows[] = {
        {0, 5000, 5850, L" : 0 mins, 0 secs ; Total in MilliSecs: 850"},
        {3700, 0, 3'700'000, L" : 61 mins, 40 secs ; Total in MilliSecs: 3700000"},
        {59, 0, 59'000, L" : 0 mins, 59 secs ; Total in MilliSecs: 59000"},
        // the tick count wrapped during the connection: still the true, positive difference
        {1, 0xFFFFFF00u, 0x100u, L" : 0 mins, 1 secs ; Total in MilliSecs: 512"},
        {5, 0, 0x80000000u, L" : 0 mins, 5 secs ; Total in MilliSecs: 2147483648"},
    };
    for (const Row& row : rows) {
        // The subtraction is done in unsigned 32-bit arithmetic, so a wrapped counter still gives
        // the distance: 0x100 - 0xFFFFFF00 is 0x200, or 512. The last row would print as a
        // negative number if the difference were treated as signed.
        EXPECT_EQ(FormatElapsed(row.seconds, row.end_ticks - row.start_ticks), row.expected);
    }

    // The same arithmetic through a real log: 3700 seconds and 3,700,123 ticks pass between
    // opening and closing, and the extra 123 shows up in the total but not in the seconds.
    OpenDiagnosticLog();
    g_seconds += 3700;
    g_ticks += 3'700'123;
    CloseDiagnosticLog();
    const auto files = FilesIn(LogFolder());
    ASSERT_EQ(files.size(), 1u);
    const std::string bytes = ReadBytes(LogFolder() + files[0]);
    EXPECT_NE(bytes.find("Start_End : 61 mins, 40 secs ; Total in MilliSecs: 3700123\r\n"), std::string::npos) << bytes;
}

// The clock does not move, so both openings arrive at the same file name. The second must append,
// as truncating would lose the first connection's block.
TEST_F(DiagnosticLog, TwoConnectionsInTheSameSecondShareOneFile) {
    OpenDiagnosticLog();
    LogMessage(L"first");
    CloseDiagnosticLog();
    OpenDiagnosticLog();
    LogMessage(L"second");
    CloseDiagnosticLog();

    const auto files = FilesIn(LogFolder());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(ReadBytes(LogFolder() + files[0]),
              "Part : Start_Start\r\n Data : first\r\nStart_End : 0 mins, 0 secs ; Total in MilliSecs: 0\r\n"
              "Part : Start_Start\r\n Data : second\r\nStart_End : 0 mins, 0 secs ; Total in MilliSecs: 0\r\n");
}

TEST_F(DiagnosticLog, WithoutAppDataTheLogGoesToTheTempFolder) {
    SetVariable(L"APPDATA", L"");
    // With APPDATA gone both functions must name the same folder, so code that asks for either one
    // lands in one place.
    EXPECT_EQ(GetAppDataFolder(), GetLongTempFolder());
    OpenDiagnosticLog();
    LogMessage(L"in temp");
    CloseDiagnosticLog();
    EXPECT_TRUE(FilesIn(LogFolder()).empty());
    // The temp path may hold short 8.3 names, while the log uses the long form. The expected path
    // is expanded the same way before comparing, and it keeps the closing backslash that the
    // folder name is appended to.
    wchar_t long_temp[MAX_PATH];
    ::GetLongPathNameW(temp_.c_str(), long_temp, MAX_PATH);
    EXPECT_EQ(GetLongTempFolder(), long_temp);
    EXPECT_EQ(FilesIn(std::wstring(long_temp) + L"VerranoPublisherLog\\").size(), 1u);
}

TEST_F(DiagnosticLog, AnUnopenableLogIsSilentlySkipped) {
    // A file where the folder should be: the folder cannot be created, the file cannot open.
    std::ofstream(std::filesystem::path(app_data_ + L"\\VerranoPublisherLog")) << "in the way";
    // None of the three calls reports a failure to its caller; the obstacle must still hold its
    // own text afterwards.
    OpenDiagnosticLog();
    LogMessage(L"nowhere to go");
    CloseDiagnosticLog();
    EXPECT_EQ(ReadBytes(app_data_ + L"\\VerranoPublisherLog"), "in the way");
}

// Writing does not open a log by itself: without an opening call, neither kind of line leaves a
// file behind.
TEST_F(DiagnosticLog, NothingIsWrittenOutsideAConnection) {
    LogMessage(L"before any connection");
    LogRegistryRoot(HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(FilesIn(LogFolder()).empty());
}

TEST_F(DiagnosticLog, CharactersTheLocaleCannotConvertBecomeQuestionMarks) {
    OpenDiagnosticLog();
    // The two Chinese characters lie outside the C locale, and each becomes one question mark
    // while the text around them stays. The following line checks that the failed conversion does
    // not stop later output.
    LogMessage(L"Bauteil \u4E2D\u6587.SLDPRT");
    LogMessage(L"next line intact");
    CloseDiagnosticLog();
    const auto files = FilesIn(LogFolder());
    ASSERT_EQ(files.size(), 1u);
    const std::string bytes = ReadBytes(LogFolder() + files[0]);
    EXPECT_NE(bytes.find(" Data : Bauteil ??.SLDPRT\r\n Data : next line intact\r\n"), std::string::npos) << bytes;
}

// A registry value of 8 MiB used to be copied whole into the log (an 8.4 MB file per
// connection). Up to the limit a message is written as it is; beyond it, cut on its one line.
TEST_F(DiagnosticLog, AMessageBeyondTheLimitIsCutOnItsOwnLine) {
    // In the third case the first half of this pair would be the last unit within the limit. The
    // cut therefore falls one unit earlier, keeping the c's and dropping the emoji whole. The
    // count is in UTF-16 units of the full message: 4095 + 2 + 2 = 4099.
    const std::wstring emoji = L"\U0001F600";  // two UTF-16 units; never split
    struct Case {
        std::wstring message;
        std::string line;
    } cases[] = {
        {std::wstring(kLongestLoggedMessage, L'a'), std::string(kLongestLoggedMessage, 'a')},
        {std::wstring(8u << 20, L'b'), std::string(kLongestLoggedMessage, 'b') + " ... [cut: 8388608 characters in all]"},
        {std::wstring(kLongestLoggedMessage - 1, L'c') + emoji + L"cc",
         std::string(kLongestLoggedMessage - 1, 'c') + " ... [cut: 4099 characters in all]"},
    };
    OpenDiagnosticLog();
    for (const Case& c : cases) LogMessage(c.message);
    LogMessage(L"next");
    CloseDiagnosticLog();
    const auto files = FilesIn(LogFolder());
    ASSERT_EQ(files.size(), 1u);
    std::string expected = "Part : Start_Start\r\n";
    for (const Case& c : cases) expected += " Data : " + c.line + "\r\n";
    expected += " Data : next\r\nStart_End : 0 mins, 0 secs ; Total in MilliSecs: 0\r\n";
    // A plain comparison makes a failure report the file's size instead of printing several long
    // lines twice.
    EXPECT_TRUE(ReadBytes(LogFolder() + files[0]) == expected) << "log of " << ReadBytes(LogFolder() + files[0]).size()
                                                              << " bytes";
}

// One file per host session used to pile up for ever. Opening a log keeps the newest files (by
// last write, the new one counted) and deletes the rest; nothing else in the folder is touched.
TEST_F(DiagnosticLog, TheFolderKeepsTheNewestLogFiles) {
    ASSERT_TRUE(::CreateDirectoryW(LogFolder().c_str(), nullptr));
    std::vector<std::wstring> old_logs;
    // Twenty-five stamped names and the bare one below give 26 old logs.
    for (int i = 0; i < 25; ++i) {
        wchar_t name[64];
        std::swprintf(name, 64, L"TIMELOG_2026_VRP_2020_01_01-00_00_%02d.txt", i);
        old_logs.push_back(name);
    }
    old_logs.push_back(L"TIMELOG_2026_VRP");  // a connection whose time stamp came out empty
    // Write times follow the list, except that the bare name is the newest of all and the
    // first stamped one is the second newest: the time decides, not the name.
    auto age = [&](size_t index) -> LONGLONG {
        if (index == old_logs.size() - 1) return 0;
        if (index == 0) return 1;
        return static_cast<LONGLONG>(old_logs.size() - index) + 1;
    };
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    // A FILETIME counts 100-nanosecond units in two halves; joined into 64 bits it can be
    // subtracted from. One hour is 3600 * 10,000,000 units.
    const ULONGLONG base = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    for (size_t i = 0; i < old_logs.size(); ++i) {
        const std::wstring path = LogFolder() + old_logs[i];
        std::ofstream(std::filesystem::path(path)) << "old";
        const ULONGLONG when = base - static_cast<ULONGLONG>(age(i)) * 3600ull * 10'000'000ull;
        FILETIME time{static_cast<DWORD>(when), static_cast<DWORD>(when >> 32)};
        // Permission to write attributes is enough to set the times. No sharing is allowed, so the
        // stream above must already be closed, which happens when that temporary dies at the end
        // of its statement.
        HANDLE file = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        ::SetFileTime(file, nullptr, nullptr, &time);
        ::CloseHandle(file);
    }
    // These names resemble log names but miss the exact pattern by extension or by an empty stamp,
    // so they must survive and do not count toward the limit.
    const std::vector<std::wstring> others = {L"notes.txt", L"TIMELOG_2026_VRP_copy.log", L"TIMELOG_2026_VRP_.txt"};
    for (const std::wstring& other : others) std::ofstream(std::filesystem::path(LogFolder() + other)) << "mine";
    ::CreateDirectoryW((LogFolder() + L"TIMELOG_2026_VRP_2000_01_01-00_00_00.txt").c_str(), nullptr);

    OpenDiagnosticLog();
    LogMessage(L"new");
    CloseDiagnosticLog();

    // The survivors are the other files, the two newest old logs named here, then stamped logs
    // from the highest index downward. One place of the limit is held back for the log just
    // opened.
    std::vector<std::wstring> expected = others;
    expected.push_back(L"TIMELOG_2026_VRP");
    expected.push_back(old_logs[0]);
    for (size_t i = old_logs.size() - 2; expected.size() < others.size() + kKeptLogFiles - 1; --i)
        expected.push_back(old_logs[i]);
    std::vector<std::wstring> left = FilesIn(LogFolder());
    // The test clock gives the new log a 2023 stamp, which tells it from the 2020 names. Its full
    // name depends on the time zone, so it is checked here and taken out before the exact
    // comparison.
    const auto fresh = std::find_if(left.begin(), left.end(), [&](const std::wstring& name) {
        return name.rfind(L"TIMELOG_2026_VRP_2023_", 0) == 0;
    });
    ASSERT_NE(fresh, left.end()) << "the new log";
    EXPECT_EQ(ReadBytes(LogFolder() + *fresh).rfind("Part : Start_Start\r\n Data : new\r\n", 0), 0u);
    left.erase(fresh);
    // Directory enumeration promises no useful order, so both lists are sorted first.
    std::sort(left.begin(), left.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    EXPECT_EQ(left.size() - others.size() + 1, kKeptLogFiles);
}

struct CodePageCase {
    const wchar_t* message;
    std::string bytes;
};

// Logs each case's message in a log of its own and compares the line written.
void ExpectLoggedBytes(const std::wstring& log_folder, const std::vector<CodePageCase>& cases) {
    for (const CodePageCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.message)));
        OpenDiagnosticLog();
        LogMessage(c.message);
        CloseDiagnosticLog();
        const auto files = FilesIn(log_folder);
        ASSERT_EQ(files.size(), 1u);
        const std::string bytes = ReadBytes(log_folder + files[0]);
        ::DeleteFileW((log_folder + files[0]).c_str());
        EXPECT_NE(bytes.find("\r\n Data : " + c.bytes + "\r\n"), std::string::npos) << bytes;
    }
}

// The file is in the ANSI code page whatever the C runtime's locale (which nobody sets). A
// character the code page lacks is '?' in a fixed line, never a look-alike, and written as its
// number in a detail line; a character beyond U+FFFF is one code point, a lone half of a pair
// its own number.
TEST_F(DiagnosticLog, LinesAreWrittenInTheAnsiCodePage) {
    if (::GetACP() != 1252) GTEST_SKIP() << "the cases are those of code page 1252, this run has " << ::GetACP();
    ExpectLoggedBytes(LogFolder(), {
        {L"M\u00FCller 100% \u20AC", "M\xFCller 100% \x80"},
        {L"Publishing for:C:\\\u30B8\u30E7\u30D6\\\u00FC.SLDPRT", "Publishing for:C:\\???\\\xFC.SLDPRT"},
        {L"\u0101 \U0001F600", "? ??"},
        {L"Detail: C:\\\u30B8\u30E7\u30D6\\\u00FC.SLDPRT", "Detail: C:\\\\u30B8\\u30E7\\u30D6\\\xFC.SLDPRT"},
        {L"Detail: \u0101 \U0001F600 \xD800x", "Detail: \\u0101 \\U0001F600 \\uD800x"},
    });
}

// Run only by the test of the same name under a Japanese locale, where Wine's ANSI code page is
// 932: a Japanese path keeps its characters as Shift-JIS bytes (a trail byte may be a
// backslash), and only what cp932 lacks is replaced or escaped.
TEST_F(DiagnosticLog, DISABLED_JapaneseCodePageKeepsJapanesePaths) {
    ASSERT_EQ(::GetACP(), 932u);
    ExpectLoggedBytes(LogFolder(), {
        {L"Publishing for:C:\\\u30B8\u30E7\u30D6\\\u90E8\u54C1.SLDPRT",
         "Publishing for:C:\\\x83\x57\x83\x87\x83\x75\\\x95\x94\x95\x69.SLDPRT"},
        {L"\u30BD\u00E9", "\x83\x5C?"},
        {L"Detail: C:\\\u30B8\u00E9\u30BD", "Detail: C:\\\x83\x57\\u00E9\x83\x5C"},
    });
}

TEST_F(DiagnosticLog, RegistryRootsAreLoggedByName) {
    HKEY opened = nullptr;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &opened), ERROR_SUCCESS);
    OpenDiagnosticLog();
    // Five handles go in but four lines are expected: an ordinary opened key is not one of the
    // predefined roots and writes nothing.
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, opened}) LogRegistryRoot(root);
    CloseDiagnosticLog();
    ::RegCloseKey(opened);
    const auto files = FilesIn(LogFolder());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(ReadBytes(LogFolder() + files[0]),
              "Part : Start_Start\r\n"
              " Data : HKEY_CLASSES_ROOT\r\n Data : HKEY_CURRENT_USER\r\n"
              " Data : HKEY_LOCAL_MACHINE\r\n Data : HKEY_USERS\r\n"
              "Start_End : 0 mins, 0 secs ; Total in MilliSecs: 0\r\n");
}

// Detail lines go through the same writer as the fixed lines: same form, same cut of long text.
TEST_F(DiagnosticLog, DetailLinesCarryOneMarkAndAreCutLikeAnyMessage) {
    OpenDiagnosticLog();
    LogMessage(L"Publish API failed");
    LogCallResult(L"PublishVerranoFileRef", RPC_E_DISCONNECTED, L"publish error code 0");
    LogCallResult(L"CamGetVersionText", static_cast<HRESULT>(0x80041234));
    LogWin32Result(L"RegOpenKeyExW", ERROR_FILE_NOT_FOUND, L"nothing written");
    LogDetail(L"output path " + std::wstring(kLongestLoggedMessage, L'p'));
    CloseDiagnosticLog();
    const auto files = FilesIn(LogFolder());
    ASSERT_EQ(files.size(), 1u);
    const std::string cut = "Detail: output path " + std::string(kLongestLoggedMessage - 20, 'p') + " ... [cut: " +
                            std::to_string(kLongestLoggedMessage + 20) + " characters in all]";
    EXPECT_EQ(ReadBytes(LogFolder() + files[0]),
              "Part : Start_Start\r\n"
              " Data : Publish API failed\r\n"
              " Data : Detail: PublishVerranoFileRef returned HRESULT 0x80010108 (RPC_E_DISCONNECTED), publish error "
              "code 0\r\n"
              " Data : Detail: CamGetVersionText returned HRESULT 0x80041234\r\n"
              " Data : Detail: RegOpenKeyExW returned error 2 (ERROR_FILE_NOT_FOUND), nothing written\r\n"
              " Data : " + cut + "\r\n"
              "Start_End : 0 mins, 0 secs ; Total in MilliSecs: 0\r\n");
}

// An HRESULT that wraps a Win32 error takes that error's name, as 0x800706BA does. A bare
// 0x00000002 is no such wrapper and stays a number, although Win32 error 2 has a name.
TEST(LogDetails, ResultsAreNamedWhereSupportKnowsTheName) {
    struct Row {
        HRESULT hr;
        const wchar_t* text;
    } rows[] = {
        {S_OK, L"0x00000000 (S_OK)"},
        {E_FAIL, L"0x80004005 (E_FAIL)"},
        {REGDB_E_CLASSNOTREG, L"0x80040154 (REGDB_E_CLASSNOTREG)"},
        {HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE), L"0x800706BA (RPC_S_SERVER_UNAVAILABLE)"},
        {RPC_E_CALL_CANCELED, L"0x80010002 (RPC_E_CALL_CANCELED)"},
        {static_cast<HRESULT>(0x8004FFFF), L"0x8004FFFF"},  // no name: the number alone
        {static_cast<HRESULT>(0x00000002), L"0x00000002"},
    };
    for (const Row& row : rows) EXPECT_EQ(HResultText(row.hr), row.text);
    // Win32 errors are written in decimal, unlike the hexadecimal HRESULTs; an unknown one is
    // again the number alone.
    EXPECT_EQ(Win32ErrorText(ERROR_ACCESS_DENIED), L"5 (ERROR_ACCESS_DENIED)");
    EXPECT_EQ(Win32ErrorText(1234567), L"1234567");
}

// The DLL's version is its version resource's, as Explorer shows it; a module without a usable
// one has none.
TEST(LogDetails, FileVersionComesFromTheModulesOwnVersionResource) {
    struct Row {
        const wchar_t* file;  // beside the test program; null: the test program itself
        // An empty string stands for "no version". The wide empty literal in front of the macro
        // makes the joined literal wide.
        const wchar_t* version;
    } rows[] = {
        {L"VerranoPublisherAddin.dll", L"" VRP_VERSION_TEXT},
        {L"lang\\english\\VRPRes.dll", L""},  // no version resource
        {nullptr, L""},                       // one too short to hold its own header
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file ? std::filesystem::path(row.file).string() : "the test program");
        if (!row.file) {
            EXPECT_EQ(ModuleFileVersion(ThisModule()), row.version);
            continue;
        }
        // The path starts from the test program's own folder, so the result does not depend on the
        // current directory.
        const std::wstring path = std::filesystem::path(ModulePath(ThisModule())).parent_path().wstring() + L"\\" + row.file;
        // Loading as a data file maps the resources without running the DLL's code, so the version
        // has to be found through the resources alone.
        UniqueHmodule module(::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
        ASSERT_TRUE(module);
        EXPECT_EQ(ModuleFileVersion(module.get()), row.version);
    }
}

// The kind is found from the exception in flight, so the text function must be called inside a
// handler. bad_alloc is also a std::exception and must be recognised before the general kind; the
// runtime_error row shows that its message is not passed on.
TEST(LogDetails, AnExceptionBeingHandledIsToldByItsKind) {
    struct Row {
        void (*raise)();
        const wchar_t* text;
    } rows[] = {
        {[] { throw SE_Exception{0xC0000005}; }, L"hardware fault 0xC0000005"},
        {[] { throw std::bad_alloc(); }, L"out of memory"},
        {[] { throw std::runtime_error("details stay out of the log"); }, L"C++ exception"},
        {[] { throw 5; }, L"unknown exception"},
    };
    for (const Row& row : rows) {
        try {
            row.raise();
            // Reached when the thrower returns normally; without it such a row would pass
            // unnoticed.
            ADD_FAILURE() << "nothing thrown";
        } catch (...) {
            EXPECT_EQ(CurrentExceptionText(), row.text);
        }
    }
}

}  // namespace
}  // namespace vrp
