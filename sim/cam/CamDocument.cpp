#include "sim/cam/CamDocument.h"

#include "sim/cam/CamList.h"
#include "sim/cam/CamMachine.h"
#include "sim/cam/CamMachineListEntry.h"
#include "sim/cam/CamPackageWriter.h"
#include "sim/cam/CamRefFileParams.h"

#include <cwchar>
#include <utility>

namespace vrp::camsim {
namespace {

// A caller may pass the array inside a VARIANT reference. One level is taken off; a null inner
// pointer leaves the value as it is, and the type checks of the callers then turn it down.
const VARIANT& Unwrapped(const VARIANT& value) {
    if (V_VT(&value) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(&value)) return *V_VARIANTREF(&value);
    return value;
}

// The array's elements in index order, borrowed from the array (null where the array holds
// none). Read through SafeArrayAccessData rather than SafeArrayGetElement, whose reference
// counting follows the array's flags, and an array that crossed processes under Wine 8 has none
// (see ReleaseFlaglessElements).
std::vector<IDispatch*> ArrayElements(const VARIANT& referenceFiles) {
    // An unsuitable value gives the same empty result as an array without elements, so callers
    // need no error path.
    std::vector<IDispatch*> elements;
    const VARIANT& value = Unwrapped(referenceFiles);
    // Masking out VT_BYREF admits both an array and a pointer to one; the next line follows that
    // pointer if it is not null.
    if ((V_VT(&value) & ~VT_BYREF) != (VT_ARRAY | VT_DISPATCH)) return elements;
    SAFEARRAY* array = (V_VT(&value) & VT_BYREF) ? (V_ARRAYREF(&value) ? *V_ARRAYREF(&value) : nullptr) : V_ARRAY(&value);
    // The data is read as plain IDispatch pointers below, which holds only for one dimension and
    // elements of pointer size.
    if (!array || ::SafeArrayGetDim(array) != 1 || ::SafeArrayGetElemsize(array) != sizeof(IDispatch*))
        return elements;
    LONG lower = 0, upper = -1;
    if (FAILED(::SafeArrayGetLBound(array, 1, &lower)) || FAILED(::SafeArrayGetUBound(array, 1, &upper)))
        return elements;
    IDispatch** data = nullptr;
    if (FAILED(::SafeArrayAccessData(array, reinterpret_cast<void**>(&data)))) return elements;
    // Both bounds are inclusive and data points at the element of the lower bound: bounds 0 and 2
    // give 3 elements, and an empty array with bounds 0 and -1 gives none.
    elements.assign(data, data + (upper - lower + 1));
    ::SafeArrayUnaccessData(array);
    return elements;
}

// An array of interfaces that Wine 8 unmarshaled for an [in] argument has lost its flags
// (fFeatures 0): it holds the reference its unmarshaling took for each element, but destroying it
// releases nothing, and each entry would outlive its client and keep the server running. Only
// the VARIANT's type says the array holds interfaces; then the elements are released here and
// cleared. Arrays with their flags (made by SafeArrayCreate*, or unmarshaled on Windows) own
// their elements and are left alone.
void ReleaseFlaglessElements(VARIANT& referenceFiles) {
    // The type must match exactly, without unwrapping: an array passed by reference is not touched
    // here.
    if (V_VT(&referenceFiles) != (VT_ARRAY | VT_DISPATCH) || !V_ARRAY(&referenceFiles)) return;
    SAFEARRAY* array = V_ARRAY(&referenceFiles);
    if (array->fFeatures & (FADF_DISPATCH | FADF_UNKNOWN | FADF_HAVEIID | FADF_HAVEVARTYPE | FADF_VARIANT)) return;
    if (::SafeArrayGetDim(array) != 1 || ::SafeArrayGetElemsize(array) != sizeof(IDispatch*)) return;
    IDispatch** data = nullptr;
    if (FAILED(::SafeArrayAccessData(array, reinterpret_cast<void**>(&data)))) return;
    // With the single dimension checked above, the first bound holds the full element count.
    for (ULONG i = 0; i < array->rgsabound[0].cElements; ++i) {
        // The slot is cleared before the release, so nothing that visits the array later can
        // release the same element again.
        if (IDispatch* element = std::exchange(data[i], nullptr)) element->Release();
    }
    ::SafeArrayUnaccessData(array);
}

}  // namespace

// Gives the journal's text for the argument. A named entry followed by an empty slot reads "[name,
// null]", an object of another kind reads "foreign", and a value of another type shows its type
// number, so a VT_BSTR (8) reads "vt=0x0008".
std::wstring DescribeReferenceFiles(const VARIANT& referenceFiles) {
    const VARIANT& value = Unwrapped(referenceFiles);
    if (V_VT(&value) == VT_EMPTY) return L"VT_EMPTY";
    if ((V_VT(&value) & ~VT_BYREF) != (VT_ARRAY | VT_DISPATCH)) {
        wchar_t text[24];
        std::swprintf(text, 24, L"vt=0x%04x", static_cast<unsigned>(V_VT(&value)));
        return text;
    }
    std::wstring text = L"[";
    bool first = true;
    for (IDispatch* element : ArrayElements(value)) {
        text += first ? L"" : L", ";
        first = false;
        if (!element) {
            text += L"null";
        } else if (ComPtr<ICamReferenceFileData> data = ComPtr<IDispatch>(element).try_query<ICamReferenceFileData>()) {
            text += data->Data().name;
        } else {
            text += L"foreign";
        }
    }
    return text + L"]";
}

CamDocument::CamDocument(std::shared_ptr<CamSimState> state) noexcept
    : CamSimObject(std::move(state), L"CamDocument") {}

// The table lists both machine interfaces, but a document offers just one of them: kind 2 has the
// machine list, and every other kind has the single machine.
bool CamDocument::Answers(REFIID iid) const noexcept {
    const bool list = state()->scenario().document_kind == 2;
    if (iid == __uuidof(ITXDocMachine)) return !list;
    if (iid == __uuidof(ITXDocMachineList)) return list;
    return true;
}

HRESULT CamDocument::CamGetDocumentKind(long* documentKind) {
    if (documentKind) *documentKind = 0;
    return Call(L"CamGetDocumentKind", [&]() -> HRESULT {
        if (!documentKind) return E_POINTER;
        *documentKind = state()->scenario().document_kind;
        return S_OK;
    });
}

HRESULT CamDocument::CamCreateReferenceFileEntry(IDispatch** referenceFileEntry) {
    if (referenceFileEntry) *referenceFileEntry = nullptr;
    return Call(L"CamCreateReferenceFileEntry", [&]() -> HRESULT {
        if (!referenceFileEntry) return E_POINTER;
        ComPtr<CamRefFileParams> entry = Make<CamRefFileParams>(state(), state()->NextReferenceFileName());
        *referenceFileEntry = ComPtr<IDispatch>(static_cast<ITXVRRefFileParams*>(entry.get())).detach();
        return S_OK;
    });
}

HRESULT CamDocument::IsPostingAllowed(VARIANT_BOOL* postingAllowed) {
    if (postingAllowed) *postingAllowed = VARIANT_FALSE;
    // An older document has no such method: a caller that reaches it through the vtable anyway
    // is told so, and the journal shows the call.
    if (!state()->scenario().has_is_posting_allowed)
        return Call(L"IsPostingAllowed", []() -> HRESULT { return E_NOTIMPL; });
    return Call(L"IsPostingAllowed", [&]() -> HRESULT {
        if (!postingAllowed) return E_POINTER;
        *postingAllowed = state()->scenario().posting_allowed;
        return S_OK;
    });
}

HRESULT CamDocument::CamPublishVerranoFile(BSTR outputPath, VARIANT_BOOL includeCamData, VARIANT_BOOL includeController,
                                           VARIANT_BOOL includeTemplate, long* errorCode, VARIANT_BOOL* succeeded) {
    if (errorCode) *errorCode = 0;
    if (succeeded) *succeeded = VARIANT_FALSE;
    return Call(
        L"CamPublishVerranoFile",
        [&] {
            return std::vector<std::wstring>{BstrArg(outputPath), BoolArg(includeCamData), BoolArg(includeController),
                                             BoolArg(includeTemplate)};
        },
        [&]() -> HRESULT {
            // Publishes with an empty file list; unlike PublishVerranoFileRef, this method does
            // not depend on has_publish_ref.
            return Publish(outputPath, includeCamData, includeController, includeTemplate, {}, errorCode, succeeded);
        });
}

HRESULT CamDocument::PublishVerranoFileRef(BSTR outputPath, VARIANT_BOOL includeCamData, VARIANT_BOOL includeController,
                                           VARIANT_BOOL includeTemplate, VARIANT referenceFiles, long* errorCode,
                                           VARIANT_BOOL* succeeded) {
    if (errorCode) *errorCode = 0;
    if (succeeded) *succeeded = VARIANT_FALSE;
    auto args = [&] {
        return std::vector<std::wstring>{BstrArg(outputPath), BoolArg(includeCamData), BoolArg(includeController),
                                         BoolArg(includeTemplate), DescribeReferenceFiles(referenceFiles)};
    };
    if (!state()->scenario().has_publish_ref) {
        const HRESULT hr = Call(L"PublishVerranoFileRef", args, []() -> HRESULT { return E_NOTIMPL; });
        // The elements are released on the refused path too, since their references were taken
        // before the method was reached.
        ReleaseFlaglessElements(referenceFiles);
        return hr;
    }
    const HRESULT hr = Call(L"PublishVerranoFileRef", args, [&]() -> HRESULT {
        std::vector<CamReferenceFile> files;
        // Null and foreign elements are skipped without an error, although the journal text still
        // shows them. The data of the others is copied, so Publish does not need the elements
        // themselves.
        for (IDispatch* element : ArrayElements(referenceFiles)) {
            if (!element) continue;
            if (ComPtr<ICamReferenceFileData> data = ComPtr<IDispatch>(element).try_query<ICamReferenceFileData>())
                files.push_back(data->Data());
        }
        return Publish(outputPath, includeCamData, includeController, includeTemplate, std::move(files), errorCode,
                       succeeded);
    });
    // This has to stay after Call: the argument text and the body both borrow pointers from the
    // array, and the release may destroy what they point to.
    ReleaseFlaglessElements(referenceFiles);
    return hr;
}

HRESULT CamDocument::Publish(BSTR outputPath, VARIANT_BOOL includeCamData, VARIANT_BOOL includeController,
                             VARIANT_BOOL includeTemplate, std::vector<CamReferenceFile> files, long* errorCode,
                             VARIANT_BOOL* succeeded) {
    if (!errorCode || !succeeded) return E_POINTER;
    const CamPublishResult& result = state()->scenario().publish;
    *errorCode = result.error_code;
    *succeeded = result.succeeded;
    if (FAILED(result.hr) || result.succeeded == VARIANT_FALSE) return result.hr;

    CamPackageContent content{includeCamData, includeController, includeTemplate, std::move(files)};
    const CamPackageWriter writer(state()->scenario());
    // The application reads what goes into the package before it writes it: a controller or
    // template it cannot find, or a reference file that went away (or is locked) since it was
    // added, fails the call with its code, and nothing is written.
    CamPackageWriter::Parts parts;
    if (const long unreadable = writer.ReadParts(content, parts)) {
        *succeeded = VARIANT_FALSE;
        *errorCode = unreadable;
        return result.hr;
    }
    const std::wstring path = BstrArg(outputPath);
    if (result.unwritable || path.empty() || !writer.Write(path, content, parts)) {
        *succeeded = VARIANT_FALSE;
        if (*errorCode == 0) *errorCode = kOutputUnwritable;
    }
    return result.hr;
}

HRESULT CamDocument::CamGetDocumentMachine(IDispatch** documentMachine) {
    if (documentMachine) *documentMachine = nullptr;
    return Call(L"CamGetDocumentMachine", [&]() -> HRESULT {
        if (!documentMachine) return E_POINTER;
        // The machine gets a pointer into the scenario, not a copy of the data, so the scenario's
        // machine must stay in place while the object is in use.
        ComPtr<CamMachine> machine = Make<CamMachine>(state(), &state()->scenario().machine);
        *documentMachine = ComPtr<IDispatch>(static_cast<ITXMachine*>(machine.get())).detach();
        return S_OK;
    });
}

HRESULT CamDocument::CamGetDocumentMachineList(IDispatch** machineList) {
    if (machineList) *machineList = nullptr;
    return Call(L"CamGetDocumentMachineList", [&]() -> HRESULT {
        if (!machineList) return E_POINTER;
        const std::shared_ptr<CamSimState>& shared = state();
        const std::vector<CamMachineData>* entries = &shared->scenario().machine_list;
        // The count is fixed now, but each entry object is made when the list asks for it, from an
        // index that must lie between 0 and the count less one. The function holds its own shared
        // pointer to the state, so the entries it points to outlive a released document.
        ComPtr<CamList> list = Make<CamList>(
            shared, static_cast<long>(entries->size()), [shared, entries](long index) -> ComPtr<IDispatch> {
                ComPtr<CamMachineListEntry> entry =
                    Make<CamMachineListEntry>(shared, &(*entries)[static_cast<size_t>(index)]);
                return ComPtr<IDispatch>(static_cast<ITXMachineListEntry*>(entry.get()));
            });
        *machineList = ComPtr<IDispatch>(list).detach();
        return S_OK;
    });
}

}  // namespace vrp::camsim
