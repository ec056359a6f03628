#pragma once
// The classes of this server: DllGetClassObject hands out their factories, and registration runs
// their scripts in table order.
#include "com/ClassFactory.h"
#include <span>

namespace vrp {

std::span<const ClassEntry> AddinClasses() noexcept;

}  // namespace vrp
