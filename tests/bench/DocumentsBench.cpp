#include "tests/bench/DocumentsBench.h"

#include "addin/CVerranoPublisherAddin.h"
#include "com/ComObject.h"
#include "com/DispatchEventSink.h"
#include "sim/host/HostApplication.h"
#include "sim/host/HostDocument.h"
#include "sim/host/HostModel.h"
#include "sim/host/HostView.h"
#include "tests/bench/BenchTiming.h"
#include "HostApi.h"

#include <memory>
#include <map>
#include <string>
#include <vector>

namespace vrp::bench {
namespace {

constexpr int kDocuments = 1000;
constexpr WORD kTypeLibraryMajor = 30;
constexpr DISPID kDocumentLoadNotify = 12;
constexpr DISPID kDestroyNotify = 2;

// The sinks a document gets: its type's events and each view's, with no handlers.
class FloorSinks final : public BasicComObject<FloorSinks, NoModuleLock, IUnknown> {
public:

    bool Advise(IHostModelDoc* document) {
        long type = 0;
        if (FAILED(document->HostGetDocumentType(&type))) return false;
        static const IID* const kEvents[] = {&DIID_DHostPartDocEvents, &DIID_DHostAssemblyDocEvents,
                                             &DIID_DHostDrawingDocEvents};
        if (type < 1 || type > 3) return false;
        if (!Connect(*kEvents[type - 1], document)) return false;
        ComPtr<IHostModelView> view;
        document->HostGetFirstModelView(view.put());
        while (view) {
            if (!Connect(DIID_DHostModelViewEvents, view.get())) return false;
            ComPtr<IHostModelView> next;
            view->HostGetNextModelView(next.put());
            view = std::move(next);
        }
        return true;
    }

    void Unadvise() {
        for (auto& sink : sinks_) sink->Disconnect();
    }

private:
    bool Connect(REFIID events, IUnknown* source) {
        sinks_.push_back(std::make_unique<DispatchEventSink<FloorSinks>>(*this, events, LIBID_VerranoHostApi,
                                                                         DispatchEventSink<FloorSinks>::Entries()));
        sinks_.back()->SetTypeLibraryVersion(kTypeLibraryMajor, 0);
        return SUCCEEDED(sinks_.back()->Connect(source));
    }

    std::vector<std::unique_ptr<DispatchEventSink<FloorSinks>>> sinks_;
};

// The floor: on each document event one pass over the host's document list, and the sinks for
// the documents it has not seen. It does not look at the views of a document it has seen.
class FloorTracker final : public BasicComObject<FloorTracker, NoModuleLock, IUnknown> {
public:

    void Connect(ISldWorks* host) {
        host_ = ComPtr<ISldWorks>(host);
        application_events_.SetTypeLibraryVersion(kTypeLibraryMajor, 0);
        application_events_.Connect(host);
    }

    void Disconnect() {
        application_events_.Disconnect();
        for (auto& [address, seen] : seen_) seen.sinks->Unadvise();
        seen_.clear();
        host_ = nullptr;
    }

private:
    static std::span<const EventEntry<FloorTracker>> Entries() noexcept {
        static const EventEntry<FloorTracker> entries[] = {
            {kDocumentLoadNotify, 0, {}, [](FloorTracker& floor, const EventArguments&) { return floor.Pass(); }},
        };
        return entries;
    }

    HRESULT Pass() {
        ComPtr<IHostModelDoc> document;
        host_->HostGetFirstDocument(document.put());
        while (document) {
            if (!seen_.count(document.get())) {
                ComPtr<FloorSinks> sinks = Make<FloorSinks>();
                if (!sinks->Advise(document.get())) return E_FAIL;
                seen_.emplace(document.get(), Seen{document, std::move(sinks)});
            }
            ComPtr<IHostModelDoc> next;
            document->HostGetNextDocument(next.put());
            document = std::move(next);
        }
        return S_OK;
    }

    ComPtr<ISldWorks> host_;
    DispatchEventSink<FloorTracker> application_events_{*this, DIID_DHostAppEvents, LIBID_VerranoHostApi, Entries()};
    struct Seen {
        ComPtr<IHostModelDoc> document;
        ComPtr<FloorSinks> sinks;
    };
    std::map<IHostModelDoc*, Seen> seen_;
};

// A host with one tracker connected; each round opens 1,000 parts one by one, each announced by
// the load event, and closes them again outside the time.
class OpeningHost {
public:
    OpeningHost() { host_.SetRevision(L"30.1.0"); }
    sim::HostModel& Host() noexcept { return host_; }

    double OpenDocuments() {
        std::vector<sim::HostDocument*> documents;
        const double seconds = Seconds([&] {
            for (int i = 0; i < kDocuments; ++i) {
                const std::wstring path = L"C:\\Jobs\\Part" + std::to_wstring(++made_) + L".SLDPRT";
                sim::HostDocument* document = host_.AddDocument(sim::DocumentSetup::Saved(1, path));
                host_.SetActiveDocument(document);
                host_.FireApplicationEvent(kDocumentLoadNotify, {document->Title(), document->Path(), 1});
                documents.push_back(document);
            }
        });
        host_.SetActiveDocument(nullptr);
        for (sim::HostDocument* document : documents) {
            host_.FireDocumentEvent(document, kDestroyNotify);
            host_.RemoveDocument(document);
        }
        host_.ClearJournal();
        return seconds;
    }

private:
    sim::HostModel host_;
    int made_ = 0;
};

}  // namespace

void DocumentsOpenedOneByOne(int rounds) {
    OpeningHost measured_host;
    ComPtr<CVerranoPublisherAddin> addin = Make<CVerranoPublisherAddin>();
    VARIANT_BOOL flag = VARIANT_FALSE;
    addin->ConnectToHost(measured_host.Host().ConnectionDispatch(), 7, &flag);

    OpeningHost floor_host;
    ComPtr<FloorTracker> floor = Make<FloorTracker>();
    floor->Connect(floor_host.Host().Application());

    measured_host.OpenDocuments();  // warm
    floor_host.OpenDocuments();
    std::vector<double> measured, least;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            measured.push_back(measured_host.OpenDocuments());
            least.push_back(floor_host.OpenDocuments());
        } else {
            least.push_back(floor_host.OpenDocuments());
            measured.push_back(measured_host.OpenDocuments());
        }
    }
    PrintLine("1,000 documents opened one by one", measured, least);

    floor->Disconnect();
    floor.reset();
    addin->DisconnectFromHost(&flag);
    addin.reset();
    measured_host.Host().ReleaseAddinCallbacks();
}

}  // namespace vrp::bench
