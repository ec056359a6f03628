#include "support/AddinFolder.h"

#include "support/AddinContext.h"
#include "com/ThisModule.h"

#include <windows.h>
#include <cstdlib>
#include <cwchar>

namespace vrp {
namespace {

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

const std::wstring& GetAddinFolder() {
    if (const std::wstring& chosen = CurrentAddinContext().AddinFolderOverride(); !chosen.empty()) return chosen;
    // The module does not move while it is loaded.
    static const std::wstring folder = ModuleFolder();
    return folder;
}

}  // namespace vrp
