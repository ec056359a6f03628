#pragma once
// What registering the add-in DLL must leave in the registry, written out entry by entry from
// the list of classes, ProgIDs and host entries (not from the registrar's scripts, so that the
// comparison can catch a script that is wrong).
#include "tests/registration/RegistrySnapshot.h"

#include <string>
#include <utility>
#include <vector>

namespace vrp::test {

// The add-in's own entries below HKCR and HKLM ("HKCR\..." and "HKLM\..."), the NoRemove
// containers (HKCR\AppID, HKCR\CLSID, HKLM\SOFTWARE down to each AddIns key) included.
RegistrySnapshot ExpectedRegistration(const std::wstring& module_path);

// What unregistering leaves: the NoRemove keys, empty.
RegistrySnapshot ExpectedAfterUnregistration();

// Where the add-in's entries live in a registry that holds other things as well: each key path
// ("CLSID\{...}", "SOFTWARE\SolidWorks") below its root, with the root's label.
struct Subtree {
    HKEY root;
    const wchar_t* label;
    std::wstring path;
};
std::vector<Subtree> AddinSubtrees();

// The keys the type library registration writes and must remove again: the library's key and
// one Interface key per dual interface, each below HKCR.
std::vector<std::wstring> TypeLibraryKeys();

}  // namespace vrp::test
