#pragma once
// The compiled help file below the add-in's lang\ folder, opened with the system's help viewer.
#include <windows.h>
#include <oleauto.h>

#include <string>

namespace vrp {

// lang\<language>\VRPublisher.chm below the add-in's folder.
std::wstring GetHelpFilePath(const std::wstring& language);

// Opens the English help file, the only one that ships, and sets *handled to VARIANT_TRUE. When
// the file is missing nothing is shown and *handled keeps what the caller put there. Always S_OK.
HRESULT OpenHelp(VARIANT_BOOL* handled) noexcept;

}  // namespace vrp
