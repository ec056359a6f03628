/*
 * Turns the supported release list into display text, relying on it being non-empty and in order,
 * oldest first.
 */
#include "support/CamRelease.h"

namespace vrp {

std::wstring NewestCamReleaseText() { return std::to_wstring(kSupportedCamReleases.back()); }

std::wstring SupportedCamReleasesText() {
    std::wstring text;
    for (const CamYear year : kSupportedCamReleases) {
        if (!text.empty()) text += L'/';
        text += std::to_wstring(year);
    }
    return text;
}

}  // namespace vrp
