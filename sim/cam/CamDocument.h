#pragma once
// The active CAM document: its kind, the posting question, reference-file entries, the two
// publish calls, and the facet of its kind (single machine, or machine list for kind 2).
#include "sim/cam/CamDispatch.h"
#include "sim/cam/CamRefFileParams.h"
#include "sim/cam/CamSimObject.h"

#include "CamApi.h"

namespace vrp::camsim {

class CamDocument final
    : public CamSimObject<CamDocument, CamDispatch<CamDocument, TXDoc>, CamDispatch<CamDocument, ITXDocMachine>,
                          CamDispatch<CamDocument, ITXDocMachineList>> {
public:
    explicit CamDocument(std::shared_ptr<CamSimState> state) noexcept;

    bool Answers(REFIID iid) const noexcept;

    STDMETHODIMP CamGetDocumentKind(long* documentKind) override;
    STDMETHODIMP CamCreateReferenceFileEntry(IDispatch** referenceFileEntry) override;
    STDMETHODIMP CamPublishVerranoFile(BSTR outputPath, VARIANT_BOOL includeCamData, VARIANT_BOOL includeController,
                                       VARIANT_BOOL includeTemplate, long* errorCode, VARIANT_BOOL* succeeded) override;
    STDMETHODIMP IsPostingAllowed(VARIANT_BOOL* postingAllowed) override;
    STDMETHODIMP PublishVerranoFileRef(BSTR outputPath, VARIANT_BOOL includeCamData, VARIANT_BOOL includeController,
                                       VARIANT_BOOL includeTemplate, VARIANT referenceFiles, long* errorCode,
                                       VARIANT_BOOL* succeeded) override;

    STDMETHODIMP CamGetDocumentMachine(IDispatch** documentMachine) override;
    STDMETHODIMP CamGetDocumentMachineList(IDispatch** machineList) override;

private:
    // Both publish calls: the scenario's result, and the package written when that is a success.
    HRESULT Publish(BSTR outputPath, VARIANT_BOOL includeCamData, VARIANT_BOOL includeController,
                    VARIANT_BOOL includeTemplate, std::vector<CamReferenceFile> files, long* errorCode,
                    VARIANT_BOOL* succeeded);
};

// How the journal shows the referenceFiles argument: "VT_EMPTY", or "[ref1, null, foreign]"
// for an array (null elements, and entries this stand-in did not make, named so).
std::wstring DescribeReferenceFiles(const VARIANT& referenceFiles);

}  // namespace vrp::camsim
