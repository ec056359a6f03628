#include "support/Tutorial.h"

#include "support/AddinFolder.h"
#include "support/NVFileAndFolderUtilities.h"
#include "support/NVMessageBox.h"
#include "ui/Shell.h"
#include "ResourceIds.h"

#include <windows.h>

namespace vrp {
std::wstring GetTutorialPath(const std::wstring& language) {
    const wchar_t* file = language == L"german" ? L"lang\\german\\Verrano_Publisher_Tutorial.pdf"
                                                : L"lang\\english\\Verrano_Publisher_Tutorial.pdf";
    const std::wstring folder = GetAddinFolder();
    return folder.empty() ? std::wstring() : folder + file;
}

void OpenTutorial(const std::wstring& language) {
    std::wstring path = GetTutorialPath(language);
    if (!FileExists(path)) {
        path = GetTutorialPath(L"english");
        if (!FileExists(path)) {
            NVMessageBox(MessageBoxKind::Error).ShowMessageBoxById(IDS_ERR_NO_TUTORIAL, {path});
            return;
        }
    }
    ui::ShellOpen(path);
}

}  // namespace vrp
