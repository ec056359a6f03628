/*
 * Makes the COM calls of a publish directly against the CAM application, in two steps. Command
 * starts or finds the application, reads the document, version, machine and style sheet, and keeps
 * the application in application_. Button needs that pointer, so it must come after Command; it
 * makes one reference file entry per note and hands them all to the document in a single call.
 * Both return false at the first required call that fails.
 */
#include "tests/bench/BarePublishRoad.h"

#include "bridge/CamDispatchIds.h"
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

// A failed call, a success without an object and an object that is no TXDoc all give an empty
// pointer, so the caller has one thing to check.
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
    // Null when the machine does not offer the interface, which Command treats as a failure.
    return identity;
}

}  // namespace

BarePublishRoad::BarePublishRoad(std::vector<std::wstring> notes, std::wstring package)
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
        // The inner block clears the variant before the next call is made.
        UniqueVariant allowed;
        if (!document || FAILED(InvokeMethod(document.get(), cam_dispid::kIsPostingAllowed, {}, allowed.put())))
            return false;
    }
    UniqueBstr version;
    if (FAILED(application->CamGetVersionText(version.put()))) return false;
    // Kept from here on, so Button can run even when a later step makes this function return
    // false.
    application_ = application;

    ComPtr<ITXMachine> machine = Machine(document.get());
    ComPtr<ITXMachineIdentity> identity = machine ? MillIdentity(machine.get()) : nullptr;
    UniqueBstr machine_name, controller;
    if (!identity || FAILED(identity->CamGetMachineName(machine_name.put())) ||
        FAILED(identity->CamGetControllerPath(controller.put())))
        return false;
    UniqueBstr name, path;
    UniqueVariant details;
    // The three arguments point into name, path and details, which receive the answers and free
    // them on return.
    std::array<VARIANT, 3> arguments = {camtest::ByRef(VT_BSTR, name.put()), camtest::ByRef(VT_BSTR, path.put()),
                                        camtest::ByRef(VT_VARIANT, details.get())};
    return SUCCEEDED(InvokeMethod(application.get(), cam_dispid::kGetStyleSheetNameAndPath, arguments, nullptr));
}

// Uses the first file_count notes and refuses more than there are. Zero is accepted and publishes
// an empty list.
bool BarePublishRoad::Button(size_t file_count) {
    if (!application_ || file_count > notes_.size()) return false;
    // The document as it came, called by id only; the lookup by name tells whether the CAM
    // application takes reference files before any entry is made.
    ComPtr<IDispatch> document;
    if (FAILED(application_->CamGetActiveDocument(document.put())) || !document) return false;
    const CamAnswer<DISPID> id = FindDispatchId(document.get(), L"PublishVerranoFileRef");
    if (!id.has_value()) return false;
    std::vector<ComPtr<IDispatch>> entries;
    for (size_t i = 0; i < file_count; ++i) {
        const std::wstring& file = notes_[i];
        UniqueVariant made;
        // Success alone is not enough: the answer must also be a dispatch object and not null.
        if (FAILED(InvokeMethod(document.get(), cam_dispid::kCamCreateReferenceFileEntry, {}, made.put())) ||
            made.type() != VT_DISPATCH || !V_DISPATCH(made.get()))
            return false;
        ComPtr<IDispatch> entry(V_DISPATCH(made.get()));
        VARIANT option = BoolVariant(VARIANT_TRUE);
        // The setters' strings belong to these variants and are freed at the end of each round.
        // The setters' results are ignored, so one that fails does not stop the run.
        UniqueVariant text, path, time;
        *text.put() = camtest::BstrArg(L"Setup");
        *path.put() = camtest::BstrArg(file.c_str());
        *time.put() = camtest::BstrArg(L"2026-01-02 03:04:05");
        (void)InvokeMethod(entry.get(), cam_dispid::kCamRefFileSetOption, {&option, 1}, nullptr);
        (void)InvokeMethod(entry.get(), cam_dispid::kCamRefFileSetText, {text.get(), 1}, nullptr);
        (void)InvokeMethod(entry.get(), cam_dispid::kCamRefFileSetPath, {path.get(), 1}, nullptr);
        (void)InvokeMethod(entry.get(), cam_dispid::kCamRefFileSetFileTime, {time.get(), 1}, nullptr);
        entries.push_back(std::move(entry));
    }
    UniqueVariant files = BuildDispatchArrayVariant(entries);
    UniqueBstr path = MakeBstr(package_);
    // Starts as not succeeded, so a call that returns S_OK without filling in the answer still
    // counts as a failure.
    PublishAnswer answer{0, VARIANT_FALSE};
    std::array<VARIANT, 7> arguments =
        PublishCallArguments(path.get(), PublishOptions{}).PublishVerranoFileRefArguments(*files.get(), answer);
    return SUCCEEDED(InvokeMethod(document.get(), *id, arguments, nullptr)) && answer.succeeded == VARIANT_TRUE;
}

}  // namespace vrp::bench
