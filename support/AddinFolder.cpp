#include "support/AddinFolder.h"

#include <windows.h>
#include <cstdlib>
#include <cwchar>

namespace vrp {

std::wstring GetAddinFolder() {
    // A null module handle makes GetModuleFileNameW report the process's executable.
    HMODULE module = ::GetModuleHandleW(L"VerranoPublisherAddin.dll");
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(module, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};

    wchar_t drive[_MAX_DRIVE] = {}, dir[_MAX_DIR] = {};
    if (_wsplitpath_s(path, drive, _MAX_DRIVE, dir, _MAX_DIR, nullptr, 0, nullptr, 0) != 0) return {};
    return std::wstring(drive) + dir;
}

}  // namespace vrp
