#pragma once
// The class ids and ProgIDs under which the CAM stand-in can be reached, and their names as
// scenarios and journals write them.
#include <windows.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vrp::camsim {

inline constexpr wchar_t kQrcamProgId[] = L"QRCAM.TXApp";
inline constexpr wchar_t kTornixProgId[] = L"TORNIX.TXApp";

struct CamClassName {
    const CLSID* clsid;
    const wchar_t* name;
};

// A CAM product the add-in looks for: its ProgID and the class it falls back on.
struct CamProduct {
    const wchar_t* prog_id;
    CamClassName fallback_class;
};

// QUARROW CAM and Tornix, in the order the add-in tries them.
std::span<const CamProduct> CamProducts() noexcept;
bool IsCamProductProgId(std::wstring_view prog_id) noexcept;
// Every product's ProgID, in that order.
std::vector<std::wstring> CamProductProgIds();

// TXCamApplication, QrcamApplication and TornixApplication, in that order.
std::span<const CamClassName> KnownCamClasses() noexcept;

// "{xxxxxxxx-...}" in the registry's spelling.
std::wstring GuidText(REFGUID guid);

// The coclass name for a known class, else the GUID text.
std::wstring CamClassDisplayName(REFCLSID clsid);

// Accepts a coclass name or a braced GUID text.
bool ParseCamClass(std::wstring_view text, CLSID& out) noexcept;

}  // namespace vrp::camsim
