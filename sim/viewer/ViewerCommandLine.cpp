#include "sim/viewer/ViewerCommandLine.h"

#include "com/Strings.h"
#include "com/UniqueAny.h"

#include <windows.h>
#include <shellapi.h>

namespace vrp::viewersim {
namespace {

void FreeArguments(LPWSTR* arguments) noexcept { ::LocalFree(arguments); }
using UniqueArguments = UniqueAny<LPWSTR*, FreeArguments, 0>;

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

std::wstring_view AfterProgramName(std::wstring_view line) {
    size_t at = 0;
    if (!line.empty() && line[0] == L'"') {
        const size_t close = line.find(L'"', 1);
        at = close == std::wstring_view::npos ? line.size() : close + 1;
    }
    while (at < line.size() && !IsBlank(line[at])) ++at;
    while (at < line.size() && IsBlank(line[at])) ++at;
    return line.substr(at);
}

}  // namespace

std::optional<std::wstring> PackagePathFromCommandLine(const std::wstring& command_line) {
    const std::wstring_view rest = AfterProgramName(command_line);
    if (rest.empty()) return std::nullopt;
    std::wstring path;
    if (rest[0] != L'"') {
        path = TrimBlanks(rest);
    } else {
        // Quoted: the system's own splitting, which knows the quote and backslash rules.
        int count = 0;
        UniqueArguments arguments(::CommandLineToArgvW(command_line.c_str(), &count));
        if (!arguments || count < 2) return std::nullopt;
        path = arguments.get()[1];
    }
    // A file name never holds a quote: a path quoted once too often (a launcher that adds its
    // own quotes around ours) still names the file.
    if (path.size() >= 2 && path.front() == L'"' && path.back() == L'"') path = path.substr(1, path.size() - 2);
    if (path.empty()) return std::nullopt;
    return path;
}

}  // namespace vrp::viewersim
