/*
 * Answers the calls on the CAM application object from the scenario in the shared state. The
 * methods that return a document or a template clear their outputs first and do the rest inside
 * Call under their own name, so a call that ends early leaves nulls behind.
 */
#include "sim/cam/CamApplication.h"

#include "sim/cam/CamDocument.h"

#include "com/Strings.h"

namespace vrp::camsim {

CamApplication::CamApplication(std::shared_ptr<CamSimState> state) noexcept
    : CamSimObject(std::move(state), L"CamApplication") {}

HRESULT CamApplication::CamGetActiveDocument(IDispatch** activeDocument) {
    if (activeDocument) *activeDocument = nullptr;
    return Call(L"CamGetActiveDocument", [&]() -> HRESULT {
        if (!activeDocument) return E_POINTER;
        // No active document is a success with a null pointer, so a caller has to test the pointer
        // as well as the HRESULT.
        if (!state()->scenario().has_active_document) return S_OK;
        ComPtr<CamDocument> document = Make<CamDocument>(state());
        *activeDocument = ComPtr<IDispatch>(static_cast<TXDoc*>(document.get())).detach();
        return S_OK;
    });
}

HRESULT CamApplication::CamGetVersionText(BSTR* versionText) {
    return CallGivingText(L"CamGetVersionText", versionText, state()->scenario().version_text);
}

HRESULT CamApplication::GetStyleSheetNameAndPath(BSTR* templateName, BSTR* templatePath, VARIANT* details) {
    if (templateName) *templateName = nullptr;
    if (templatePath) *templatePath = nullptr;
    // VariantInit frees nothing: whatever the caller's variant held is overwritten, as for a pure
    // output.
    if (details) ::VariantInit(details);
    const CamScenario& scenario = state()->scenario();
    // A release without the method: reached only through the vtable, by a caller that did not ask.
    if (!scenario.has_app4 || !scenario.has_style_sheet_method)
        return Call(L"GetStyleSheetNameAndPath", []() -> HRESULT { return E_NOTIMPL; });
    return Call(L"GetStyleSheetNameAndPath", [&]() -> HRESULT {
        if (!templateName || !templatePath || !details) return E_POINTER;
        // All strings are made before an output is set, so E_OUTOFMEMORY leaves the outputs empty
        // and the UniqueBstr locals free what was made. With an empty template_extra, details
        // stays VT_EMPTY.
        UniqueBstr name = MakeBstr(scenario.template_name);
        UniqueBstr path = MakeBstr(scenario.template_path);
        UniqueBstr extra;
        if (!scenario.template_extra.empty()) extra = MakeBstr(scenario.template_extra);
        if (!name || !path || (!scenario.template_extra.empty() && !extra)) return E_OUTOFMEMORY;
        *templateName = name.release();
        *templatePath = path.release();
        if (extra) {
            V_VT(details) = VT_BSTR;
            V_BSTR(details) = extra.release();
        }
        return S_OK;
    });
}

}  // namespace vrp::camsim
