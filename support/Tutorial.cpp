/*
 * Chooses the tutorial PDF by looking the language up in kTutorialLanguages and hands its path to
 * the shell, with the English file as second choice.
 */
#include "support/Tutorial.h"

#include "support/AddinFolder.h"
#include "support/NVFileAndFolderUtilities.h"
#include "support/NVMessageBox.h"
#include "ui/Shell.h"
#include "ResourceIds.h"
#include "TutorialLanguages.h"

#include <windows.h>

#include <algorithm>
#include <iterator>

namespace vrp {
namespace {

bool HasOwnTutorial(const std::wstring& language) {
    return std::find(std::begin(kTutorialLanguages), std::end(kTutorialLanguages), language) !=
           std::end(kTutorialLanguages);
}

}  // namespace

// Empty when GetAddinFolder gives nothing; otherwise the path is built without a look at the disk.
// No separator is put after the folder, so it must come with its trailing backslash.
std::wstring GetTutorialPath(const std::wstring& language) {
    const std::wstring folder = GetAddinFolder();
    if (folder.empty()) return std::wstring();
    return folder + L"lang\\" + (HasOwnTutorial(language) ? language : L"english") +
           L"\\Verrano_Publisher_Tutorial.pdf";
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
