#include "bridge/TemplateSettings.h"

#include "bridge/CamDocument.h"
#include "bridge/RegistryValues.h"
#include "support/DiagnosticLog.h"
#include "support/DiagnosticLogDetails.h"
#include "support/FileNameRules.h"

#include <windows.h>
#include <algorithm>

namespace vrp {
namespace {

bool KnowsFolderKeyOf(const CamEdition& edition, CamYear year) {
    if (!edition.template_folder_by_release) return true;
    return std::find(kSupportedCamReleases.begin(), kSupportedCamReleases.end(), year) != kSupportedCamReleases.end();
}

// A setting copied to another place must mean the same there: a folder below a drive's root
// ("D:\Sheets\"). A relative folder leans on the current folder of whoever reads it, a share's
// name (\\server\share) is no drive folder, and a %NAME% still in the text was never expanded.
bool IsFolderToCopy(const std::wstring& folder) {
    if (!IsFullyQualifiedPath(folder) || folder[0] == L'\\' || folder[0] == L'/') return false;
    const size_t percent = folder.find(L'%');
    return percent == std::wstring::npos || folder.find(L'%', percent + 1) == std::wstring::npos;
}

// Copies the host-branded folder value to where an older release of the edition reads it.
void CopyTemplateFolder(const CamEdition& edition, const std::wstring& folder) {
    const CamSetting& copy = edition.template_folder_copy;
    if (!copy.key) return;
    SetRegistryValue(HKEY_CURRENT_USER, CamSettingKey(copy.key, edition.template_folder_copy_year), copy.value_name,
                     folder);
}

}  // namespace

std::wstring GetSetupSheetRegistryKey(const CamRelease& release) {
    // An empty key opens the root itself, where the value does not normally exist.
    if (!KnowsFolderKeyOf(*release.edition, release.year)) return {};
    return CamSettingKey(release.edition->template_folder.key, release.year);
}

std::wstring GetTemplateDirName(int machine_type, const CamRelease& release) {
    LogMessage(L"GetTemplateDirName");
    const wchar_t* subfolder = machine_type == kMillMachine       ? L"Mill"
                               : machine_type == kTurnMachine     ? L"Turn"
                               : machine_type == kMillTurnMachine ? L"MillTurn"
                                                                  : L"";
    std::wstring folder;
    GetRegistryValue(HKEY_CURRENT_USER, GetSetupSheetRegistryKey(release), release.edition->template_folder.value_name,
                     folder);
    // Joined as stored: a folder value without its trailing backslash runs into the subfolder.
    return folder + subfolder + L"\\";
}

std::wstring GetViewerInstallFolder(const CamRelease& release) {
    const CamSetting& install = release.edition->viewer_install;
    std::wstring folder;
    GetRegistryValue(HKEY_LOCAL_MACHINE, CamSettingKey(install.key, release.year), install.value_name, folder);
    // A relative folder ("bin2", ".", "C:") would find whatever program of that name sits in
    // the current folder or at a drive's root: only a full path names an installation.
    return IsFullyQualifiedPath(folder) ? folder : std::wstring();
}

// Only the host-branded edition's keys are read and written, whichever edition is installed.
void SyncTemplateFolderSetting() {
    const CamEdition& edition = HostBrandedEdition();
    const CamSetting& source = edition.template_folder;
    std::wstring folder;
    const RegistryRead user_value = ReadRegistryText(HKEY_CURRENT_USER, source.key, source.value_name, folder);
    if (folder.empty()) {
        GetRegistryValue(HKEY_LOCAL_MACHINE, source.key, source.value_name, folder);
        // The user's own value is filled in only where there was none (or an empty one): a value
        // the add-in cannot read is the CAM's or the user's, not ours to replace, and nothing is
        // written where there is nothing to write.
        if (user_value == RegistryRead::Unreadable)
            LogDetail(L"the user's template folder setting cannot be read as text and is left as it is");
        else if (IsFolderToCopy(folder))
            SetRegistryValue(HKEY_CURRENT_USER, source.key, source.value_name, folder);
    }
    if (folder.empty()) {
        LogMessage(L"Regsitry value is empty in HKEY_CURRENT_USER as well as HKEY_LOCAL_MACHINE");
        LogDetail(L"no template folder setting to copy; the connection goes on without it");
        return;
    }
    if (!IsFolderToCopy(folder)) {
        LogDetail(L"the template folder setting is not a folder on a drive, so it is not copied: " + folder);
        return;
    }
    CopyTemplateFolder(edition, folder);
}

}  // namespace vrp
