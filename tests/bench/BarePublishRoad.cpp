#include "tests/bench/BarePublishRoad.h"

#include "bridge/DispatchByName.h"
#include "bridge/PublishCallArguments.h"
#include "com/Strings.h"
#include "com/UniqueAny.h"
#include "com/Variant.h"
#include "com/VariantArrays.h"
#include "tests/cam/CamTestSupport.h"

#include <array>
#include <vector>

namespace vrp::bench {
namespace {

ComPtr<TXDoc> Document(ITXApp* application) {
    ComPtr<IDispatch> dispatch;
    if (FAILED(application->CamGetActiveDocument(dispatch.put())) || !dispatch) return {};
    return dispatch.try_query<TXDoc>();
}

// The document's machine, as the page reads it once for the command.
ComPtr<ITXMachine> Machine(TXDoc* document) {
    long kind = 0;
    if (FAILED(document->CamGetDocumentKind(&kind))) return {};
    ComPtr<ITXDocMachine> facet = TryQuery<ITXDocMachine>(document);
    ComPtr<IDispatch> dispatch;
    if (!facet || FAILED(facet->CamGetDocumentMachine(dispatch.put())) || !dispatch) return {};
    return dispatch.try_query<ITXMachine>();
}

// The identity facet of a mill, for the machine's name and its controller.
ComPtr<ITXMachineIdentity> MillIdentity(ITXMachine* machine) {
    long type = 0;
    if (FAILED(machine->CamGetMachineType(&type))) return {};
    ComPtr<ITXMachineIdentity> identity;
    (void)machine->QueryInterface(__uuidof(ITXMillMachine), identity.put_void());
    return identity;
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
    // The document, asked for once and kept for the command with what is read of its machine.
    ComPtr<TXDoc> document = Document(application.get());
    {
        DISPID id = DISPID_UNKNOWN;
        UniqueVariant allowed;
        if (!document || !FindDispatchId(document.get(), L"IsPostingAllowed", id) ||
            FAILED(InvokeMethod(document.get(), id, {}, allowed.put())))
            return false;
    }
    UniqueBstr version;
    if (FAILED(application->CamGetVersionText(version.put()))) return false;
    application_ = application;

    ComPtr<ITXMachine> machine = Machine(document.get());
    ComPtr<ITXMachineIdentity> identity = machine ? MillIdentity(machine.get()) : nullptr;
    UniqueBstr machine_name, controller;
    if (!identity || FAILED(identity->CamGetMachineName(machine_name.put())) ||
        FAILED(identity->CamGetControllerPath(controller.put())))
        return false;
    ComPtr<ITXApp4> newer = application.try_query<ITXApp4>();
    DISPID id = DISPID_UNKNOWN;
    if (!newer || !FindDispatchId(newer.get(), L"GetStyleSheetNameAndPath", id)) return false;
    UniqueBstr name, path;
    UniqueVariant details;
    std::array<VARIANT, 3> arguments = {camtest::ByRef(VT_BSTR, name.put()), camtest::ByRef(VT_BSTR, path.put()),
                                        camtest::ByRef(VT_VARIANT, details.get())};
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
    PublishAnswer answer{0, VARIANT_FALSE};
    std::array<VARIANT, 7> arguments =
        PublishCallArguments(path.get(), PublishOptions{}).PublishVerranoFileRefArguments(*files.get(), answer);
    return SUCCEEDED(InvokeMethod(document.get(), id, arguments, nullptr)) && answer.succeeded == VARIANT_TRUE;
}

}  // namespace vrp::bench
