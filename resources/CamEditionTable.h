// The CAM editions the add-in can publish with, one row each, in the order it tries them: every
// way one edition differs from another is a field of its row. The add-in's bridge connects and
// reads the settings through these rows, and the CAM stand-ins serve the same ProgIDs and classes.
//
// It lives here, beside the resource ids, because it is data the add-in publishes to whoever
// plays the CAM application, not code of one layer: a header of constants with no library
// behind it. A new edition is a new row (and its fallback class in the CAM's type library).
#pragma once

#include "ResourceIds.h"
#include "CamApi.h"
#include "camapi/CamYear.h"

#include <windows.h>

#include <cwchar>
#include <iterator>
#include <string>

namespace vrp {

// The log lines of one edition's creation differ between the editions, typos and all: support
// reads them as they are.
struct CamCreationLog {
    const wchar_t* opening;
    const wchar_t* no_class_id;
    const wchar_t* created;
    const wchar_t* creation_failed;
    const wchar_t* fallback_failed;
    const wchar_t* fallback_created;
};

// A registry value; a "%d" in the key stands for the release year.
struct CamSetting {
    const wchar_t* key;
    const wchar_t* value_name;
};

struct CamEdition {
    // The product's name as every language writes it in the texts that speak of the editions.
    const wchar_t* display_name;
    // The edition sold inside the host; its settings live under the host's registry key.
    bool branded_for_host;
    const wchar_t* prog_id;
    // Created when the ProgID does not resolve or its class cannot be created; its coclass name
    // in the CAM's type library.
    const CLSID* fallback_class;
    const wchar_t* fallback_class_name;
    // Asked before an edition that is not the first choice is used; 0 uses it without asking.
    UINT question_before_use;
    CamCreationLog log;
    // Below the current user: the names of the templates in use, one value per machine type.
    const wchar_t* template_names_key;
    // Below the current user: the template folder.
    CamSetting template_folder;
    // The folder's key names the release ("%d"), and only the supported releases' keys are known.
    bool template_folder_by_release;
    // Below the current user: where the template folder is copied at connection for an older
    // release that still reads it there; key null when the edition keeps no such copy.
    CamSetting template_folder_copy;
    CamYear template_folder_copy_year;
    // Below the local machine: the installation folder of the package viewer for a release.
    CamSetting viewer_install;

    // What the page owner is told and told back: 1 for the edition branded for the host, else 0.
    constexpr int ProductFlag() const noexcept { return branded_for_host ? 1 : 0; }
};

inline constexpr CamSetting kVerranoViewerInstall{L"Software\\Halvern\\TornixVerrano\\Tornix %dx64", L"TornixVerrano"};

// The edition branded for the host first: it is used without a question.
inline constexpr CamEdition kCamEditions[] = {
    {
        .display_name = L"QUARROW CAM",
        .branded_for_host = true,
        .prog_id = L"QRCAM.TXApp",
        .fallback_class = &CLSID_QrcamApplication,
        .fallback_class_name = L"QrcamApplication",
        .question_before_use = 0,
        .log = {L"Creating QRCAM.TXApp",
                L"Unable to get clsid for QRCAM.TXApp, using hardcoded clsid",
                L"SuccessFully created instance  of QRCAM.TXApp",
                L"Unable to create instance with clsid for QRCAM.TXApp, using hardcoded clsid",
                L"Unable to create instance with hardcoded clsid of QRCAM.TXApp",
                L"SuccessFully created instance  of QRCAM.TXApp"},
        .template_names_key = L"Software\\SolidWorks\\QUARROW CAM\\SetupSheet",
        .template_folder = {L"Software\\SolidWorks\\QUARROW CAM\\SetupSheet", L"SaveStyleSheetTo"},
        .template_folder_by_release = false,
        .template_folder_copy = {L"Software\\SolidWorks\\QUARROW CAM\\%d", L"SSTemplatePath"},
        .template_folder_copy_year = 2020,
        .viewer_install = kVerranoViewerInstall,
    },
    {
        .display_name = L"Tornix",
        .branded_for_host = false,
        .prog_id = L"TORNIX.TXApp",
        .fallback_class = &CLSID_TornixApplication,
        .fallback_class_name = L"TornixApplication",
        .question_before_use = IDS_ASK_USE_STANDALONE_CAM,
        .log = {L"Creating TORNIX.TXApp Object",
                L"Unable to get CLSID for TORNIX.TXApp, trying hardcoded CLSID",
                L"SuccessFully created instance  of TORNIX.TXApp",
                L"Unable to create instance of TORNIX.TXApp",
                L"Unable to create instance of TORNIX.TXApp using hardcoded CLSID",
                L"SuccessFully created instance  of TORNIX.TXApp using hardcoded CLSID"},
        .template_names_key = L"Software\\Halvern\\Tornix\\SetupSheet",
        .template_folder = {L"Software\\Halvern\\Tornix\\Tornix %dx64", L"SSTemplatePath"},
        .template_folder_by_release = true,
        .template_folder_copy = {nullptr, nullptr},
        .template_folder_copy_year = kUnknownCamYear,
        .viewer_install = kVerranoViewerInstall,
    },
};

// A key of an edition's row with the year put in for its "%d".
inline std::wstring CamSettingKey(const wchar_t* key_format, CamYear year) {
    wchar_t key[256];
    // A format without "%d" leaves the year unused, which the C runtime allows.
    const int length = std::swprintf(key, std::size(key), key_format, year);
    return length < 0 ? std::wstring() : std::wstring(key, static_cast<size_t>(length));
}

// The two editions by name, for code that means one of them in particular.
inline constexpr const CamEdition& kQuarrowCam = kCamEditions[0];
inline constexpr const CamEdition& kTornix = kCamEditions[1];

}  // namespace vrp
