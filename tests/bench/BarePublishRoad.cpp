#include "tests/bench/BarePublishRoad.h"

#include "bridge/DispatchByName.h"
#include "com/Strings.h"
#include "com/UniqueAny.h"
#include "com/Variant.h"
#include "com/VariantArrays.h"

#include <array>
#include <vector>

namespace vrp::bench {
namespace {

ComPtr<TXDoc> Document(ITXApp* application) {
    ComPtr<IDispatch> dispatch;
    if (FAILED(application->CamGetActiveDocument(dispatch.put())) || !dispatch) return {};
    return dispatch.try_query<TXDoc>();
}

// The document's machine and the identity facet of a mill, as the page asks for each name.
ComPtr<ITXMachineIdentity> MillIdentity(TXDoc* document) {
    long kind = 0;
    if (FAILED(document->CamGetDocumentKind(&kind))) return {};
    ComPtr<ITXDocMachine> facet = TryQuery<ITXDocMachine>(document);
    ComPtr<IDispatch> dispatch;
    if (!facet || FAILED(facet->CamGetDocumentMachine(dispatch.put())) || !dispatch) return {};
    ComPtr<ITXMachine> machine = dispatch.try_query<ITXMachine>();
    long type = 0;
    if (!machine || FAILED(machine->CamGetMachineType(&type))) return {};
    ComPtr<ITXMachineIdentity> identity;
    (void)machine->QueryInterface(__uuidof(ITXMillMachine), identity.put_void());
    return identity;
}

VARIANT Byref(BSTR* text) {
    VARIANT v;
    ::VariantInit(&v);
    V_VT(&v) = VT_BSTR | VT_BYREF;
    V_BSTRREF(&v) = text;
    return v;
}

VARIANT Flag(VARIANT_BOOL value) {
    VARIANT v;
    ::VariantInit(&v);
    V_VT(&v) = VT_BOOL;
    V_BOOL(&v) = value;
    return v;
}

}  // namespace

BarePublishRoad::BarePublishRoad(std::wstring notes, std::wstring package)
    : notes_(std::move(notes)), package_(std::move(package)) {}

bool BarePublishRoad::Command() {
    CLSID class_id{};
    ComPtr<ITXApp> application;
    if (FAILED(::CLSIDFromProgID(L"QRCAM.TXApp", &class_id)) ||
        FAILED(::CoCreateInstance(class_id, nullptr, CLSCTX_LOCAL_SERVER, __uuidof(ITXApp), application.put_void())))
        return false;
    {
        ComPtr<TXDoc> document = Document(application.get());
        DISPID id = DISPID_UNKNOWN;
        UniqueVariant allowed;
        if (!document || !FindDispatchId(document.get(), L"IsPostingAllowed", id) ||
            FAILED(InvokeMethod(document.get(), id, {}, allowed.put())))
            return false;
    }
    UniqueBstr version;
    if (FAILED(application->CamGetVersionText(version.put()))) return false;
    application_ = application;

    UniqueBstr machine_name, controller;
    {
        ComPtr<TXDoc> document = Document(application.get());
        ComPtr<ITXMachineIdentity> identity = document ? MillIdentity(document.get()) : nullptr;
        if (!identity || FAILED(identity->CamGetMachineName(machine_name.put()))) return false;
    }
    ComPtr<TXDoc> document = Document(application.get());
    {
        ComPtr<ITXMachineIdentity> identity = document ? MillIdentity(document.get()) : nullptr;
        if (!identity || FAILED(identity->CamGetControllerPath(controller.put()))) return false;
    }
    ComPtr<ITXApp4> newer = application.try_query<ITXApp4>();
    DISPID id = DISPID_UNKNOWN;
    if (!newer || !FindDispatchId(newer.get(), L"GetStyleSheetNameAndPath", id)) return false;
    UniqueBstr name, path;
    UniqueVariant details;
    std::array<VARIANT, 3> arguments = {Byref(name.put()), Byref(path.put()), VARIANT{}};
    V_VT(&arguments[2]) = VT_VARIANT | VT_BYREF;
    V_VARIANTREF(&arguments[2]) = details.get();
    return SUCCEEDED(InvokeMethod(newer.get(), id, arguments, nullptr));
}

bool BarePublishRoad::Button() {
    if (!application_) return false;
    ComPtr<TXDoc> document = Document(application_.get());
    DISPID id = DISPID_UNKNOWN;
    if (!document || !FindDispatchId(document.get(), L"PublishVerranoFileRef", id)) return false;
    std::vector<ComPtr<IDispatch>> entries;
    {
        ComPtr<IDispatch> dispatch;
        if (FAILED(document->CamCreateReferenceFileEntry(dispatch.put())) || !dispatch) return false;
        ComPtr<ITXVRRefFileParams> entry = dispatch.try_query<ITXVRRefFileParams>();
        if (!entry) return false;
        (void)entry->CamRefFileSetOption(VARIANT_TRUE);
        (void)entry->CamRefFileSetText(MakeBstr(L"Setup").get());
        (void)entry->CamRefFileSetPath(MakeBstr(notes_).get());
        (void)entry->CamRefFileSetFileTime(MakeBstr(L"2026-01-02 03:04:05").get());
        entries.push_back(std::move(dispatch));
    }
    UniqueVariant files = BuildDispatchArrayVariant(entries);
    UniqueBstr path = MakeBstr(package_);
    VARIANT path_argument;
    ::VariantInit(&path_argument);
    V_VT(&path_argument) = VT_BSTR;
    V_BSTR(&path_argument) = path.get();
    long error_code = 0;
    VARIANT_BOOL succeeded = VARIANT_FALSE;
    VARIANT code_argument, succeeded_argument;
    ::VariantInit(&code_argument);
    V_VT(&code_argument) = VT_I4 | VT_BYREF;
    V_I4REF(&code_argument) = &error_code;
    ::VariantInit(&succeeded_argument);
    V_VT(&succeeded_argument) = VT_BOOL | VT_BYREF;
    V_BOOLREF(&succeeded_argument) = &succeeded;
    std::array<VARIANT, 7> arguments = {path_argument,  Flag(VARIANT_TRUE), Flag(VARIANT_TRUE), Flag(VARIANT_TRUE),
                                        *files.get(), code_argument,      succeeded_argument};
    return SUCCEEDED(InvokeMethod(document.get(), id, arguments, nullptr)) && succeeded == VARIANT_TRUE;
}

}  // namespace vrp::bench
