#pragma once
// The CAM release year, the one type every layer carries it in, and the releases this add-in
// is made for.
#include <array>
#include <string>

namespace vrp {

// A release year such as 2026, as the CAM application ends its version text with.
using CamYear = int;
// What a version that could not be read counts as.
inline constexpr CamYear kUnknownCamYear = -1;

// Oldest first; the last is the release the add-in's own version names.
inline constexpr std::array<CamYear, 2> kSupportedCamReleases{2025, 2026};

// "2026": the add-in's version as the About dialog shows it.
std::wstring NewestCamReleaseText();
// "2025/2026".
std::wstring SupportedCamReleasesText();

}  // namespace vrp
