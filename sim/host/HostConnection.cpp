#include "sim/host/HostConnection.h"

#include "sim/host/HostApplication.h"
#include "sim/host/HostModel.h"

namespace vrp::sim {

HostConnection::HostConnection(HostModel* model) : SimObject(model, L"connection") {}

STDMETHODIMP HostConnection::HostGetApplicationInterface(ISldWorks** application) noexcept try {
    const HostCall call = Enter(L"HostGetApplicationInterface");
    if (!application) return E_POINTER;
    *application = nullptr;
    if (!call.proceed()) return call.hr();
    HostApplication* app = Model()->Application();
    // Without an application the call fails outright, unlike an injected empty answer, which
    // returns S_OK and a null pointer.
    if (!app) return E_FAIL;
    // Application returns a plain pointer, so the caller's reference is added before it is handed
    // over.
    app->AddRef();
    *application = app;
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

}  // namespace vrp::sim
