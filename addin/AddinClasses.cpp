#include "addin/AddinClasses.h"

#include "addin/CBitmapHandler.h"
#include "addin/CDocView.h"
#include "addin/CSwDocument.h"
#include "addin/CVerranoPublisherAddin.h"
#include "addin/RegistrationScripts.h"
#include "publish/CPMPageHandler.h"
#include "publish/CUserPropertyManagerPage.h"
#include "VerranoPublisher.h"

namespace vrp {

std::span<const ClassEntry> AddinClasses() noexcept {
    // Registration order. Every class that is registered must also be served: the host creates
    // only the add-in class, but any client may create the others through COM, late-bound too.
    static const ClassEntry classes[] = {
        {&CLSID_BitmapHandler, GetFactory<CBitmapHandler>, BitmapHandlerRegistrationScript},
        {&CLSID_VerranoPublisherAddin, GetFactory<CVerranoPublisherAddin>, AddinRegistrationScript},
        {&CLSID_DocView, GetFactory<CDocView>, DocViewRegistrationScript},
        {&CLSID_SwDocument, GetFactory<CSwDocument>, SwDocumentRegistrationScript},
        {&CLSID_PMPageHandler, GetFactory<CPMPageHandler>, PMPageHandlerRegistrationScript},
        {&CLSID_UserPropertyManagerPage, GetFactory<CUserPropertyManagerPage>,
         UserPropertyManagerPageRegistrationScript},
    };
    return classes;
}

}  // namespace vrp
