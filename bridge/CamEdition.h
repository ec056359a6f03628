#pragma once
// The CAM products the add-in can publish with, one row each, and which of them answered with
// its release year (the command's whole CAM session is in CamSession.h).
#include "com/ComPtr.h"
#include "support/CamRelease.h"
#include "CamApi.h"

#include <windows.h>
#include <span>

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

// A registry value below the current user; a "%d" in the key stands for the release year.
struct CamSetting {
    const wchar_t* key;
    const wchar_t* value_name;
};

struct CamEdition {
    // What the page owner is told and told back: 1 for the edition branded for the host.
    int product_flag;
    const wchar_t* prog_id;
    // Created when the ProgID does not resolve or its class cannot be created.
    const CLSID* fallback_class;
    // Asked before an edition that is not the first choice is used; 0 uses it without asking.
    UINT question_before_use;
    CamCreationLog log;
    // Holds the names of the templates in use, one value per machine type.
    const wchar_t* template_names_key;
    CamSetting template_folder;
    // The releases whose template folder key is known; empty when the key has no year in it.
    std::span<const CamYear> template_folder_years;
    // Where the template folder is copied at connection for an older release that still reads
    // it there; key null when the edition keeps no such copy.
    CamSetting template_folder_copy;
    CamYear template_folder_copy_year;
};

extern const CamEdition kQuarrowCam;
extern const CamEdition kTornix;

// In the order they are tried: the edition branded for the host first.
std::span<const CamEdition* const> CamEditions() noexcept;

// The edition behind a product flag as the page owner receives it.
const CamEdition& CamEditionOfProductFlag(int product_flag) noexcept;

// Which product answered and which release it is.
struct CamRelease {
    const CamEdition* edition = &kQuarrowCam;
    CamYear year = kUnknownCamYear;
};

// A key of the edition's table with the year put in for its "%d".
std::wstring CamSettingKey(const wchar_t* key_format, CamYear year);

}  // namespace vrp
