#include "sim/cam/CamClassIds.h"

#include "CamApi.h"

#include <objbase.h>

namespace vrp::camsim {

std::span<const CamClassName> KnownCamClasses() noexcept {
    static const CamClassName classes[] = {
        {&CLSID_TXCamApplication, L"TXCamApplication"},
        {&CLSID_QrcamApplication, L"QrcamApplication"},
        {&CLSID_TornixApplication, L"TornixApplication"},
    };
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
    if (text.size() != 38 || text.front() != L'{') return false;
    wchar_t buffer[39] = {};
    text.copy(buffer, 38);
    return SUCCEEDED(::CLSIDFromString(buffer, &out));
}

}  // namespace vrp::camsim
