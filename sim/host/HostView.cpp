#include "sim/host/HostView.h"

#include "sim/host/HostDocument.h"

namespace vrp::sim {

HostView::HostView(HostModel* model, HostDocument* document, const std::wstring& name)
    : SimObject(model, name), document_(document), events_(*this, *this, DIID_DHostModelViewEvents) {}

STDMETHODIMP HostView::HostGetNextModelView(IHostModelView** next_view) noexcept try {
    const HostCall call = Enter(L"HostGetNextModelView");
    if (!next_view) return E_POINTER;
    *next_view = nullptr;
    // The out pointer is already null here, so a call refused at this point leaves no stale view
    // behind.
    if (!call.proceed()) return call.hr();
    // The last view, or one detached from its document, answers S_OK with null, which ends the
    // walk.
    if (HostView* next = document_ ? document_->ViewAfter(this) : nullptr) {
        next->AddRef();
        *next_view = next;
    }
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

}  // namespace vrp::sim
