#pragma once
// What registration writes for each class of the add-in, as registrar scripts. %MODULE% is the
// DLL's full path and %APPID% the add-in's application identifier in braces.
#include "com/Registrar.h"

#include <array>

namespace vrp {

// The add-in's application identifier. Fixed: installed systems carry it in their registry.
inline constexpr wchar_t kAddinAppId[] = L"{C63D2C3E-EBF8-423E-B57A-7CA6936ACDBD}";

// Host versions whose AddIns key lists the add-in, whether or not that version is installed.
inline constexpr std::array<int, 5> kHostYears = {2022, 2023, 2024, 2025, 2026};

// 101: the add-in class, its application identifier and the host's AddIns entries.
const reg::Script& AddinRegistrationScript();
// 108 to 112: the classes the add-in makes for itself, registered all the same.
const reg::Script& SwDocumentRegistrationScript();
const reg::Script& PMPageHandlerRegistrationScript();
const reg::Script& DocViewRegistrationScript();
const reg::Script& BitmapHandlerRegistrationScript();
const reg::Script& UserPropertyManagerPageRegistrationScript();

}  // namespace vrp
