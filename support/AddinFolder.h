#pragma once
#include <string>

namespace vrp {

// Folder of the module this code runs in (the add-in DLL, whatever its file is called), with a
// trailing backslash; empty when it cannot be told. Read once per process.
std::wstring GetAddinFolder();

// For tests only: makes GetAddinFolder answer folder (empty: the module's own again) and
// forgets the language libraries loaded so far, which lie in the folder answered before.
void SetAddinFolderForTests(std::wstring folder);

}  // namespace vrp
