#pragma once
// The CAM releases this add-in is made for.
#include "camapi/CamYear.h"

#include <array>
#include <string>

namespace vrp {

// Oldest first; the last is the release the add-in's own version names.
inline constexpr std::array<CamYear, 2> kSupportedCamReleases{2025, 2026};

// "2026": the add-in's version as the About dialog shows it.
std::wstring NewestCamReleaseText();
// "2025/2026".
std::wstring SupportedCamReleasesText();

}  // namespace vrp
