#pragma once
// The CAM application object: version text, active document and, when the scenario has
// ITXApp4, the setup-sheet template.
#include "sim/cam/CamDispatch.h"
#include "sim/cam/CamSimObject.h"

#include "CamApi.h"

namespace vrp {
// The application answers for ITXApp through ITXApp4, which extends it.
template <>
struct ExtendedInterfaces<ITXApp4> {
    using type = InterfaceList<ITXApp>;
};
}  // namespace vrp

namespace vrp::camsim {

class CamApplication final : public CamSimObject<CamApplication, CamDispatch<CamApplication, ITXApp4>> {
public:
    explicit CamApplication(std::shared_ptr<CamSimState> state) noexcept;


    STDMETHODIMP CamGetActiveDocument(IDispatch** activeDocument) override;
    STDMETHODIMP CamGetVersionText(BSTR* versionText) override;
    STDMETHODIMP GetStyleSheetNameAndPath(BSTR* templateName, BSTR* templatePath, VARIANT* details) override;
};

}  // namespace vrp::camsim
