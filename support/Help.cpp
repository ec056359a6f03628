#include "support/Help.h"

#include "support/AddinFolder.h"
#include "ui/Shell.h"

namespace vrp {

std::wstring GetHelpFilePath(const std::wstring& language) {
    return GetAddinFolder() + L"lang\\" + language + L"\\VRPublisher.chm";
}

HRESULT OpenHelp(VARIANT_BOOL* handled) noexcept try {
    const std::wstring path = GetHelpFilePath(L"english");
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return S_OK;
    ui::ShellOpen(path);
    if (handled) *handled = VARIANT_TRUE;
    return S_OK;
} catch (...) {
    // The host's help request has no way to hear of a failure; it simply was not handled.
    return S_OK;
}

}  // namespace vrp
