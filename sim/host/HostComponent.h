#pragma once
// A component of an assembly; its document is another document of the model, or none when it is
// not loaded.
#include "com/TypeLibDispatch.h"
#include "sim/host/HostRef.h"
#include "sim/host/HostTypeLibrary.h"
#include "sim/host/SimObject.h"

#include "HostApi.h"

namespace vrp::sim {

class HostDocument;

class HostComponent final
    : public SimObject<HostComponent, TypeLibDispatch<IHostComponent, LoadHostApiTypeLib>> {
public:
    HostComponent(HostModel* model, const std::wstring& name, HostDocument* document);
    ~HostComponent() override;

    STDMETHODIMP HostGetComponentDocument(IDispatch** component_document) noexcept override;

    HostDocument* Document() const noexcept;
    IDispatch* AsDispatch() noexcept { return static_cast<IHostComponent*>(this); }

private:
    HostRef<HostDocument> document_;
};

}  // namespace vrp::sim
