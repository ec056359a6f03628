#pragma once
#include <string>

namespace vrp {

// Folder of the module this code runs in (the add-in DLL, whatever its file is called), with a
// trailing backslash; empty when it cannot be told. Read once per process. A folder chosen in
// the add-in context (tests choose one) comes first. The reference stays valid while that
// context lives and its folder is not chosen again.
const std::wstring& GetAddinFolder();

}  // namespace vrp
