/*
 * Answers questions about the table of CAM editions: its rows, the one branded for the host, and
 * their display names joined into one text.
 */
#include "bridge/CamEdition.h"

#include "support/ResourceLibraryScope.h"
#include "ResourceIds.h"

namespace vrp {

// Rows rather than copies: callers compare editions by address.
std::span<const CamEdition> CamEditions() noexcept { return kCamEditions; }

const CamEdition& HostBrandedEdition() noexcept {
    for (const CamEdition& edition : kCamEditions)
        if (edition.branded_for_host) return edition;
    // Without a branded row the first one stands in, so the table must not be empty.
    return kCamEditions[0];
}

std::wstring CamEditionNameList() {
    const std::wstring separator = LoadResourceString(IDS_NO_CAM_NAME_SEPARATOR);
    std::wstring names;
    for (const CamEdition& edition : kCamEditions) {
        if (!names.empty()) names += separator;
        names += edition.display_name;
    }
    return names;
}

}  // namespace vrp
