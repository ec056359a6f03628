#pragma once
// The class ids and ProgIDs under which the CAM stand-in can be reached, and their names as
// scenarios and journals write them: the stand-in's own class and those of the add-in's editions.
#include "resources/CamEditionTable.h"

#include <windows.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vrp::camsim {

// The products the add-in looks for are its editions' rows, in the order it tries them.
inline constexpr const wchar_t* kQrcamProgId = kQuarrowCam.prog_id;
inline constexpr const wchar_t* kTornixProgId = kTornix.prog_id;

struct CamClassName {
    const CLSID* clsid;
    const wchar_t* name;
};

std::span<const CamEdition> CamProducts() noexcept;
bool IsCamProductProgId(std::wstring_view prog_id) noexcept;
// Every product's ProgID, in that order.
std::vector<std::wstring> CamProductProgIds();

// The stand-in's own TXCamApplication, then each product's fallback class in the products' order.
std::span<const CamClassName> KnownCamClasses() noexcept;

// "{xxxxxxxx-...}" in the registry's spelling.
std::wstring GuidText(REFGUID guid);

// The coclass name for a known class, else the GUID text.
std::wstring CamClassDisplayName(REFCLSID clsid);

// Accepts a coclass name or a braced GUID text.
bool ParseCamClass(std::wstring_view text, CLSID& out) noexcept;

}  // namespace vrp::camsim
