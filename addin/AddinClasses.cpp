#include "AddinClasses.h"

namespace vrp {

std::span<const ClassEntry> AddinClasses() noexcept {
    // Creatable classes join this table as they are implemented.
    return {};
}

}  // namespace vrp
