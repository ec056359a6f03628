// Scratch folders and the per-test environment: where they are, that the C runtime and Windows
// both see the moved folders, and that everything is as before once they are gone.
#include "support/AddinFolder.h"
#include "support/DiagnosticLog.h"
#include "support/LanguageLibrary.h"
#include "support/ResourceLibraryScope.h"
#include "tests/support/ReplacedContext.h"
#include "tests/support/ScratchAddinFolder.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestEnvironment.h"
#include "ui/MainWindow.h"
#include "com/UniqueAny.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace vrp::test {
namespace {

using testing::StartsWith;

// nullopt means the variable is not set, so a comparison with the prior state also catches a
// variable that came back empty instead of absent.
std::optional<std::wstring> RuntimeValue(const wchar_t* name) {
    const wchar_t* value = ::_wgetenv(name);
    return value ? std::optional<std::wstring>(value) : std::nullopt;
}

std::optional<std::wstring> SystemValue(const wchar_t* name) {
    wchar_t value[1024];
    const DWORD length = ::GetEnvironmentVariableW(name, value, 1024);
    // On success the length leaves out the terminator; 0 is taken as not set.
    return length ? std::optional<std::wstring>(std::wstring(value, length)) : std::nullopt;
}

// Asks Windows afresh on each call, so the result follows changes to TMP and TEMP made in between.
std::wstring TempPath() {
    wchar_t path[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH + 1, path);
    return path;
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // The first test is needed because INVALID_FILE_ATTRIBUTES has all bits set, the directory bit
    // among them, and a missing path would pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The APPDATA the process had before the test: set to something, or not set at all.
class TestEnvironmentRestores : public testing::TestWithParam<std::optional<std::wstring>> {};

TEST_P(TestEnvironmentRestores, AppDataAndTempPointIntoItsFolderUntilItGoes) {
    const std::optional<std::wstring> prior_app_data = GetParam();
    // The empty string stands for "not set" here, because SetVariable removes a variable given an
    // empty value.
    TestEnvironment::SetVariable(L"APPDATA", prior_app_data.value_or(L""));
    const std::wstring prior_temp = TempPath();
    const auto prior_tmp_variable = SystemValue(L"TMP");

    // Kept outside the block so that the folder's absence can be checked after the environment is
    // gone.
    std::wstring root;
    {
        TestEnvironment environment;
        root = environment.Folder().Path();
        // The scratch folder is made before TMP and TEMP are redirected, so it lies below the old
        // temp folder.
        EXPECT_THAT(root, StartsWith(prior_temp));
        EXPECT_EQ(environment.AppData(), root + L"AppData");
        EXPECT_EQ(environment.Temp(), root + L"Temp\\");
        EXPECT_TRUE(IsFolder(environment.AppData()));
        EXPECT_TRUE(IsFolder(environment.Temp()));

        // Both views are read, since a change made through SetEnvironmentVariableW alone would not
        // reach _wgetenv.
        EXPECT_EQ(RuntimeValue(L"APPDATA"), environment.AppData());
        EXPECT_EQ(SystemValue(L"APPDATA"), environment.AppData());
        EXPECT_EQ(RuntimeValue(L"TEMP"), root + L"Temp");
        EXPECT_EQ(TempPath(), environment.Temp()) << "GetTempPathW follows TMP and TEMP";
    }
    // For the unset case both sides must be nullopt: the variable has to vanish again, not stay
    // behind empty.
    EXPECT_EQ(RuntimeValue(L"APPDATA"), prior_app_data);
    EXPECT_EQ(SystemValue(L"APPDATA"), prior_app_data);
    EXPECT_EQ(TempPath(), prior_temp);
    EXPECT_EQ(SystemValue(L"TMP"), prior_tmp_variable);
    EXPECT_FALSE(IsFolder(root)) << "the scratch folder is removed";
}

// Two runs: one must bring back a value, the other the absence of one.
INSTANTIATE_TEST_SUITE_P(PriorAppData, TestEnvironmentRestores,
                         testing::Values(std::optional<std::wstring>(L"C:\\users\\prior\\AppData\\Roaming"),
                                         std::optional<std::wstring>()),
                         [](const testing::TestParamInfo<std::optional<std::wstring>>& info) {
                             // The optional is tested for presence, which gives the two runs
                             // distinct names.
                             return info.param ? "Set" : "Unset";
                         });

TEST(ScratchFolder, IsFreshPerObjectAndTakesItsContentsWithIt) {
    std::wstring first_path;
    {
        ScratchFolder first;
        ScratchFolder second;
        // Copied, because the reference that Path() returns dies with the folder.
        first_path = first.Path();
        // Both have the same tag and process id, so only the running number tells them apart.
        EXPECT_NE(first.Path(), second.Path());
        EXPECT_THAT(first.Path(), StartsWith(TempPath()));
        EXPECT_THAT(first.Path(), testing::HasSubstr(L"-" + std::to_wstring(::GetCurrentProcessId()) + L"-"));

        const std::wstring file = first.WriteFile(L"lang\\german\\notes.txt", "bytes");
        EXPECT_EQ(file, first.Path() + L"lang\\german\\notes.txt");
        EXPECT_TRUE(first.Exists(L"lang\\german\\notes.txt"));
        first.Remove(L"lang\\german\\notes.txt");
        EXPECT_FALSE(first.Exists(L"lang\\german\\notes.txt"));
        // Remove took the file only; the folders that WriteFile created for it stay.
        EXPECT_TRUE(first.Exists(L"lang\\german"));
    }
    EXPECT_FALSE(IsFolder(first_path));
}

// Tests of long paths make folders deeper than MAX_PATH in their scratch folder; left behind,
// such a folder would be found again by a later process that Wine gives the same id.
TEST(ScratchFolder, IsRemovedWithPathsLongerThanMaxPathInIt) {
    std::wstring path, deep;
    {
        ScratchFolder folder;
        path = folder.Path();
        std::wstring relative;
        while (path.size() + relative.size() < 2 * MAX_PATH) relative += std::wstring(120, L'd') + L"\\";
        deep = folder.CreateFolder(relative);
        ASSERT_TRUE(IsFolder(deep));
        ASSERT_EQ(folder.WriteFile(relative + L"notes.txt", "deep"), deep + L"notes.txt");
        ASSERT_TRUE(folder.Exists(relative + L"notes.txt"));
        folder.WriteFile(L"near.txt", "near");
    }
    EXPECT_FALSE(IsFolder(path)) << "the scratch folder is removed";
}

// What an earlier process of the same id left under the next name: taken away when it can be,
// passed over when it cannot (a file of it still open); either way the new folder starts empty.
TEST(ScratchFolder, StartsEmptyWhateverAnEarlierProcessLeftUnderItsName) {
    for (const bool held_open : {false, true}) {
        SCOPED_TRACE(held_open ? "a leftover that cannot go" : "a leftover that can go");
        std::wstring leftover;
        {
            ScratchFolder before;
            const std::wstring& path = before.Path();
            const size_t number = path.find_last_of(L'-', path.size() - 2) + 1;
            leftover = path.substr(0, number) +
                       std::to_wstring(std::stoi(path.substr(number, path.size() - 1 - number)) + 1) + L"\\";
        }
        ASSERT_TRUE(::CreateDirectoryW(leftover.c_str(), nullptr));
        const std::wstring file = leftover + L"left.txt";
        UniqueFileHandle open(::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, 0, nullptr));
        ASSERT_TRUE(open);
        if (!held_open) open.reset();
        {
            ScratchFolder next;
            EXPECT_EQ(next.Path() == leftover, !held_open);
            EXPECT_FALSE(next.Exists(L"left.txt"));
            EXPECT_TRUE(IsFolder(next.Path()));
        }
        open.reset();
        ::DeleteFileW(file.c_str());
        ::RemoveDirectoryW(leftover.c_str());
    }
}

// The add-in's save-as dialog leaves the chosen folder as the process's current directory.
TEST(ScratchFolder, IsRemovedWhenItIsTheCurrentDirectory) {
    wchar_t before[MAX_PATH + 1] = {};
    ASSERT_NE(::GetCurrentDirectoryW(MAX_PATH + 1, before), 0u);
    std::wstring path;
    {
        ScratchFolder folder;
        path = folder.Path();
        ASSERT_TRUE(::SetCurrentDirectoryW(folder.CreateFolder(L"Jobs").c_str()));
    }
    EXPECT_FALSE(IsFolder(path)) << "the scratch folder is removed";
    ::SetCurrentDirectoryW(before);
}

// The add-in never frees its language library; the folder must go all the same.
TEST(ScratchFolder, IsRemovedEvenWithALibraryStillLoadedFromIt) {
    std::wstring path;
    {
        ScratchFolder folder;
        path = folder.Path();
        const std::wstring library = folder.CopyFileHere(ScratchAddinFolder::ProgramFolder() +
                                                             L"lang\\english\\VRPRes.dll",
                                                         L"lang\\english\\VRPRes.dll");
        ASSERT_FALSE(library.empty());
        ASSERT_NE(::LoadLibraryExW(library.c_str(), nullptr, 0), nullptr);
        // The second load raises the reference count to 2, so a single FreeLibrary in the cleanup
        // would leave the file mapped and the folder in place.
        ASSERT_NE(::LoadLibraryExW(library.c_str(), nullptr, 0), nullptr);
    }
    EXPECT_FALSE(IsFolder(path));
}

TEST(ScratchAddinFolder, IsWhatTheAddinTakesForItsFolder) {
    // Taken before any override as the value that must come back at the end.
    const std::wstring program_folder = GetAddinFolder();
    EXPECT_EQ(program_folder, ScratchAddinFolder::ProgramFolder()) << "the module of the code: this program";
    std::wstring path;
    {
        ScratchAddinFolder addin;
        path = addin.Path();
        EXPECT_EQ(GetAddinFolder(), addin.Path());
        EXPECT_TRUE(addin.InstallLanguageLibrary(L"german"));
        EXPECT_TRUE(addin.Folder().Exists(L"lang\\german\\VRPRes.dll"));
        // Mapped (and so undeletable) until the scratch add-in folder goes.
        EXPECT_NE(FindLanguageLibrary(L"german").module, nullptr);
        // The source file is missing beside the test program, so the copy fails and the result is
        // false.
        EXPECT_FALSE(addin.InstallLanguageLibrary(L"klingon")) << "no such library was built";
    }
    EXPECT_EQ(GetAddinFolder(), program_folder);
    EXPECT_FALSE(IsFolder(path));
}

// What a test and the add-in change in a replaced context goes with it, and the context before
// comes back as it was. A copy maps no library again; a scratch add-in folder maps its own and
// leaves the ones of the context before mapped.
TEST(ReplacedContext, TakesItsChangesWithItAndKeepsTheLibrariesOfTheOneBefore) {
    // A fixed time makes the stamp predictable: 1,700,000,000 seconds after the start of 1970 is
    // 14 November 2023, 22:13:20 UTC.
    static constexpr LogClock kFixedClock{[]() noexcept -> std::int64_t { return 1'700'000'000; },
                                          []() noexcept -> DWORD { return 0; }};
    SetCurrentLanguageName(L"english");
    // This handle is the reference for the checks below: equal handles mean that the library was
    // not mapped a second time at another address.
    const HMODULE english = FindLanguageLibrary(L"english").module;
    ASSERT_NE(english, nullptr);
    // Never shown; it only serves as a handle that can be told from null.
    HWND window = ::CreateWindowExW(0, L"STATIC", L"declared", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr,
                                    nullptr, nullptr);
    // Declared outside the block so that it outlives the context whose recorder points to it.
    std::vector<ui::ShellRequest> requests;
    {
        ReplacedContext context;
        EXPECT_EQ(CurrentLanguageName(), L"english") << "it starts as a copy";
        EXPECT_EQ(FindLanguageLibrary(L"english").module, english) << "shared, not mapped again";
        context.Ui().declared_main_window = window;
        context.Ui().shell_recorder = &requests;
        context.Addin().clock = kFixedClock;
        // Changes the replaced context only; the check after the block expects english again.
        SetCurrentLanguageName(L"german");

        EXPECT_EQ(ui::ApplicationMainWindow(), window);
        // The recorder takes the request, so no document is opened and the file need not exist.
        EXPECT_TRUE(ui::ShellOpen(L"C:\\Jobs\\Bracket.txvrpkg"));
        EXPECT_EQ(requests.size(), 1u);
        // The prefix ends after the first digit of the day because local time may make it the 14th
        // or the 15th.
        EXPECT_THAT(GetTimeStamp(), StartsWith(L"2023_11_1"));
    }
    EXPECT_EQ(CurrentLanguageName(), L"english");
    EXPECT_EQ(ui::ApplicationMainWindow(), nullptr);
    EXPECT_EQ(ui::CurrentUiContext().shell_recorder, nullptr);
    // The real clock is back, so the fixed year must no longer appear.
    EXPECT_THAT(GetTimeStamp(), testing::Not(StartsWith(L"2023_")));
    ::DestroyWindow(window);

    {
        ScratchAddinFolder addin;
        // The lookup goes to the scratch folder now, although the context before still has its
        // English library mapped.
        EXPECT_EQ(FindLanguageLibrary(L"english").module, nullptr) << "none installed in the scratch folder";
    }
    // The same handle as at the start: the scratch context unmapped none of the libraries it did
    // not map itself.
    EXPECT_EQ(FindLanguageLibrary(L"english").module, english);
}

}  // namespace
}  // namespace vrp::test
