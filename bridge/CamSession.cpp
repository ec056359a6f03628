/*
 * Reads a CAM session's active document and its machine lazily, keeping each part once it is read.
 * An ask runs down a chain: the facet needs the machine type, the type needs the document kind,
 * and the kind needs the document, so one call to Identity may make several CAM calls. A failed
 * step leaves its member unset, and the next ask starts again from there. CamSession fetches the
 * document into its CamDocumentMachine, so Document must have succeeded before the machine's parts
 * can be read.
 */
#include "bridge/CamSession.h"

#include "bridge/CamCallScope.h"
#include "bridge/CamDocument.h"
#include "com/ResultPolicy.h"
#include "support/DiagnosticLog.h"

namespace vrp {
namespace {

// The machine's facet for its type, for the controller path and the machine name.
ComPtr<ITXMachineIdentity> MachineFacet(ITXMachine* machine, long type) {
    ComPtr<ITXMachineIdentity> facet;
    const IID* iid = type == kMillMachine       ? &__uuidof(ITXMillMachine)
                     : type == kTurnMachine     ? &__uuidof(ITXTurnMachine)
                     : type == kMillTurnMachine ? &__uuidof(ITXMillTurnMachine)
                                                : nullptr;
    if (iid) IgnoreResult(machine->QueryInterface(*iid, facet.put_void()), "a machine without the facet answers null");
    return facet;
}

}  // namespace

CamAnswer<long> CamDocumentMachine::Kind() {
    if (!kind_) {
        if (!document_) return CamFailed{};
        long answer = 0;
        if (const HRESULT hr = document_->CamGetDocumentKind(&answer); FAILED(hr)) return CamFailed{hr};
        kind_ = answer;
    }
    return *kind_;
}

CamAnswer<long> CamDocumentMachine::MachineType() {
    if (!machine_type_) {
        const CamAnswer<long> kind = Kind();
        if (!kind.has_value()) return kind;
        if (*kind == kMachineListDocument) {
            // machine_ stays null here although the type is known, so Machine and Identity answer
            // null for such a document.
            machine_type_ = kMillMachine;
        } else {
            CamAnswer<ComPtr<ITXMachine>> found = GetDocumentMachine(document_.get());
            if (!found.has_value()) return CamFailed{found.failure()};
            long answer = 0;
            if (const HRESULT hr = (*found)->CamGetMachineType(&answer); FAILED(hr)) return CamFailed{hr};
            // Kept only once the type is read too, so a set machine_type_ also settles whether
            // there is a machine.
            machine_ = std::move(*found);
            machine_type_ = answer;
        }
    }
    return *machine_type_;
}

ITXMachine* CamDocumentMachine::Machine() {
    return MachineType().has_value() ? machine_.get() : nullptr;
}

ITXMachineIdentity* CamDocumentMachine::Identity() {
    // An empty optional means not asked yet; one holding a null pointer means asked and no facet,
    // which is not queried again.
    if (!identity_) {
        const CamAnswer<long> type = MachineType();
        if (!type.has_value()) return nullptr;
        // A facet the machine does not have stays missing: an object answers a query the same
        // way each time.
        identity_ = machine_ ? MachineFacet(machine_.get(), *type) : ComPtr<ITXMachineIdentity>();
    }
    return identity_->get();
}

ITXMachineListEntry* CamDocumentMachine::FirstListed() {
    if (!first_listed_) {
        const CamAnswer<long> kind = Kind();
        if (!kind.has_value() || *kind != kMachineListDocument) return nullptr;
        // A failure becomes null, which also stands for not fetched, so the next ask tries again.
        first_listed_ = GetFirstListedMachine(document_.get()).value_or(nullptr);
    }
    return first_listed_.get();
}

void CamDocumentMachine::Reset() noexcept {
    // What was read of the document goes before the document.
    first_listed_.reset();
    identity_.reset();
    machine_.reset();
    machine_type_.reset();
    kind_.reset();
    document_.reset();
}

CamAnswer<TXDoc*> CamSession::Document() {
    if (document_.Document()) {
        LogMessage(L"Getting TXDoc");
        return document_.Document();
    }
    CamAnswer<ComPtr<TXDoc>> fetched = GetCamDocument(application.get());
    if (!fetched.has_value()) return CamFailed{fetched.failure()};
    document_ = CamDocumentMachine(std::move(*fetched));
    return document_.Document();
}

void CamSession::Release() noexcept {
    document_.Reset();
    application.reset();
}

}  // namespace vrp
