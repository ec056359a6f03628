#pragma once
// The CAM products the add-in can publish with (their rows are in CamEditionTable.h), and which
// of them answered with its release year (the command's whole CAM session is in CamSession.h).
#include "com/ComPtr.h"
#include "support/CamRelease.h"
#include "CamApi.h"
#include "CamEditionTable.h"

#include <windows.h>
#include <span>
#include <string>

namespace vrp {

// In the order they are tried: the edition branded for the host first.
std::span<const CamEdition> CamEditions() noexcept;

// The edition whose settings the connection keeps in step, whichever edition is installed.
const CamEdition& HostBrandedEdition() noexcept;

// Which product answered and which release it is.
struct CamRelease {
    const CamEdition* edition = &kCamEditions[0];
    CamYear year = kUnknownCamYear;
};

// Every edition's name, joined as the language lists them in the no-CAM error; needs the
// language library's scope.
std::wstring CamEditionNameList();

}  // namespace vrp
