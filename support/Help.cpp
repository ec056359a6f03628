#include "support/Help.h"

#include "support/AddinFolder.h"
#include "support/NVFileAndFolderUtilities.h"
#include "ui/Shell.h"

namespace vrp {

std::wstring GetHelpFilePath(const std::wstring& language) {
    const std::wstring folder = GetAddinFolder();
    return folder.empty() ? std::wstring() : folder + L"lang\\" + language + L"\\VRPublisher.chm";
}

HRESULT OpenHelp(VARIANT_BOOL* handled) noexcept try {
    const std::wstring path = GetHelpFilePath(L"english");
    if (!FileExists(path)) return S_OK;
    ui::ShellOpen(path);
    if (handled) *handled = VARIANT_TRUE;
    return S_OK;
} catch (...) {
    // The host's help request has no way to hear of a failure; it simply was not handled.
    return S_OK;
}

}  // namespace vrp
