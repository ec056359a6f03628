#pragma once
// Where the CAM editions keep their setup-sheet template folders and the viewer's installation
// folder, and the copy of the template folder setting made at connection.
#include <string>

namespace vrp {

inline constexpr wchar_t kQuarrowSetupSheetKey[] = L"Software\\SolidWorks\\QUARROW CAM\\SetupSheet";
inline constexpr wchar_t kTornixSetupSheetKey[] = L"Software\\Halvern\\Tornix\\SetupSheet";

// host_branded: 1 when QUARROW CAM answered, 0 for the standalone Tornix.
std::wstring GetSetupSheetRegistryKey(int host_branded, int cam_version);
// The template folder of a machine type (1 mill, 3 turn, 4 mill-turn), ending in a backslash.
std::wstring GetTemplateDirName(int machine_type, int host_branded, int cam_version);
// The viewer's installation folder as registered; empty when none is, or when the value is not
// a fully qualified folder.
std::wstring GetViewerInstallFolder(int cam_version);
void SyncTemplateFolderSetting();

}  // namespace vrp
