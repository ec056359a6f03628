#pragma once
// Where the CAM editions keep their setup-sheet template folders and the viewer's installation
// folder, and the copy of the template folder setting made at connection.
#include "bridge/CamEdition.h"

#include <string>

namespace vrp {

// The key holding the edition's template folder for that release; empty when the edition keys it
// by release and does not know this one.
std::wstring GetSetupSheetRegistryKey(const CamRelease& release);
// The template folder of a machine type (1 mill, 3 turn, 4 mill-turn), ending in a backslash.
std::wstring GetTemplateDirName(int machine_type, const CamRelease& release);
// The viewer's installation folder as registered for the edition's release; empty when none is,
// or when the value is not a fully qualified folder.
std::wstring GetViewerInstallFolder(const CamRelease& release);
void SyncTemplateFolderSetting();

}  // namespace vrp
