#pragma once
// The object the host creates and connects: it holds the connection to the host, registers
// the command group and answers the command callbacks the host calls by name.
#include "addin/CommandSet.h"
#include "addin/CSwDocument.h"
#include "addin/DocumentTables.h"
#include "addin/LifetimeLink.h"
#include "com/ComObject.h"
#include "com/DispatchEventSink.h"
#include "com/TypeLibDispatch.h"
#include "com/VtableOnlyDispatch.h"
#include "publish/CUserPropertyManagerPage.h"
#include "publish/PublishPageHost.h"
#include "support/AddinContext.h"
#include "HostApi.h"
#include "VerranoPublisher.h"

#include <memory>
#include <span>
#include <string>

namespace vrp {

class CVerranoPublisherAddin final
    : public ComObject<CVerranoPublisherAddin, TypeLibDispatch<IVerranoPublisherAddin>, VtableOnlyDispatch<ISwAddin>>,
      public PublishPageHost {
public:
    CVerranoPublisherAddin() = default;

    // ISwAddin
    STDMETHODIMP ConnectToHost(IDispatch* host, long cookie, VARIANT_BOOL* connected) noexcept override;
    STDMETHODIMP DisconnectFromHost(VARIANT_BOOL* disconnected) noexcept override;

    // IVerranoPublisherAddin: the host calls these by name.
    STDMETHODIMP UI_TB_PublishVerrano() noexcept override;
    STDMETHODIMP UI_TB_PublishVerranosUpdate(long* status) noexcept override;
    STDMETHODIMP UI_TB_Tutorial() noexcept override;
    STDMETHODIMP UI_TB_TutorialUpdate(long* status) noexcept override;
    STDMETHODIMP UI_TB_About() noexcept override;
    STDMETHODIMP UI_TB_AboutUpdate(long* status) noexcept override;

    // For the other parts of the add-in.
    std::wstring GetLanguageName() const;
    std::wstring GetActiveDocumentPath() const override;
    unsigned short GetHostTypeLibraryMajor() const noexcept;
    ISldWorks* HostApplication() const noexcept override { return host_application_.get(); }
    ComPtr<IBitmapHandler> CreateBitmapHandler() override;

    // The publish page owner, made while connecting and torn down while disconnecting; null
    // outside a connection.
    void CreatePublishPage();
    void DestroyPublishPage();
    CUserPropertyManagerPage* PublishPage() const noexcept { return publish_page_.get(); }

    // The leading decimal number of a revision text such as "30.1.0"; 0 when there is none.
    static long ParseHostMajorVersion(const std::wstring& revision);

    // Host events and the documents they track (CVerranoPublisherAddinEvents.cpp).
    bool StartEventSinks();
    // False when the host refuses to disconnect the application sink; every document then
    // stays connected.
    bool StopEventSinks();
    HRESULT TrackAllOpenDocuments();
    bool TrackDocument(IHostModelDoc* document);
    // No view is tracked while the host has no active document.
    bool HostHasActiveDocument() const;
    bool UntrackDocument(IHostModelDoc* document);
    const OpenDocumentTable& OpenDocuments() const noexcept { return open_documents_; }
    const DispatchEventSinkBase& ApplicationEvents() const noexcept { return application_events_; }
    // What tracked documents and views keep of the add-in: null once it is gone.
    std::weak_ptr<CVerranoPublisherAddin> Link() const noexcept { return link_.Weak(); }

private:
    ~CVerranoPublisherAddin() override = default;

    void RegisterCommandSet();
    void UnregisterCommandSet();

    static std::span<const EventEntry<CVerranoPublisherAddin>> ApplicationEventEntries() noexcept;
    HRESULT AppShutdownNotify();
    HRESULT AppActiveDocumentChangeNotify();
    HRESULT AppFileOpenPreNotify();
    HRESULT AppDocumentLoadNotify();
    HRESULT AppDocumentNewNotify();

    // What the add-in keeps for the connection (its log, language, UI and CAM call state), from
    // ConnectToHost to DisconnectFromHost.
    std::unique_ptr<ConnectionContext> connection_;
    ComPtr<ISldWorks> host_application_;
    ComPtr<IHostCommandManager> command_manager_;
    CommandSet command_set_;
    bool command_set_registered_ = false;
    long addin_cookie_ = 0;
    long host_major_version_ = 0;
    ComPtr<CUserPropertyManagerPage> publish_page_;

    DispatchEventSink<CVerranoPublisherAddin> application_events_{*this, DIID_DHostAppEvents, LIBID_VerranoHostApi,
                                                                  ApplicationEventEntries()};
    OpenDocumentTable open_documents_;
    // After the table: cut before the documents are let go.
    LifetimeLink<CVerranoPublisherAddin> link_{this};
};

}  // namespace vrp
