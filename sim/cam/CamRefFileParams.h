#pragma once
// A reference-file entry of a document, filled by the caller through its four setters and
// handed back inside the array of PublishVerranoFileRef.
#include "sim/cam/CamDispatch.h"
#include "sim/cam/CamSimObject.h"

#include "CamApi.h"

namespace vrp::camsim {

struct CamReferenceFile {
    std::wstring name;  // "ref1", ... as the journal shows it
    VARIANT_BOOL option = VARIANT_FALSE;
    std::wstring text;
    std::wstring path;
    std::wstring file_time;
};

// Private, never marshaled: lets the publish call recognise the entries this stand-in made (an
// entry comes back as the very object once the array has crossed back into its apartment).
MIDL_INTERFACE("5B0C31A4-6E2D-4F7A-9C18-3D7E2B9A4C61")
ICamReferenceFileData : public IUnknown {
    virtual const CamReferenceFile& Data() const noexcept = 0;
};

class CamRefFileParams final
    : public CamSimObject<CamRefFileParams, CamDispatch<CamRefFileParams, ITXVRRefFileParams>, ICamReferenceFileData> {
public:
    CamRefFileParams(std::shared_ptr<CamSimState> state, std::wstring name) noexcept;


    STDMETHODIMP CamRefFileSetOption(VARIANT_BOOL option) override;
    STDMETHODIMP CamRefFileSetText(BSTR text) override;
    STDMETHODIMP CamRefFileSetPath(BSTR path) override;
    STDMETHODIMP CamRefFileSetFileTime(BSTR fileTime) override;

    const CamReferenceFile& Data() const noexcept override { return data_; }

private:
    // A string setter: journals the value and keeps a copy of it in field.
    HRESULT SetText(const wchar_t* op, BSTR value, std::wstring& field);

    CamReferenceFile data_;
};

}  // namespace vrp::camsim

__CRT_UUID_DECL(vrp::camsim::ICamReferenceFileData, 0x5b0c31a4, 0x6e2d, 0x4f7a, 0x9c, 0x18, 0x3d, 0x7e, 0x2b, 0x9a,
                0x4c, 0x61)
