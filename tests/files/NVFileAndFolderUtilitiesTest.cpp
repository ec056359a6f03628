// Path splitting, listing and the folder write test, on real folders of the Wine prefix.
#include "support/NVFileAndFolderUtilities.h"

#include "tests/support/ScratchFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>
#include <filesystem>
#include <fstream>

namespace vrp {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using test::ScratchFolder;

// The names directly in a folder, in no particular order.
std::vector<std::wstring> Entries(const std::wstring& folder) {
    // The iterator leaves out "." and ".." and does not descend, so an empty result means an empty
    // folder. Subfolders are listed beside files, and a folder that cannot be read throws, which
    // fails the test.
    std::vector<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().wstring());
    return names;
}

// The folder without its trailing backslash, as a caller may pass it too.
std::wstring Bare(const ScratchFolder& scratch) { return scratch.Path().substr(0, scratch.Path().size() - 1); }

TEST(NVFileAndFolderUtilities, SplitFileNameFollowsThePlatformRule) {
    struct Row {
        const wchar_t* path;
        const wchar_t* name;
        const wchar_t* ext;
    } rows[] = {
        {L"C:\\Jobs\\Bracket.txvrpkg", L"Bracket", L".txvrpkg"},
        {L"C:\\Jobs\\Bracket", L"Bracket", L""},
        {L"archive.tar.gz", L"archive.tar", L".gz"},    // only the last dot starts the extension
        {L"C:\\dir.old\\file", L"file", L""},           // a dot in the folder does not count
        {L"D:file.txt", L"file", L".txt"},
        {L"\\\\server\\share\\a.txt", L"a", L".txt"},
        {L"C:/Jobs/part.SLDPRT", L"part", L".SLDPRT"},  // forward slashes separate too
        {L"C:\\Jobs\\", L"", L""},
    };
    const NVFileAndFolderUtilities utilities;
    for (const Row& row : rows) {
        // Filled beforehand so that an empty result is known to have been written: for "C:\Jobs\"
        // both outputs must become empty, not keep "unset".
        std::wstring name = L"unset", ext = L"unset";
        EXPECT_TRUE(utilities.SplitFileName(row.path, name, ext)) << row.path;
        EXPECT_EQ(name, row.name) << row.path;
        EXPECT_EQ(ext, row.ext) << row.path;
    }
}

// The folder is the exact front part of the path, with its separators unchanged, so putting the
// name and extension behind it gives the path back. A bare file name has an empty folder, and that
// counts as success.
TEST(NVFileAndFolderUtilities, GetFolderOfPathKeepsDriveAndTrailingSeparator) {
    struct Row {
        const wchar_t* path;
        const wchar_t* folder;
    } rows[] = {
        {L"C:\\Jobs\\Bracket.txvrpkg", L"C:\\Jobs\\"},
        {L"D:file.txt", L"D:"},
        {L"Bracket.txvrpkg", L""},
        {L"\\\\server\\share\\a.txt", L"\\\\server\\share\\"},
        {L"C:\\dir.old\\file", L"C:\\dir.old\\"},
        {L"C:/Jobs/part.SLDPRT", L"C:/Jobs/"},
    };
    const NVFileAndFolderUtilities utilities;
    for (const Row& row : rows) {
        std::wstring folder = L"unset";
        EXPECT_TRUE(utilities.GetFolderOfPath(row.path, folder)) << row.path;
        EXPECT_EQ(folder, row.folder) << row.path;
    }
}

TEST(NVFileAndFolderUtilities, UnsplittablePathsFailAndLeaveTheOutputsAlone) {
    // Empty, and a base name longer than the platform's 255-character limit: the part would
    // otherwise come back truncated.
    const std::wstring paths[] = {L"", L"C:\\Jobs\\" + std::wstring(300, L'n') + L".txt"};
    const NVFileAndFolderUtilities utilities;
    for (const std::wstring& path : paths) {
        std::wstring name = L"keep-name", ext = L"keep-ext", folder = L"keep-folder";
        // The size identifies the path in a failure message, 0 for the empty one and 312 for the
        // long one, without printing 300 letters.
        EXPECT_FALSE(utilities.SplitFileName(path, name, ext)) << path.size();
        EXPECT_FALSE(utilities.GetFolderOfPath(path, folder)) << path.size();
        EXPECT_EQ(name, L"keep-name");
        EXPECT_EQ(ext, L"keep-ext");
        EXPECT_EQ(folder, L"keep-folder");
    }
}

