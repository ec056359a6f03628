#pragma once
// One open host document the add-in tracks: the sink of its part, assembly or drawing events
// (one of the three, by its type) and the table of its model views. The document's events
// untrack it when the host closes it, track the documents an assembly loads, and dump a part's
// feature tree to the debugger output.
#include "addin/CDocView.h"
#include "addin/DocumentTables.h"
#include "addin/LifetimeLink.h"
#include "com/ComObject.h"
#include "com/DispatchEventSink.h"
#include "com/TypeLibDispatch.h"
#include "HostApi.h"
#include "VerranoPublisher.h"

#include <memory>
#include <span>

namespace vrp {

class CVerranoPublisherAddin;

class CSwDocument final : public ComObject<CSwDocument, TypeLibDispatch<ISwDocument>> {
public:
    // Made by the add-in; one made by anybody else (through the class factory) tracks nothing
    // until it is initialised.
    CSwDocument();

    void Initialize(CVerranoPublisherAddin* addin, IHostModelDoc* document);
    bool StartDocumentSinks();
    // Disconnects the document's sink and its views' sinks and untracks the document on the
    // add-in, which may destroy this object: nothing of it is used afterwards.
    bool StopDocumentSinks();
    // Every view of the document; false when the host has no active document or a view's sink
    // does not connect.
    bool TrackDocumentViews();
    // The views not yet tracked, for a caller that knows the host has an active document.
    bool TrackNewViews();
    bool UntrackView(IHostModelView* view);
    // The host closes the view: the next walk for new views no longer starts from it, even when
    // its sink stays connected.
    void ViewClosing(IHostModelView* view) noexcept;
    HRESULT TrackReferencedDocument(IDispatch* object, long type);
    HRESULT DumpFeatureTree();

    // For a new object that is discarded after its sinks started only in part: no sink of a
    // discarded object may stay connected to the host.
    void DisconnectSinks();

    long DocumentType() const noexcept { return document_type_; }
    IHostModelDoc* Document() const noexcept { return document_.get(); }
    const ViewTable& Views() const noexcept { return views_; }
    std::weak_ptr<CSwDocument> Link() const noexcept { return link_.Weak(); }
    // The sink of the document's type; null for any other type.
    const DispatchEventSinkBase* DocumentEvents() const noexcept;

private:
    ~CSwDocument() override;
    static std::span<const EventEntry<CSwDocument>> PartEventEntries() noexcept;
    static std::span<const EventEntry<CSwDocument>> AssemblyEventEntries() noexcept;
    static std::span<const EventEntry<CSwDocument>> DrawingEventEntries() noexcept;
    DispatchEventSinkBase* SinkOfType() noexcept;
    CVerranoPublisherAddin* Addin() const noexcept;
    bool StartTrackingView(CVerranoPublisherAddin* addin, IHostModelView* view);

    HRESULT PartDestroyNotify();
    HRESULT PartRegenPostNotify();
    HRESULT AssemblyDestroyNotify();
    HRESULT AssemblyRegenPostNotify();
    HRESULT AssemblyReferenceLoadNotify(IDispatch* referenced_document, long type);
    HRESULT AssemblyReferenceOpenNotify(IDispatch* referenced_document, long type);
    HRESULT AssemblyComponentAddNotify(IDispatch* component);
    HRESULT AssemblyComponentReloadNotify(IDispatch* component);
    HRESULT DrawingDestroyNotify();
    HRESULT DrawingRegenPostNotify();
    // Assembly events 46 and 47: the component's document, let through as an assembly (2).
    HRESULT TrackComponentDocument(IDispatch* component_object);

    DispatchEventSink<CSwDocument> part_events_;
    DispatchEventSink<CSwDocument> assembly_events_;
    DispatchEventSink<CSwDocument> drawing_events_;
    long document_type_ = 0;
    ComPtr<IHostModelDoc> document_;
    std::weak_ptr<CVerranoPublisherAddin> addin_;
    ViewTable views_;
    // The last view of the host's list a walk reached; null before the first walk and after it
    // closed.
    ComPtr<IHostModelView> last_view_;
    // After the view table: cut before the views are let go.
    LifetimeLink<CSwDocument> link_{this};
};

}  // namespace vrp
