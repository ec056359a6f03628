/*
 * Asks the CAM application for its active document and version text, and walks from a document to
 * its machine or creates and fills a reference-file entry. Answers come back as a CamAnswer, so a
 * failed call's status reaches the caller along with the missing value. The document can be had as
 * a plain dispatch interface, which is enough for the entry calls made by id, or queried on to
 * TXDoc, which the machine walks start from. Nothing is kept between calls.
 */
#include "bridge/CamDocument.h"

#include "bridge/CamDispatchIds.h"
#include "bridge/DispatchByName.h"
#include "com/Strings.h"
#include "com/UniqueAny.h"
#include "com/Variant.h"
#include "support/DiagnosticLog.h"
#include "support/DiagnosticLogDetails.h"

#include <cstdlib>
#include <string>

namespace vrp {
namespace {

// The interface I of what a CAM call handed back as a dispatch interface.
template <class I>
CamAnswer<ComPtr<I>> Typed(HRESULT call_status, const ComPtr<IDispatch>& dispatch) {
    // A success without an object is flattened to S_OK: S_FALSE with a null dispatch gives
    // CamFailed{S_OK}, while a failed call keeps its own code.
    if (FAILED(call_status) || !dispatch) return CamFailed{FAILED(call_status) ? call_status : S_OK};
    ComPtr<I> typed;
    const HRESULT query = dispatch.query(typed);
    if (FAILED(query) || !typed) return CamFailed{FAILED(query) ? query : S_OK};
    return typed;
}

}  // namespace

CamAnswer<ComPtr<IDispatch>> GetCamDocumentDispatch(ITXApp* application) {
    LogMessage(L"Getting TXDoc");
    ComPtr<IDispatch> dispatch;
    // A null application takes the same path as a failed call, logged and returned as E_POINTER.
    const HRESULT status = application ? application->CamGetActiveDocument(dispatch.put()) : E_POINTER;
    if (FAILED(status) || !dispatch) {
        LogMessage(L"Failed to get TXDoc dispatch");
        LogCallResult(L"CamGetActiveDocument", status, L"no document");
        return CamFailed{status};
    }
    return dispatch;
}

CamAnswer<ComPtr<TXDoc>> GetCamDocument(ITXApp* application) {
    const CamAnswer<ComPtr<IDispatch>> dispatch = GetCamDocumentDispatch(application);
    // Already logged by GetCamDocumentDispatch; only the status is handed on.
    if (!dispatch.has_value()) return CamFailed{dispatch.failure()};
    ComPtr<TXDoc> document;
    const HRESULT query = dispatch->query(document);
    if (FAILED(query) || !document) {
        LogMessage(L"Failed to get TXDoc");
        LogCallResult(L"QueryInterface for TXDoc", query);
        return CamFailed{query};
    }
    return document;
}

CamYear ParseCamVersion(const std::wstring& version_text) {
    // Five characters leave room for a separator before a four-digit year: "CAM 2024" gives "
    // 2024", and _wtoi skips the blank and returns 2024. Shorter text is read whole. A tail that
    // starts with a letter, such as "v2024", gives 0.
    const std::wstring tail = version_text.size() > 5 ? version_text.substr(version_text.size() - 5) : version_text;
    return _wtoi(tail.c_str());
}

CamAnswer<CamYear> GetCamVersion(ITXApp* application) {
    LogMessage(L"Getting TX version");
    UniqueBstr text;
    const HRESULT hr = application ? application->CamGetVersionText(text.put()) : E_POINTER;
    if (FAILED(hr)) {
        LogMessage(L"Failed to get TX version");
        LogCallResult(L"CamGetVersionText", hr);
        return CamFailed{hr};
    }
    const std::wstring version_text = ToWstring(text.get());
    const CamYear year = ParseCamVersion(version_text);
    LogDetail(L"CAM version text \"" + version_text + L"\", release year " + std::to_wstring(year));
    // Text without a readable year still counts as an answer, with year 0; only a failed call
    // gives CamFailed.
    return year;
}

namespace {

HRESULT SetEntryText(IDispatch* entry, DISPID id, const std::wstring& text) {
    UniqueBstr value = MakeBstr(text);
    // Must not be passed to VariantClear, which would free the string that value frees again on
    // return.
    VARIANT argument;
    ::VariantInit(&argument);
    V_VT(&argument) = VT_BSTR;
    V_BSTR(&argument) = value.get();  // borrowed: value frees it
    return InvokeMethod(entry, id, {&argument, 1}, nullptr);
}

}  // namespace

HRESULT CamReferenceFileEntry::SetOption(VARIANT_BOOL option) {
    VARIANT argument = BoolVariant(option);
    return InvokeMethod(entry_.get(), cam_dispid::kCamRefFileSetOption, {&argument, 1}, nullptr);
}

HRESULT CamReferenceFileEntry::SetText(const std::wstring& text) {
    return SetEntryText(entry_.get(), cam_dispid::kCamRefFileSetText, text);
}

HRESULT CamReferenceFileEntry::SetPath(const std::wstring& path) {
    return SetEntryText(entry_.get(), cam_dispid::kCamRefFileSetPath, path);
}

HRESULT CamReferenceFileEntry::SetFileTime(const std::wstring& file_time) {
    return SetEntryText(entry_.get(), cam_dispid::kCamRefFileSetFileTime, file_time);
}

CamAnswer<CamReferenceFileEntry> CreateReferenceFileParams(IDispatch* document) {
    LogMessage(L"Getting reference file instance");
    UniqueVariant made;
    const HRESULT status =
        document ? InvokeMethod(document, cam_dispid::kCamCreateReferenceFileEntry, {}, made.put()) : E_POINTER;
    // The union holds a dispatch pointer only when the type says VT_DISPATCH. Any other result
    // type, an empty one included, counts as no entry.
    ComPtr<IDispatch> entry(SUCCEEDED(status) && made.type() == VT_DISPATCH ? V_DISPATCH(made.get()) : nullptr);
    if (FAILED(status) || !entry) {
        LogMessage(L"Failed to get IReferanceFileParams dispatch");
        LogCallResult(L"CamCreateReferenceFileEntry", status, L"no entry");
        return CamFailed{status};
    }
    return CamReferenceFileEntry(std::move(entry));
}

CamAnswer<ComPtr<ITXMachine>> GetDocumentMachine(TXDoc* document) {
    ComPtr<ITXDocMachine> facet = TryQuery<ITXDocMachine>(document);
    // A document without this interface is no failed call, so the status stays S_OK.
    if (!facet) return CamFailed{};
    ComPtr<IDispatch> dispatch;
    const HRESULT hr = facet->CamGetDocumentMachine(dispatch.put());
    return Typed<ITXMachine>(hr, dispatch);
}

CamAnswer<ComPtr<ITXMachineListEntry>> GetFirstListedMachine(TXDoc* document) {
    ComPtr<ITXDocMachineList> facet = TryQuery<ITXDocMachineList>(document);
    if (!facet) return CamFailed{};
    ComPtr<IDispatch> dispatch;
    // Typed takes dispatch by reference, so it sees the pointer the call stored, whichever
    // argument is evaluated first.
    const CamAnswer<ComPtr<ITXList>> list = Typed<ITXList>(facet->CamGetDocumentMachineList(dispatch.put()), dispatch);
    if (!list.has_value()) return CamFailed{list.failure()};
    long count = 0;
    // An empty list ends here with S_OK, so item 0 is requested only when the count is at least 1.
    if (const HRESULT hr = (*list)->CamListGetCount(&count); FAILED(hr) || count <= 0)
        return CamFailed{FAILED(hr) ? hr : S_OK};
    ComPtr<IDispatch> first;
    const HRESULT hr = (*list)->CamListGetItem(0, first.put());
    return Typed<ITXMachineListEntry>(hr, first);
}

}  // namespace vrp
