/*
 * Follows one open host document through its events. Initialize reads the type, StartDocumentSinks
 * connects the one sink that fits it and walks the host's view list, and StopDocumentSinks
 * disconnects them and has the add-in untrack the document. In between, assembly events hand
 * further documents to the add-in and a part rebuild prints the feature tree. The view walks share
 * the table of tracked views and the last view reached, so a closing view has to be taken out of
 * both.
 */
#include "addin/CSwDocument.h"

#include "addin/CVerranoPublisherAddin.h"
#include "com/ResultPolicy.h"
#include "com/UniqueAny.h"

#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

namespace vrp {
namespace {

// One line of the feature dump. The name is the only argument of unbounded length; a feature
// without a name prints an empty one.
void SendFeatureLine(const wchar_t* format, int count, BSTR name, IHostFeature* feature) {
    const wchar_t* text = name ? name : L"";
    // Beyond the format and the name, the count takes at most 11 characters, the address 8 and the
    // terminator 1: 20 of the 32 spare ones.
    std::vector<wchar_t> line(std::wcslen(format) + std::wcslen(text) + 32);
    // On a 64-bit build only the low 32 bits of the pointer are kept, to match what %x reads; the
    // number is a label in the dump, not a usable address.
    const auto address = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(feature));
    if (std::swprintf(line.data(), line.size(), format, count, text, address) < 0) return;
    ::OutputDebugStringW(line.data());
}

}  // namespace

// All three sinks are built up front because the type is known only after Initialize; SinkOfType
// then picks the one that is connected.
CSwDocument::CSwDocument()
    : part_events_(*this, DIID_DHostPartDocEvents, LIBID_VerranoHostApi, PartEventEntries()),
      assembly_events_(*this, DIID_DHostAssemblyDocEvents, LIBID_VerranoHostApi, AssemblyEventEntries()),
      drawing_events_(*this, DIID_DHostDrawingDocEvents, LIBID_VerranoHostApi, DrawingEventEntries()) {}

CSwDocument::~CSwDocument() = default;

std::span<const EventEntry<CSwDocument>> CSwDocument::PartEventEntries() noexcept {
    static const EventEntry<CSwDocument> entries[] = {
        {2, 0, {}, [](CSwDocument& d, const EventArguments&) { return d.PartDestroyNotify(); }},
        {5, 0, {}, [](CSwDocument& d, const EventArguments&) { return d.PartRegenPostNotify(); }},
    };
    return entries;
}

std::span<const EventEntry<CSwDocument>> CSwDocument::AssemblyEventEntries() noexcept {
    // A row holds the event's number, its argument count, the argument types and the handler, with
    // VT_EMPTY where the handler does not read the argument. The indexes follow the row's order:
    // event 22 reads the type at 2, event 25, with a path in between, at 3.
    static const EventEntry<CSwDocument> entries[] = {
        {2, 0, {}, [](CSwDocument& d, const EventArguments&) { return d.AssemblyDestroyNotify(); }},
        {5, 0, {}, [](CSwDocument& d, const EventArguments&) { return d.AssemblyRegenPostNotify(); }},
        // object, load options, document type T
        {22, 3, {VT_DISPATCH, VT_EMPTY, VT_I4},
         [](CSwDocument& d, const EventArguments& a) { return d.AssemblyReferenceLoadNotify(a.Object(0), a.Integer(2)); }},
        // object, its path, load options, document type T
        {25, 4, {VT_DISPATCH, VT_EMPTY, VT_EMPTY, VT_I4},
         [](CSwDocument& d, const EventArguments& a) { return d.AssemblyReferenceOpenNotify(a.Object(0), a.Integer(3)); }},
        {46, 1, {VT_DISPATCH},
         [](CSwDocument& d, const EventArguments& a) { return d.AssemblyComponentAddNotify(a.Object(0)); }},
        {47, 1, {VT_DISPATCH},
         [](CSwDocument& d, const EventArguments& a) { return d.AssemblyComponentReloadNotify(a.Object(0)); }},
    };
    return entries;
}

std::span<const EventEntry<CSwDocument>> CSwDocument::DrawingEventEntries() noexcept {
    static const EventEntry<CSwDocument> entries[] = {
        {2, 0, {}, [](CSwDocument& d, const EventArguments&) { return d.DrawingDestroyNotify(); }},
        {5, 0, {}, [](CSwDocument& d, const EventArguments&) { return d.DrawingRegenPostNotify(); }},
    };
    return entries;
}

