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

bool CamDocumentMachine::Kind(long& kind) {
    if (!kind_) {
        long answer = 0;
        if (!document_ || FAILED(document_->CamGetDocumentKind(&answer))) return false;
        kind_ = answer;
    }
    kind = *kind_;
    return true;
}

bool CamDocumentMachine::MachineType(long& type, ITXMachine*& machine) {
    machine = nullptr;
    if (!machine_type_) {
        long kind = 0;
        if (!Kind(kind)) return false;
        if (kind == kMachineListDocument) {
            machine_type_ = kMillMachine;
        } else {
            ComPtr<ITXMachine> found = GetDocumentMachine(document_.get());
            long answer = 0;
            if (!found || FAILED(found->CamGetMachineType(&answer))) return false;
            machine_ = std::move(found);
            machine_type_ = answer;
        }
    }
    type = *machine_type_;
    machine = machine_.get();
    return true;
}

ITXMachineIdentity* CamDocumentMachine::Identity() {
    if (!identity_) {
        long type = 0;
        ITXMachine* machine = nullptr;
        if (!MachineType(type, machine)) return nullptr;
        // A facet the machine does not have stays missing: an object answers a query the same
        // way each time.
        identity_ = machine ? MachineFacet(machine, type) : ComPtr<ITXMachineIdentity>();
    }
    return identity_->get();
}

ITXMachineListEntry* CamDocumentMachine::FirstListed() {
    if (!first_listed_) {
        long kind = 0;
        if (!Kind(kind) || kind != kMachineListDocument) return nullptr;
        first_listed_ = GetFirstListedMachine(document_.get());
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

TXDoc* CamSession::Document(HRESULT& status) {
    if (document_.Document()) {
        LogMessage(L"Getting TXDoc");
        status = S_OK;
        return document_.Document();
    }
    document_ = CamDocumentMachine(GetCamDocument(application.get(), status));
    return document_.Document();
}

TXDoc* CamSession::Document() {
    HRESULT ignored = S_OK;
    return Document(ignored);
}

void CamSession::Release() noexcept {
    document_.Reset();
    application.reset();
}

}  // namespace vrp
