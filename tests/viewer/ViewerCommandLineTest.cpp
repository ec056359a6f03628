// The package path taken from the command line as the publisher, a user or a script writes it.
#include "sim/viewer/ViewerCommandLine.h"

#include "com/Strings.h"

#include <gtest/gtest.h>

namespace vrp::viewersim {
namespace {

// Checks that PackagePathFromCommandLine skips the program name, quoted or not, and returns what
// follows: up to the closing quote when quoted, otherwise all the rest with the blanks around it
// trimmed, so an unquoted path may hold blanks. Escaped quotes around a path are stripped, and an
// empty argument or command line counts as no path.
TEST(ViewerCommandLine, FindsThePathQuotedOrNot) {
    struct Row {
        const wchar_t* command_line;
        const wchar_t* path;  // null: no path
    } rows[] = {
        {LR"("C:\Program Files\Verrano\TXVerrano.exe" "C:\out\part-Mill.txvrpkg")", LR"(C:\out\part-Mill.txvrpkg)"},
        {LR"("C:\Program Files\Verrano\TXVerrano.exe" "C:\my out\part 1.txvrpkg" extra)", LR"(C:\my out\part 1.txvrpkg)"},
        {LR"(TXVerrano.exe   C:\my out\part 1.txvrpkg  )", LR"(C:\my out\part 1.txvrpkg)"},
        {LR"("C:\Verrano\TXVerrano.exe" "\"C:\out\a.txvrpkg\"")", LR"(C:\out\a.txvrpkg)"},
        {LR"(TXVerrano.exe "C:\out\a.txvrpkg")", LR"(C:\out\a.txvrpkg)"},
        {LR"("C:\Verrano\TXVerrano.exe" "C:\ジョブ\ブラケット 立形3軸.txvrpkg")", LR"(C:\ジョブ\ブラケット 立形3軸.txvrpkg)"},
        {LR"("C:\Program Files\Verrano\TXVerrano.exe")", nullptr},
        {LR"(TXVerrano.exe    )", nullptr},
        {LR"(TXVerrano.exe "")", nullptr},
        {L"", nullptr},
    };
    for (const Row& row : rows) {
        const std::optional<std::wstring> path = PackagePathFromCommandLine(row.command_line);
        if (row.path) {
            EXPECT_EQ(path, std::optional<std::wstring>(row.path)) << ToUtf8(row.command_line);
        } else {
            // Compared with nullopt itself, so an optional that holds an empty string would fail
            // here.
            EXPECT_EQ(path, std::nullopt) << ToUtf8(row.command_line);
        }
    }
}

}  // namespace
}  // namespace vrp::viewersim
