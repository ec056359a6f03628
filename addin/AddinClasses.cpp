#include "addin/AddinClasses.h"

#include "addin/CVerranoPublisherAddin.h"
#include "VerranoPublisher.h"

namespace vrp {

std::span<const ClassEntry> AddinClasses() noexcept {
    // Only the add-in class is created from outside; the others are made by the add-in itself.
    static const ClassEntry classes[] = {
        {&CLSID_VerranoPublisherAddin, GetFactory<CVerranoPublisherAddin>},
    };
    return classes;
}

}  // namespace vrp
