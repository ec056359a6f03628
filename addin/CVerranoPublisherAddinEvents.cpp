// The add-in object's share of the host events: the application sink, and the table of open
// documents that the events keep current.
#include "addin/CVerranoPublisherAddin.h"
#include "com/ResultPolicy.h"

#include "addin/CSwDocument.h"

#include <optional>

namespace vrp {

std::span<const EventEntry<CVerranoPublisherAddin>> CVerranoPublisherAddin::ApplicationEventEntries() noexcept {
    using Addin = CVerranoPublisherAddin;
    // Each entry gives an event number, an argument count and that many argument types. No handler
    // reads its arguments: the open documents are found by walking the host's own list. The table
    // is static, so the returned span stays valid after the call.
    static const EventEntry<Addin> entries[] = {
        {4, 0, {}, [](Addin& addin, const EventArguments&) { return addin.AppShutdownNotify(); }},
        {5, 0, {}, [](Addin& addin, const EventArguments&) { return addin.AppActiveDocumentChangeNotify(); }},
        {11, 2, {VT_EMPTY, VT_EMPTY}, [](Addin& addin, const EventArguments&) { return addin.AppFileOpenPreNotify(); }},
        {12, 3, {VT_EMPTY, VT_EMPTY, VT_EMPTY},
         [](Addin& addin, const EventArguments&) { return addin.AppDocumentLoadNotify(); }},
        {22, 1, {VT_EMPTY}, [](Addin& addin, const EventArguments&) { return addin.AppDocumentNewNotify(); }},
    };
    return entries;
}

// False can mean two things: the application sink did not connect, or it did and some document
// could not be tracked. In the second case the sink stays connected. An exception also becomes
// false.
bool CVerranoPublisherAddin::StartEventSinks() try {
    bool result = true;
    application_events_.SetTypeLibraryVersion(GetHostTypeLibraryMajor(), 0);
    if (!host_application_ || FAILED(application_events_.Connect(host_application_.get()))) return false;
    if (FAILED(TrackAllOpenDocuments())) result = false;
    return result;
} catch (...) {
    return false;
}

bool CVerranoPublisherAddin::StopEventSinks() try {
    // If the application sink stays connected, the documents are left tracked and their sinks
    // running.
    if (FAILED(application_events_.Disconnect())) return false;
    bool result = true;
    for (auto entry = open_documents_.begin(); entry != open_documents_.end();) {
        // This reference keeps the document alive while StopDocumentSinks drops the one held by
        // the table. Erasing from a std::map invalidates only the erased entry's iterator, so the
        // advanced one stays good.
        const ComPtr<CSwDocument> document = entry->second;
        ++entry;  // stopping the document erases its entry
        if (!document->StopDocumentSinks()) result = false;
    }
    return result;
} catch (...) {
    return false;
}

// One pass over the host's documents. A view the user opens announces itself with no event, so
// the pass also looks for new views of the documents already tracked; whether the host has an
// active document, without which no view is tracked, is asked once per pass.
HRESULT CVerranoPublisherAddin::TrackAllOpenDocuments() {
    if (!host_application_) return E_FAIL;
    std::optional<bool> host_has_active_document;
    ComPtr<IHostModelDoc> document;
    IgnoreResult(host_application_->HostGetFirstDocument(document.put()), kOutParameterIsTheAnswer);
    while (document) {
        if (CSwDocument* tracked = open_documents_.Find(document.get())) {
            if (!host_has_active_document) host_has_active_document = HostHasActiveDocument();
            if (*host_has_active_document) tracked->TrackNewViews();
        } else if (!TrackDocument(document.get())) {
            return E_FAIL;
        }
        ComPtr<IHostModelDoc> next;
        IgnoreResult(document->HostGetNextDocument(next.put()), kOutParameterIsTheAnswer);
        document = std::move(next);
    }
    return S_OK;
}

bool CVerranoPublisherAddin::HostHasActiveDocument() const {
    if (!host_application_) return false;
    ComPtr<IDispatch> active;
    IgnoreResult(host_application_->HostHasActiveDocument(active.put()), kOutParameterIsTheAnswer);
    return static_cast<bool>(active);
}

// The sinks start before the entry is made, so a document enters the table only once it is
// listening. A document already there counts as success.
bool CVerranoPublisherAddin::TrackDocument(IHostModelDoc* document) {
    if (!document) return false;
    if (open_documents_.Contains(document)) return true;
    if (!host_application_) return false;
    ComPtr<CSwDocument> tracked = Make<CSwDocument>();
    tracked->Initialize(this, document);
    if (!tracked->StartDocumentSinks()) {
        tracked->DisconnectSinks();
        return false;
    }
    try {
        open_documents_.Insert(document, tracked.get());
    } catch (...) {
        // Insert can run out of memory. Without this the host could go on calling sinks of a
        // document the table does not know.
        tracked->DisconnectSinks();
        throw;
    }
    return true;
}

// True even for a document that was not in the table.
bool CVerranoPublisherAddin::UntrackDocument(IHostModelDoc* document) {
    open_documents_.Erase(document);
    return true;
}

// After a disconnection the host may still call a sink it refused to disconnect: a disconnected
// add-in tracks nothing.
HRESULT CVerranoPublisherAddin::AppShutdownNotify() { return S_OK; }
HRESULT CVerranoPublisherAddin::AppActiveDocumentChangeNotify() { return S_OK; }
HRESULT CVerranoPublisherAddin::AppFileOpenPreNotify() { return S_OK; }
// With three documents tracked and a fourth loaded, the walk refreshes the views of three and adds
// one.
HRESULT CVerranoPublisherAddin::AppDocumentLoadNotify() { return host_application_ ? TrackAllOpenDocuments() : S_OK; }
HRESULT CVerranoPublisherAddin::AppDocumentNewNotify() { return host_application_ ? TrackAllOpenDocuments() : S_OK; }

}  // namespace vrp
