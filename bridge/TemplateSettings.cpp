#include "bridge/TemplateSettings.h"

#include "bridge/CamDocument.h"
#include "bridge/RegistryValues.h"
#include "support/DiagnosticLog.h"
#include "support/FileNameRules.h"

#include <windows.h>
#include <cwchar>

namespace vrp {
namespace {

constexpr wchar_t kQuarrowTemplatePathKey[] = L"Software\\SolidWorks\\QUARROW CAM\\2020";
constexpr wchar_t kSaveStyleSheetTo[] = L"SaveStyleSheetTo";
constexpr wchar_t kSSTemplatePath[] = L"SSTemplatePath";

}  // namespace

std::wstring GetSetupSheetRegistryKey(int host_branded, int cam_version) {
    if (host_branded) return kQuarrowSetupSheetKey;
    if (cam_version == 2025) return L"Software\\Halvern\\Tornix\\Tornix 2025x64";
    if (cam_version == 2026) return L"Software\\Halvern\\Tornix\\Tornix 2026x64";
    // An empty key opens the root itself, where the value does not normally exist.
    return {};
}

std::wstring GetTemplateDirName(int machine_type, int host_branded, int cam_version) {
    LogMessage(L"GetTemplateDirName");
    const wchar_t* subfolder = machine_type == kMillMachine       ? L"Mill"
                               : machine_type == kTurnMachine     ? L"Turn"
                               : machine_type == kMillTurnMachine ? L"MillTurn"
                                                                  : L"";
    std::wstring folder;
    GetRegistryValue(HKEY_CURRENT_USER, GetSetupSheetRegistryKey(host_branded, cam_version),
                     host_branded ? kSaveStyleSheetTo : kSSTemplatePath, folder);
    // Joined as stored: a folder value without its trailing backslash runs into the subfolder.
    return folder + subfolder + L"\\";
}

std::wstring GetViewerInstallFolder(int cam_version) {
    wchar_t key[64];
    std::swprintf(key, 64, L"Software\\Halvern\\TornixVerrano\\Tornix %dx64", cam_version);
    std::wstring folder;
    GetRegistryValue(HKEY_LOCAL_MACHINE, key, L"TornixVerrano", folder);
    // A relative folder ("bin2", ".", "C:") would find whatever program of that name sits in
    // the current folder or at a drive's root: only a full path names an installation.
    return IsFullyQualifiedPath(folder) ? folder : std::wstring();
}

void SyncTemplateFolderSetting() {
    std::wstring folder;
    GetRegistryValue(HKEY_CURRENT_USER, kQuarrowSetupSheetKey, kSaveStyleSheetTo, folder);
    if (folder.empty()) {
        GetRegistryValue(HKEY_LOCAL_MACHINE, kQuarrowSetupSheetKey, kSaveStyleSheetTo, folder);
        SetRegistryValue(HKEY_CURRENT_USER, kQuarrowSetupSheetKey, kSaveStyleSheetTo, folder);
    }
    if (folder.empty()) {
        LogMessage(L"Regsitry value is empty in HKEY_CURRENT_USER as well as HKEY_LOCAL_MACHINE");
        return;
    }
    SetRegistryValue(HKEY_CURRENT_USER, kQuarrowTemplatePathKey, kSSTemplatePath, folder);
}

}  // namespace vrp