void CSwDocument::Initialize(CVerranoPublisherAddin* addin, IHostModelDoc* document) {
    addin_ = addin ? addin->Link() : std::weak_ptr<CVerranoPublisherAddin>();
    document_ = ComPtr<IHostModelDoc>(document);
    // Reset first, so a null document or a failed query leaves 0, for which SinkOfType gives no
    // sink and StartDocumentSinks answers false.
    document_type_ = 0;
    long type = 0;
    if (document_ && SUCCEEDED(document_->HostGetDocumentType(&type))) document_type_ = type;
}

// Null when the add-in is gone or none was given, so callers test the result before using it.
CVerranoPublisherAddin* CSwDocument::Addin() const noexcept { return Linked(addin_); }

DispatchEventSinkBase* CSwDocument::SinkOfType() noexcept {
    switch (document_type_) {
    case 1: return &part_events_;
    case 2: return &assembly_events_;
    case 3: return &drawing_events_;
    default: return nullptr;
    }
}

const DispatchEventSinkBase* CSwDocument::DocumentEvents() const noexcept {
    return const_cast<CSwDocument*>(this)->SinkOfType();
}

// False does not mean that nothing is connected: when the view walk fails, the document's sink and
// the views already reached stay connected until DisconnectSinks is called.
bool CSwDocument::StartDocumentSinks() {
    DispatchEventSinkBase* sink = SinkOfType();
    CVerranoPublisherAddin* addin = Addin();
    if (!sink || !addin || !document_) return false;
    // The add-in gives the host's major version from 14 up and 0 below that: 13 gives 0, 20 gives
    // 20.
    sink->SetTypeLibraryVersion(addin->GetHostTypeLibraryMajor(), 0);
    if (FAILED(sink->Connect(document_.get()))) return false;
    return TrackDocumentViews();
}

bool CSwDocument::StopDocumentSinks() {
    if (!SinkOfType()) return false;
    DisconnectSinks();
    if (CVerranoPublisherAddin* addin = Addin()) addin->UntrackDocument(document_.get());
    return true;
}

void CSwDocument::DisconnectSinks() {
    // A failure leaves the sink connected; the document is let go of all the same.
    if (DispatchEventSinkBase* sink = SinkOfType()) TraceIfFailed(sink->Disconnect(), L"Unadvise");
    for (auto entry = views_.begin(); entry != views_.end();) {
        // A reference of its own keeps the view alive while StopViewSink erases the table's entry
        // for it.
        const ComPtr<CDocView> view = entry->second;
        ++entry;  // stopping the view erases its entry
        view->StopViewSink();
    }
    last_view_ = nullptr;
}

bool CSwDocument::TrackDocumentViews() {
    CVerranoPublisherAddin* addin = Addin();
    if (!addin || !document_ || !addin->HostHasActiveDocument()) return false;
    return TrackNewViews();
}

bool CSwDocument::TrackNewViews() {
    CVerranoPublisherAddin* addin = Addin();
    if (!addin || !document_) return false;
    // The host lists a view it opens after the views it had: the walk goes on from the last view
    // it reached, and from the first when that one has closed or cannot answer.
    ComPtr<IHostModelView> view;
    // With views A and B tracked and the last walk ended at B, a newly opened C is what this call
    // gives, and the loop starts there. With nothing new, view stays null and the answer is true.
    if (last_view_ && FAILED(last_view_->HostGetNextModelView(view.put()))) last_view_ = nullptr;
    if (!last_view_) IgnoreResult(document_->HostGetFirstModelView(view.put()), kOutParameterIsTheAnswer);
    while (view) {
        // A walk that restarts at the first view meets tracked views again; they are stepped over,
        // not connected twice.
        if (!views_.Contains(view.get()) && !StartTrackingView(addin, view.get())) return false;
        // Moved on only once the view is tracked: after a failure the next walk starts from the
        // view before and meets the failed one again.
        last_view_ = view;
        ComPtr<IHostModelView> next;
        IgnoreResult(view->HostGetNextModelView(next.put()), kOutParameterIsTheAnswer);
        view = std::move(next);
    }
    return true;
}

bool CSwDocument::StartTrackingView(CVerranoPublisherAddin* addin, IHostModelView* view) {
    ComPtr<CDocView> tracked = Make<CDocView>();
    tracked->Initialize(addin, view, this);
    if (!tracked->StartViewSink()) return false;
    // The sink is already connected here, so a failed insert must disconnect it before the
    // exception goes on and the view is discarded.
    try {
        views_.Insert(view, tracked.get());
    } catch (...) {
        tracked->StopViewSink();
        throw;
    }
    return true;
}

void CSwDocument::ViewClosing(IHostModelView* view) noexcept {
    // If the last walk ended at C, closing B leaves that position alone, while closing C makes the
    // next walk start from the first view.
    if (view == last_view_.get()) last_view_ = nullptr;
}

bool CSwDocument::UntrackView(IHostModelView* view) {
    ViewClosing(view);
    views_.Erase(view);
    return true;
}

