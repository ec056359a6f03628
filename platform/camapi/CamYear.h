#pragma once
// The CAM application's release year, as its version text ends with ("Tornix 2026"): one type
// for it on both sides of the CAM interface.

namespace vrp {

using CamYear = int;
// What a version that could not be read counts as.
inline constexpr CamYear kUnknownCamYear = -1;

}  // namespace vrp
