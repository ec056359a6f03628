#pragma once
#include <string>

namespace vrp {

// Folder of the loaded "VerranoPublisherAddin.dll", with a trailing backslash. When no module
// of that name is loaded (the DLL was renamed), the host executable's folder.
std::wstring GetAddinFolder();

}  // namespace vrp
