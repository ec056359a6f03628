#include "support/AddinFolder.h"

#include "support/LanguageLibrary.h"
#include "com/ThisModule.h"

#include <windows.h>
#include <cstdlib>
#include <cwchar>

namespace vrp {
namespace {

// Process-wide, used on the host's UI thread only.
std::wstring g_test_folder;

std::wstring ModuleFolder() {
    const std::wstring path = ModulePath(ThisModule());
    // A path beyond the platform's splitting limits gives no folder: callers then load and open
    // nothing rather than fall back to relative paths.
    wchar_t drive[_MAX_DRIVE] = {}, dir[_MAX_DIR] = {};
    if (path.empty() || _wsplitpath_s(path.c_str(), drive, _MAX_DRIVE, dir, _MAX_DIR, nullptr, 0, nullptr, 0) != 0)
        return {};
    return std::wstring(drive) + dir;
}

}  // namespace

std::wstring GetAddinFolder() {
    if (!g_test_folder.empty()) return g_test_folder;
    // The module does not move while it is loaded.
    static const std::wstring folder = ModuleFolder();
    return folder;
}

void SetAddinFolderForTests(std::wstring folder) {
    g_test_folder = std::move(folder);
    ForgetLanguageLibraries();
}

}  // namespace vrp
