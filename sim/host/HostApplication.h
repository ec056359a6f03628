#pragma once
// The host application: ISldWorks, and the source of the application events.
#include "com/TypeLibDispatch.h"
#include "sim/host/HostConnectionPoint.h"
#include "sim/host/HostEventSourceBase.h"
#include "sim/host/HostTypeLibrary.h"
#include "sim/host/SimObject.h"

#include "HostApi.h"

namespace vrp::sim {

class HostApplication final
    : public SimObject<HostApplication, TypeLibDispatch<ISldWorks, LoadHostApiTypeLib>, HostEventSourceBase> {
public:
    explicit HostApplication(HostModel* model);

    STDMETHODIMP HostGetLanguageName(BSTR* language_name) noexcept override;
    STDMETHODIMP HostGetCommandManager(long addin_cookie, IHostCommandManager** command_manager) noexcept override;
    STDMETHODIMP HostSetAddinCallbacks(long module_handle, IDispatch* callbacks, long addin_cookie,
                                       VARIANT_BOOL* accepted) noexcept override;
    STDMETHODIMP HostGetRevisionNumber(BSTR* revision) noexcept override;
    STDMETHODIMP HostGetFirstDocument(IHostModelDoc** first_document) noexcept override;
    STDMETHODIMP HostGetActiveDocument(IHostModelDoc** active_document) noexcept override;
    STDMETHODIMP HostGetActiveDocumentDispatch(IDispatch** active_document) noexcept override;
    STDMETHODIMP HostHasActiveDocument(IDispatch** active_document) noexcept override;
    STDMETHODIMP HostGetWorkingDirectory(BSTR* working_directory) noexcept override;
    STDMETHODIMP HostCreatePropertyManagerPage(BSTR title, long page_options, IUnknown* page_handler,
                                               long* error_code, IHostPropertyManagerPage** page) noexcept override;

    // Goes by way of ISldWorks to name one definite IDispatch base. No reference is added; a
    // caller who keeps the pointer has to add one.
    IDispatch* AsDispatch() noexcept { return static_cast<ISldWorks*>(this); }

    HostConnectionPoint* EventPoint() noexcept override { return &events_; }
    // Lets go of the connected sinks. A sink often holds the application in turn, and such a
    // circle would keep both alive.
    void ReleaseOutsiders() noexcept override { events_.DisconnectAll(); }

private:
    HRESULT ActiveDocumentDispatch(const wchar_t* op, IDispatch** active_document);
    SimObjectBase& EventOwner() noexcept override { return *this; }

    // Lives inside the application, so the pointer from EventPoint is valid only as long as the
    // application is.
    HostConnectionPoint events_;
};

}  // namespace vrp::sim
