#include "support/AddinFolder.h"

#include "com/ThisModule.h"

#include <windows.h>
#include <cstdlib>
#include <cwchar>

namespace vrp {

std::wstring GetAddinFolder() {
    // A null module handle makes GetModuleFileNameW report the process's executable.
    HMODULE module = ::GetModuleHandleW(L"VerranoPublisherAddin.dll");
    const std::wstring path = ModulePath(module);
    // A path beyond the platform's splitting limits gives no folder: callers then load and open
    // nothing rather than fall back to relative paths.
    wchar_t drive[_MAX_DRIVE] = {}, dir[_MAX_DIR] = {};
    if (path.empty() || _wsplitpath_s(path.c_str(), drive, _MAX_DRIVE, dir, _MAX_DIR, nullptr, 0, nullptr, 0) != 0)
        return {};
    return std::wstring(drive) + dir;
}

}  // namespace vrp
