#pragma once
// Dispatch ids the CAM application's type library gives its methods. They never change between
// releases, so they are called by id without asking the object for them by name; a release
// that lacks one of the newer methods answers its id with DISP_E_MEMBERNOTFOUND.
#include <oaidl.h>

namespace vrp::cam_dispid {

inline constexpr DISPID kGetStyleSheetNameAndPath = 40;  // ITXApp4, newer
inline constexpr DISPID kCamCreateReferenceFileEntry = 101;
inline constexpr DISPID kIsPostingAllowed = 150;  // TXDoc, newer
inline constexpr DISPID kCamRefFileSetOption = 900;
inline constexpr DISPID kCamRefFileSetText = 901;
inline constexpr DISPID kCamRefFileSetPath = 902;
inline constexpr DISPID kCamRefFileSetFileTime = 903;

}  // namespace vrp::cam_dispid
