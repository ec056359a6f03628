#include "bridge/CamDocument.h"

#include "bridge/CamSession.h"

#include "com/Strings.h"
#include "support/DiagnosticLog.h"
#include "support/DiagnosticLogDetails.h"

#include <cstdlib>
#include <string>

namespace vrp {

ComPtr<TXDoc> GetCamDocument(ITXApp* application) {
    HRESULT ignored = S_OK;
    return GetCamDocument(application, ignored);
}

ComPtr<TXDoc> GetCamDocument(ITXApp* application, HRESULT& status) {
    LogMessage(L"Getting TXDoc");
    ComPtr<IDispatch> dispatch;
    status = application ? application->CamGetActiveDocument(dispatch.put()) : E_POINTER;
    if (FAILED(status) || !dispatch) {
        LogMessage(L"Failed to get TXDoc dispatch");
        LogCallResult(L"CamGetActiveDocument", status, L"no document");
        return {};
    }
    ComPtr<TXDoc> document;
    status = dispatch.query(document);
    if (FAILED(status) || !document) {
        LogMessage(L"Failed to get TXDoc");
        LogCallResult(L"QueryInterface for TXDoc", status);
        return {};
    }
    return document;
}

CamYear ParseCamVersion(const std::wstring& version_text) {
    const std::wstring tail = version_text.size() > 5 ? version_text.substr(version_text.size() - 5) : version_text;
    return _wtoi(tail.c_str());
}

CamYear GetCamVersion(ITXApp* application) {
    HRESULT ignored = S_OK;
    return GetCamVersion(application, ignored);
}

CamYear GetCamVersion(ITXApp* application, HRESULT& status) {
    LogMessage(L"Getting TX version");
    UniqueBstr text;
    const HRESULT hr = status = application ? application->CamGetVersionText(text.put()) : E_POINTER;
    if (FAILED(hr)) {
        LogMessage(L"Failed to get TX version");
        LogCallResult(L"CamGetVersionText", hr);
        return kUnknownCamYear;
    }
    const std::wstring version_text = ToWstring(text.get());
    const CamYear year = ParseCamVersion(version_text);
    LogDetail(L"CAM version text \"" + version_text + L"\", release year " + std::to_wstring(year));
    return year;
}

ComPtr<ITXVRRefFileParams> CreateReferenceFileParams(TXDoc* document, ComPtr<IDispatch>& dispatch) {
    HRESULT ignored = S_OK;
    return CreateReferenceFileParams(document, dispatch, ignored);
}

ComPtr<ITXVRRefFileParams> CreateReferenceFileParams(TXDoc* document, ComPtr<IDispatch>& dispatch, HRESULT& status) {
    LogMessage(L"Getting reference file instance");
    dispatch.reset();
    status = document ? document->CamCreateReferenceFileEntry(dispatch.put()) : E_POINTER;
    if (FAILED(status) || !dispatch) {
        LogMessage(L"Failed to get IReferanceFileParams dispatch");
        LogCallResult(L"CamCreateReferenceFileEntry", status, L"no entry");
        return {};
    }
    ComPtr<ITXVRRefFileParams> entry;
    status = dispatch.query(entry);
    if (FAILED(status) || !entry) {
        LogMessage(L"Failed to get refeerence file insatance");
        LogCallResult(L"QueryInterface for ITXVRRefFileParams", status);
        return {};
    }
    return entry;
}

ComPtr<ITXMachine> GetDocumentMachine(TXDoc* document) {
    ComPtr<ITXDocMachine> facet = TryQuery<ITXDocMachine>(document);
    if (!facet) return {};
    ComPtr<IDispatch> dispatch;
    if (FAILED(facet->CamGetDocumentMachine(dispatch.put())) || !dispatch) return {};
    return dispatch.try_query<ITXMachine>();
}

ComPtr<ITXMachineListEntry> GetFirstListedMachine(TXDoc* document) {
    ComPtr<ITXDocMachineList> facet = TryQuery<ITXDocMachineList>(document);
    if (!facet) return {};
    ComPtr<IDispatch> dispatch;
    if (FAILED(facet->CamGetDocumentMachineList(dispatch.put())) || !dispatch) return {};
    ComPtr<ITXList> list = dispatch.try_query<ITXList>();
    long count = 0;
    if (!list || FAILED(list->CamListGetCount(&count)) || count <= 0) return {};
    ComPtr<IDispatch> first;
    if (FAILED(list->CamListGetItem(0, first.put())) || !first) return {};
    return first.try_query<ITXMachineListEntry>();
}

bool GetDocumentMachineType(TXDoc* document, long& machine_type, ComPtr<ITXMachine>& machine) {
    machine.reset();
    CamDocumentMachine walk{ComPtr<TXDoc>(document)};
    ITXMachine* found = nullptr;
    if (!walk.MachineType(machine_type, found)) return false;
    machine = ComPtr<ITXMachine>(found);
    return true;
}

}  // namespace vrp
