#pragma once
// A model view of a document, and the source of the model-view events.
#include "com/TypeLibDispatch.h"
#include "sim/host/HostConnectionPoint.h"
#include "sim/host/HostEventSourceBase.h"
#include "sim/host/HostTypeLibrary.h"
#include "sim/host/SimObject.h"

#include "HostApi.h"

namespace vrp::sim {

class HostDocument;

class HostView final
    : public SimObject<HostView, TypeLibDispatch<IHostModelView, LoadHostApiTypeLib>, HostEventSourceBase> {
public:
    HostView(HostModel* model, HostDocument* document, const std::wstring& name);

    STDMETHODIMP HostGetNextModelView(IHostModelView** next_view) noexcept override;

    // Borrowed; null once the view was closed or its document went away.
    HostDocument* Document() const noexcept { return document_; }
    void Detach() noexcept { document_ = nullptr; }
    IDispatch* AsDispatch() noexcept { return static_cast<IHostModelView*>(this); }

    HostConnectionPoint* EventPoint() noexcept override { return &events_; }
    void ReleaseOutsiders() noexcept override { events_.DisconnectAll(); }

private:
    SimObjectBase& EventOwner() noexcept override { return *this; }

    HostDocument* document_;
    HostConnectionPoint events_;
};

}  // namespace vrp::sim