// The separator and the dot are added only where they are missing, and an empty extension adds no
// dot. A bare drive gets a backslash as well, so "D:" and "a" give a path from the drive's root,
// not one relative to its current folder.
TEST(NVFileAndFolderUtilities, BuildFilePathJoinsWithOneSeparatorAndOneDot) {
    struct Row {
        const wchar_t* folder;
        const wchar_t* name;
        const wchar_t* ext;
        const wchar_t* path;
    } rows[] = {
        {L"C:\\Out\\", L"a", L".tmp", L"C:\\Out\\a.tmp"},
        {L"C:\\Out", L"a", L"tmp", L"C:\\Out\\a.tmp"},
        {L"C:\\Out", L"a", L"", L"C:\\Out\\a"},
        {L"D:", L"a", L"tmp", L"D:\\a.tmp"},
        {L"", L"a", L"tmp", L"a.tmp"},  // no folder: no separator either
    };
    const NVFileAndFolderUtilities utilities;
    for (const Row& row : rows)
        EXPECT_EQ(utilities.BuildFilePath(row.folder, row.name, row.ext), row.path) << row.folder << L"|" << row.ext;

    EXPECT_EQ(utilities.NormalizeExtension(L"tmp"), L".tmp");
    EXPECT_EQ(utilities.NormalizeExtension(L".tmp"), L".tmp");
    EXPECT_EQ(utilities.NormalizeExtension(L""), L"");
    EXPECT_EQ(utilities.AddTrailingBackslash(L"C:\\Out"), L"C:\\Out\\");
    EXPECT_EQ(utilities.AddTrailingBackslash(L"C:\\Out\\"), L"C:\\Out\\");
    // Empty text must stay empty: a lone backslash would turn "no folder" into the root of the
    // current drive.
    EXPECT_EQ(utilities.AddTrailingBackslash(L""), L"");
}

TEST(NVFileAndFolderUtilities, FindFilesMatchesCaseInsensitivelyAndListsDirectoriesToo) {
    ScratchFolder temp(L"vrp-files");
    temp.WriteFile(L"a.xsl", "x");
    temp.WriteFile(L"B.XSL", "x");
    temp.WriteFile(L"notes.txt", "x");
    temp.CreateFolder(L"sub.xsl");
    temp.WriteFile(L"sub.xsl\\inner.xsl", "x");  // below the folder: not listed

    const NVFileAndFolderUtilities utilities;
    std::vector<std::wstring> list;
    EXPECT_TRUE(utilities.FindFiles(temp.Path(), L"*.xsl", list, true));
    EXPECT_THAT(list, UnorderedElementsAre(L"a.xsl", L"B.XSL", L"sub.xsl"));

    // The same list is passed again and holds three names, not six, so each call replaces its
    // contents. Without extensions the folder sub.xsl is cut like a file.
    EXPECT_TRUE(utilities.FindFiles(temp.Path(), L"*.xsl", list, false));
    EXPECT_THAT(list, UnorderedElementsAre(L"a", L"B", L"sub"));
}

TEST(NVFileAndFolderUtilities, FindFilesWithoutExtensionCutsAtTheLastDot) {
    ScratchFolder temp(L"vrp-files");
    temp.WriteFile(L"readme.txt", "x");
    temp.WriteFile(L"Makefile", "x");
    temp.WriteFile(L"archive.tar.gz", "x");

    const NVFileAndFolderUtilities utilities;
    std::vector<std::wstring> list;
    // "*e*" leaves out the "." and ".." entries, which have no e.
    EXPECT_TRUE(utilities.FindFiles(temp.Path(), L"*e*", list, false));
    // Makefile has no dot and comes back as empty text, so every match still has an entry. Only
    // .gz is cut from archive.tar.gz.
    EXPECT_THAT(list, UnorderedElementsAre(L"readme", L"", L"archive.tar"));
}

// The folder argument is used as a plain prefix of the search pattern. To list what is inside a
// folder, the caller has to end it with a backslash, as ScratchFolder's Path does.
TEST(NVFileAndFolderUtilities, FindFilesAppendsThePatternWithoutASeparator) {
    // "<temp>\Mill" + "*.xsl" searches <temp> for Mill*.xsl, not the Mill folder.
    ScratchFolder temp(L"vrp-files");
    temp.CreateFolder(L"Mill");
    temp.WriteFile(L"Mill\\inside.xsl", "x");
    temp.WriteFile(L"Millstone.xsl", "x");
    temp.WriteFile(L"other.xsl", "x");

    const NVFileAndFolderUtilities utilities;
    std::vector<std::wstring> list;
    EXPECT_TRUE(utilities.FindFiles(temp.Path() + L"Mill", L"*.xsl", list, true));
    EXPECT_THAT(list, ElementsAre(L"Millstone.xsl"));
}