HRESULT CSwDocument::TrackReferencedDocument(IDispatch* object, long type) {
    if (!object) return S_OK;
    const ComPtr<IHostModelDoc> document = TryQuery<IHostModelDoc>(object);
    // Only assemblies (2) and drawings (3) pass; a document reported as a part (1) is left
    // untracked.
    if ((type == 2 || type == 3) && document) {
        CVerranoPublisherAddin* addin = Addin();
        // The table check keeps a document referenced more than once from being tracked again.
        if (addin && !addin->OpenDocuments().Contains(document.get())) addin->TrackDocument(document.get());
    }
    return S_OK;
}

HRESULT CSwDocument::TrackComponentDocument(IDispatch* component_object) {
    const ComPtr<IHostComponent> component = TryQuery<IHostComponent>(component_object);
    if (!component) return S_OK;
    ComPtr<IDispatch> document;
    IgnoreResult(component->HostGetComponentDocument(document.put()), kOutParameterIsTheAnswer);
    // The 2 is there to pass the type filter and is not read from the component. A component
    // without a document gives null, which is answered with S_OK.
    return TrackReferencedDocument(document.get(), 2);
}

// Prints two levels, the features and their direct sub-features; anything deeper is not visited.
// Both counts start at 0, the inner one again under each feature.
HRESULT CSwDocument::DumpFeatureTree() {
    if (!document_) return S_OK;
    ComPtr<IHostFeature> feature;
    IgnoreResult(document_->HostGetFirstFeature(feature.put()), kOutParameterIsTheAnswer);
    for (int count = 0; feature; ++count) {
        // Declared inside the loop, so a feature whose name cannot be read does not print the name
        // of the one before.
        UniqueBstr name;
        IgnoreResult(feature->HostGetFeatureName(name.put()), "a feature without a name prints an empty one");
        SendFeatureLine(L"\n Feature Count= %d, FeatName = %ls, Address = %x", count, name.get(), feature.get());

        ComPtr<IHostFeature> sub_feature;
        IgnoreResult(feature->HostGetFirstSubFeature(sub_feature.put()), kOutParameterIsTheAnswer);
        for (int sub_count = 0; sub_feature; ++sub_count) {
            UniqueBstr sub_name;
            IgnoreResult(sub_feature->HostGetFeatureName(sub_name.put()),
                         "a feature without a name prints an empty one");
            SendFeatureLine(L"\n\t\t SubFeature Count= %d, SubFeatName = %ls, Address = %x", sub_count, sub_name.get(),
                            sub_feature.get());
            ComPtr<IHostFeature> next_sub;
            IgnoreResult(sub_feature->HostGetNextSubFeature(next_sub.put()), kOutParameterIsTheAnswer);
            sub_feature = std::move(next_sub);
        }

        ComPtr<IHostFeature> next;
        IgnoreResult(feature->HostGetNextFeature(next.put()), kOutParameterIsTheAnswer);
        feature = std::move(next);
    }
    return S_OK;
}

// Handlers: a document whose add-in is gone (its sink could not be disconnected) answers every
// event without acting on it.
HRESULT CSwDocument::PartDestroyNotify() {
    // Stopping may destroy this object, so no member is used after it and the answer is a
    // constant.
    if (Addin()) StopDocumentSinks();
    return S_OK;
}

HRESULT CSwDocument::PartRegenPostNotify() {
    if (Addin()) DumpFeatureTree();
    return S_OK;
}

HRESULT CSwDocument::AssemblyDestroyNotify() { return PartDestroyNotify(); }

HRESULT CSwDocument::AssemblyRegenPostNotify() { return S_OK; }

HRESULT CSwDocument::AssemblyReferenceLoadNotify(IDispatch* referenced_document, long type) {
    if (Addin()) TrackReferencedDocument(referenced_document, type);
    return S_OK;
}

HRESULT CSwDocument::AssemblyReferenceOpenNotify(IDispatch* referenced_document, long type) {
    // The path and load options of the open event are not needed, so both events share one
    // handler.
    return AssemblyReferenceLoadNotify(referenced_document, type);
}

HRESULT CSwDocument::AssemblyComponentAddNotify(IDispatch* component) {
    if (Addin()) TrackComponentDocument(component);
    return S_OK;
}

// A reload can take the same route as an addition because a document already in the add-in's table
// is skipped.
HRESULT CSwDocument::AssemblyComponentReloadNotify(IDispatch* component) { return AssemblyComponentAddNotify(component); }

HRESULT CSwDocument::DrawingDestroyNotify() { return PartDestroyNotify(); }

HRESULT CSwDocument::DrawingRegenPostNotify() { return S_OK; }

}  // namespace vrp
