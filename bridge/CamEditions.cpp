/*
 * Holds the constant rows that describe the two CAM products, and the lookups over them.
 * ConnectCamApplication takes the first edition in CamEditions() whose application can be created,
 * so the order of kEditionOrder is the order of preference. The rows have static storage, which
 * lets a CamRelease keep a plain pointer to one. CamSettingKey turns a row's key format into the
 * registry key for one year.
 */
#include "bridge/CamEdition.h"

#include "ResourceIds.h"

#include <array>
#include <cwchar>

namespace vrp {

// Only the copy's key carries a "%d" here: with the copy year 2020 its last part becomes "2020".
// The template folder's own key has no year, hence the empty list of years.
const CamEdition kQuarrowCam{
    .product_flag = 1,
    .prog_id = L"QRCAM.TXApp",
    .fallback_class = &CLSID_QrcamApplication,
    .question_before_use = 0,
    .log = {L"Creating QRCAM.TXApp",
            L"Unable to get clsid for QRCAM.TXApp, using hardcoded clsid",
            L"SuccessFully created instance  of QRCAM.TXApp",
            L"Unable to create instance with clsid for QRCAM.TXApp, using hardcoded clsid",
            L"Unable to create instance with hardcoded clsid of QRCAM.TXApp",
            L"SuccessFully created instance  of QRCAM.TXApp"},
    .template_names_key = L"Software\\SolidWorks\\QUARROW CAM\\SetupSheet",
    .template_folder = {L"Software\\SolidWorks\\QUARROW CAM\\SetupSheet", L"SaveStyleSheetTo"},
    .template_folder_years = {},
    .template_folder_copy = {L"Software\\SolidWorks\\QUARROW CAM\\%d", L"SSTemplatePath"},
    .template_folder_copy_year = 2020,
};

// The folder key holds the year, so "%dx64" becomes "2021x64" for 2021. The question set here
// makes ConnectCamApplication ask first, and a refusal ends the search.
const CamEdition kTornix{
    .product_flag = 0,
    .prog_id = L"TORNIX.TXApp",
    .fallback_class = &CLSID_TornixApplication,
    .question_before_use = IDS_ASK_USE_STANDALONE_CAM,
    .log = {L"Creating TORNIX.TXApp Object",
            L"Unable to get CLSID for TORNIX.TXApp, trying hardcoded CLSID",
            L"SuccessFully created instance  of TORNIX.TXApp",
            L"Unable to create instance of TORNIX.TXApp",
            L"Unable to create instance of TORNIX.TXApp using hardcoded CLSID",
            L"SuccessFully created instance  of TORNIX.TXApp using hardcoded CLSID"},
    .template_names_key = L"Software\\Halvern\\Tornix\\SetupSheet",
    .template_folder = {L"Software\\Halvern\\Tornix\\Tornix %dx64", L"SSTemplatePath"},
    .template_folder_years = kSupportedCamReleases,
    .template_folder_copy = {nullptr, nullptr},
    .template_folder_copy_year = kUnknownCamYear,
};

namespace {

// Pointers rather than copies: callers compare editions by address.
const std::array<const CamEdition*, 2> kEditionOrder{&kQuarrowCam, &kTornix};

}  // namespace

std::span<const CamEdition* const> CamEditions() noexcept { return kEditionOrder; }

const CamEdition& CamEditionOfProductFlag(int product_flag) noexcept {
    for (const CamEdition* edition : kEditionOrder)
        if (edition->product_flag == product_flag) return *edition;
    return *kEditionOrder.front();  // any other flag counted as the host-branded one
}

std::wstring CamSettingKey(const wchar_t* key_format, CamYear year) {
    wchar_t key[256];
    // A format without "%d" leaves the year unused, which the C runtime allows.
    const int length = std::swprintf(key, std::size(key), key_format, year);
    // swprintf answers a negative count when the key and its terminator do not fit in the 256
    // characters, so the caller gets an empty string and not a key cut short.
    return length < 0 ? std::wstring() : std::wstring(key, static_cast<size_t>(length));
}

}  // namespace vrp
