#include "bridge/CamEdition.h"

#include "support/ResourceLibraryScope.h"
#include "ResourceIds.h"

#include <cwchar>

namespace vrp {

// Rows rather than copies: callers compare editions by address.
std::span<const CamEdition> CamEditions() noexcept { return kCamEditions; }

const CamEdition& HostBrandedEdition() noexcept {
    for (const CamEdition& edition : kCamEditions)
        if (edition.branded_for_host) return edition;
    return kCamEditions[0];
}

std::wstring CamSettingKey(const wchar_t* key_format, CamYear year) {
    wchar_t key[256];
    // A format without "%d" leaves the year unused, which the C runtime allows.
    const int length = std::swprintf(key, std::size(key), key_format, year);
    return length < 0 ? std::wstring() : std::wstring(key, static_cast<size_t>(length));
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
