#pragma once
// The classes this server hands out through DllGetClassObject.
#include "com/ClassFactory.h"
#include <span>

namespace vrp {

std::span<const ClassEntry> AddinClasses() noexcept;

}  // namespace vrp
