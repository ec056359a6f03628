#pragma once
// How the host finds its add-ins: the subkeys of HKLM\SOFTWARE\SolidWorks\SolidWorks <year>\AddIns
// are their class ids, with a title and a description; COM then finds the DLL through the class
// id's InprocServer32 key.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace vrp::sim {

struct ListedAddin {
    CLSID clsid{};
    std::wstring key;  // the subkey's name as written
    std::wstring title;
    std::wstring description;
    std::optional<DWORD> default_value;  // a number; anything else reads as missing
};

// "SOFTWARE\SolidWorks\SolidWorks 2025\AddIns"
std::wstring AddinsKeyPath(long year);

// The entries below the year's AddIns key whose names are class ids, in registry order. Empty
// when the key is missing; *error says why when it could not be read.
std::vector<ListedAddin> ListAddins(long year, std::wstring* error = nullptr);

struct InprocServer {
    std::wstring path;
    std::wstring threading_model;
};
// HKCR\CLSID\{clsid}\InprocServer32 as COM reads it; null when the class has none.
std::optional<InprocServer> FindInprocServer(REFCLSID clsid);

}  // namespace vrp::sim
