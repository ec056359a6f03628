/*
 * Translates CAM class ids to names and back, and lists the editions' ProgIDs, all from
 * kCamEditions plus TXCamApplication, which no row holds. CamClassDisplayName and ParseCamClass
 * search the same table, so a text written by one is read back by the other.
 */
#include "sim/cam/CamClassIds.h"

#include "CamApi.h"

#include <objbase.h>

#include <array>
#include <iterator>

namespace vrp::camsim {

std::span<const CamEdition> CamProducts() noexcept { return kCamEditions; }

bool IsCamProductProgId(std::wstring_view prog_id) noexcept {
    for (const CamEdition& product : kCamEditions)
        if (prog_id == product.prog_id) return true;
    return false;
}

std::vector<std::wstring> CamProductProgIds() {
    std::vector<std::wstring> prog_ids;
    for (const CamEdition& product : kCamEditions) prog_ids.emplace_back(product.prog_id);
    return prog_ids;
}

std::span<const CamClassName> KnownCamClasses() noexcept {
    // Static because the returned span points into it. Edition i goes to slot i + 1, so two
    // editions make three entries.
    static const auto classes = [] {
        std::array<CamClassName, std::size(kCamEditions) + 1> all{};
        all[0] = {&CLSID_TXCamApplication, L"TXCamApplication"};
        for (size_t i = 0; i < std::size(kCamEditions); ++i)
            all[i + 1] = {kCamEditions[i].fallback_class, kCamEditions[i].fallback_class_name};
        return all;
    }();
    return classes;
}

std::wstring GuidText(REFGUID guid) {
    wchar_t text[40] = {};
    ::StringFromGUID2(guid, text, 40);
    return text;
}

std::wstring CamClassDisplayName(REFCLSID clsid) {
    for (const CamClassName& known : KnownCamClasses()) {
        if (*known.clsid == clsid) return known.name;
    }
    return GuidText(clsid);
}

bool ParseCamClass(std::wstring_view text, CLSID& out) noexcept {
    for (const CamClassName& known : KnownCamClasses()) {
        if (text == known.name) {
            out = *known.clsid;
            return true;
        }
    }
    // A braced GUID has 38 characters. CLSIDFromString would also look up a ProgID, so other text
    // is turned away here; the buffer adds the terminating null a view may lack.
    if (text.size() != 38 || text.front() != L'{') return false;
    wchar_t buffer[39] = {};
    text.copy(buffer, 38);
    return SUCCEEDED(::CLSIDFromString(buffer, &out));
}

}  // namespace vrp::camsim
