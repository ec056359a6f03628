#include "addin/AddinClasses.h"

#include "addin/CBitmapHandler.h"
#include "addin/CVerranoPublisherAddin.h"
#include "addin/RegistrationScripts.h"
#include "VerranoPublisher.h"

namespace vrp {

std::span<const ClassEntry> AddinClasses() noexcept {
    // Registration order. Every class that is registered must also be served: the host creates
    // only the add-in class, but any client may create the others through COM, late-bound too.
    // A row with no factory is registered and answers CLASS_E_CLASSNOTAVAILABLE until its class
    // is in the module; then its nullptr becomes GetFactory<ItsClass>.
    static const ClassEntry classes[] = {
        {&CLSID_BitmapHandler, GetFactory<CBitmapHandler>, BitmapHandlerRegistrationScript},
        {&CLSID_VerranoPublisherAddin, GetFactory<CVerranoPublisherAddin>, AddinRegistrationScript},
        {&CLSID_DocView, nullptr /* GetFactory<CDocView> */, DocViewRegistrationScript},
        {&CLSID_SwDocument, nullptr /* GetFactory<CSwDocument> */, SwDocumentRegistrationScript},
        {&CLSID_PMPageHandler, nullptr /* GetFactory<CPMPageHandler> */, PMPageHandlerRegistrationScript},
        {&CLSID_UserPropertyManagerPage, nullptr /* GetFactory<CUserPropertyManagerPage> */,
         UserPropertyManagerPageRegistrationScript},
    };
    return classes;
}

}  // namespace vrp
