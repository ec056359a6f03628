#pragma once
// The object the host hands to ISwAddin::ConnectToHost.
#include "com/TypeLibDispatch.h"
#include "sim/host/HostTypeLibrary.h"
#include "sim/host/SimObject.h"

#include "HostApi.h"

namespace vrp::sim {

class HostConnection final
    : public SimObject<HostConnection, TypeLibDispatch<IHostConnection, LoadHostApiTypeLib>> {
public:
    explicit HostConnection(HostModel* model);

    STDMETHODIMP HostGetApplicationInterface(ISldWorks** application) noexcept override;
};

}  // namespace vrp::sim