TEST(NVFileAndFolderUtilities, FindFilesWithNothingToListFailsWithAnEmptyList) {
    ScratchFolder temp(L"vrp-files");
    temp.WriteFile(L"notes.txt", "x");
    // A folder without a match and a folder that does not exist give the same result, so a caller
    // cannot tell them apart by it.
    const std::wstring folders[] = {temp.Path(), temp.Path() + L"missing\\"};
    const NVFileAndFolderUtilities utilities;
    for (const std::wstring& folder : folders) {
        // Unlike the path splitting functions, which leave their outputs alone on failure,
        // FindFiles empties the list, so no names from an earlier search survive.
        std::vector<std::wstring> list{L"left over"};
        EXPECT_FALSE(utilities.FindFiles(folder, L"*.xsl", list, true)) << folder;
        EXPECT_THAT(list, IsEmpty()) << folder;
    }
}

TEST(NVFileAndFolderUtilities, CanWriteToFolderProbesAndCleansUp) {
    ScratchFolder temp(L"vrp-files");
    const NVFileAndFolderUtilities utilities;
    // The folder is accepted with and without its trailing backslash. Both calls may fall in the
    // same second and then use the same probe name, so the second succeeds only if the first
    // removed its file.
    EXPECT_TRUE(utilities.CanWriteToFolder(Bare(temp)));
    EXPECT_TRUE(utilities.CanWriteToFolder(temp.Path()));
    EXPECT_THAT(Entries(temp.Path()), IsEmpty());
}

TEST(NVFileAndFolderUtilities, CanWriteToFolderFailsWhereNoFileCanBeCreated) {
    // The tests run as root, for whom Unix permission bits do not stop a file from being
    // created, so a folder that refuses files is one below a plain file.
    ScratchFolder temp(L"vrp-files");
    temp.WriteFile(L"plain", "x");
    const std::wstring folders[] = {temp.Path() + L"missing", temp.Path() + L"plain\\below", L""};
    const NVFileAndFolderUtilities utilities;
    for (const std::wstring& folder : folders) EXPECT_FALSE(utilities.CanWriteToFolder(folder)) << folder;
    // The plain file is still the only entry, so the probe did not create the missing folder in
    // order to write there.
    EXPECT_THAT(Entries(temp.Path()), ElementsAre(L"plain"));
}

TEST(NVFileAndFolderUtilities, CanWriteToFolderProbesPastAnythingThatHoldsItsNameAndLeavesItAlone) {
    // Occupy the probe names of the next few seconds, with files and with folders: the folder is
    // still writable, and what was there before is neither opened, overwritten nor deleted.
    ScratchFolder temp(L"vrp-files");
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    FILETIME start{};
    ::SystemTimeToFileTime(&now, &start);
    ULARGE_INTEGER tick{{start.dwLowDateTime, start.dwHighDateTime}};
    std::vector<std::wstring> occupied;
    for (int second = 0; second < 5; ++second) {
        ULARGE_INTEGER at = tick;
        at.QuadPart += second * 10'000'000ull;
        FILETIME ft{at.LowPart, at.HighPart};
        SYSTEMTIME st{};
        ::FileTimeToSystemTime(&ft, &st);
        const std::wstring name = L"test_" + std::to_wstring(st.wHour) + L"_" + std::to_wstring(st.wMinute) + L"_" +
                                  std::to_wstring(st.wSecond) + L".tmp";
        if (second % 2) temp.WriteFile(name, "keep me");
        else temp.CreateFolder(name);
        occupied.push_back(name);
    }

    const NVFileAndFolderUtilities utilities;
    EXPECT_TRUE(utilities.CanWriteToFolder(Bare(temp)));
    EXPECT_THAT(Entries(temp.Path()), UnorderedElementsAre(occupied[0], occupied[1], occupied[2], occupied[3], occupied[4]));
    for (int second = 1; second < 5; second += 2) {
        const std::wstring& name = occupied[second];
        std::ifstream in(fs::path(temp.PathOf(name)));
        std::string content;
        std::getline(in, content);
        EXPECT_EQ(content, "keep me") << name;
    }
}

// Each existence check tells a file from a folder the way its name says.
TEST(NVFileAndFolderUtilities, ExistenceChecksTellFilesFromFolders) {
    const ScratchFolder temp(L"vrp-exists");
    const std::wstring file = temp.WriteFile(L"notes.txt", "x");
    // The last column is true where either of the two before it is. Empty text names nothing, so
    // all three checks answer false for it.
    struct Row {
        std::wstring path;
        bool file, folder, any;
    } rows[] = {
        {file, true, false, true},
        {temp.Path(), false, true, true},  // trailing backslash
        {Bare(temp), false, true, true},
        {temp.PathOf(L"missing.txt"), false, false, false},
        {L"", false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.path));
        EXPECT_EQ(FileExists(row.path), row.file);
        EXPECT_EQ(FolderExists(row.path), row.folder);
        EXPECT_EQ(PathExists(row.path), row.any);
    }
}

}  // namespace
}  // namespace vrp
