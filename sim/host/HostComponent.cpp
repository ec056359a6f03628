#include "sim/host/HostComponent.h"

#include "sim/host/HostDocument.h"

namespace vrp::sim {

HostComponent::HostComponent(HostModel* model, const std::wstring& name, HostDocument* document)
    : SimObject(model, name), document_(document) {}

// Defined here, where HostDocument is complete.
HostComponent::~HostComponent() = default;

STDMETHODIMP HostComponent::HostGetComponentDocument(IDispatch** component_document) noexcept try {
    const HostCall call = Enter(L"HostGetComponentDocument");
    if (!component_document) return E_POINTER;
    *component_document = nullptr;
    if (!call.proceed()) return call.hr();
    // Having no document is a valid state, not a failure, so the caller must test the pointer as
    // well as the result.
    if (document_) {
        // The reference added here belongs to the caller; the component keeps its own.
        document_->AddRef();
        *component_document = document_->AsDispatch();
    }
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

// Borrowed and possibly null; it does not go through Enter.
HostDocument* HostComponent::Document() const noexcept { return document_.get(); }

}  // namespace vrp::sim
