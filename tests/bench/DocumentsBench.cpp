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
#include <functional>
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
        return AdviseViewsFrom(std::move(view));
    }

    // The views the host lists after the last one advised.
    bool AdviseNewViews() {
        if (!last_view_) return true;
        ComPtr<IHostModelView> next;
        last_view_->HostGetNextModelView(next.put());
        return AdviseViewsFrom(std::move(next));
    }

    void Unadvise() {
        for (auto& sink : sinks_) sink->Disconnect();
    }

private:
    bool AdviseViewsFrom(ComPtr<IHostModelView> view) {
        while (view) {
            if (!Connect(DIID_DHostModelViewEvents, view.get())) return false;
            ComPtr<IHostModelView> next;
            view->HostGetNextModelView(next.put());
            last_view_ = std::move(view);
            view = std::move(next);
        }
        return true;
    }

    bool Connect(REFIID events, IUnknown* source) {
        sinks_.push_back(std::make_unique<DispatchEventSink<FloorSinks>>(*this, events, LIBID_VerranoHostApi,
                                                                         DispatchEventSink<FloorSinks>::Entries()));
        sinks_.back()->SetTypeLibraryVersion(kTypeLibraryMajor, 0);
        return SUCCEEDED(sinks_.back()->Connect(source));
    }

    std::vector<std::unique_ptr<DispatchEventSink<FloorSinks>>> sinks_;
    ComPtr<IHostModelView> last_view_;
};

// The floor: on each document event one pass over the host's document list, and the sinks for
// the documents it has not seen. It does not look at the views of a document it has seen, unless
// told to ask each for the views after the last one it advised (a view opens without an event).
class FloorTracker final : public BasicComObject<FloorTracker, NoModuleLock, IUnknown> {
public:
    explicit FloorTracker(bool asks_for_new_views) noexcept : asks_for_new_views_(asks_for_new_views) {}


    void Connect(ISldWorks* host) {
        host_ = ComPtr<ISldWorks>(host);
        application_events_.SetTypeLibraryVersion(kTypeLibraryMajor, 0);
        application_events_.Connect(host);
    }

    // What the add-in does on each closed document's destroy event, for all of them at once.
    void ForgetDocuments() {
        for (auto& [address, seen] : seen_) seen.sinks->Unadvise();
        seen_.clear();
    }

    void Disconnect() {
        application_events_.Disconnect();
        ForgetDocuments();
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
            const auto found = seen_.find(document.get());
            if (found == seen_.end()) {
                ComPtr<FloorSinks> sinks = Make<FloorSinks>();
                if (!sinks->Advise(document.get())) return E_FAIL;
                seen_.emplace(document.get(), Seen{document, std::move(sinks)});
            } else if (asks_for_new_views_) {
                found->second.sinks->AdviseNewViews();
            }
            ComPtr<IHostModelDoc> next;
            document->HostGetNextDocument(next.put());
            document = std::move(next);
        }
        return S_OK;
    }

    const bool asks_for_new_views_;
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

    // Each round opens the documents and closes them again; after_close runs once they are
    // closed, outside the time.
    double OpenDocuments(const std::function<void()>& after_close = {}) {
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
        if (after_close) after_close();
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

    OpeningHost floor_host, views_floor_host;
    ComPtr<FloorTracker> floor = Make<FloorTracker>(false);
    floor->Connect(floor_host.Host().Application());
    ComPtr<FloorTracker> views_floor = Make<FloorTracker>(true);
    views_floor->Connect(views_floor_host.Host().Application());

    const auto floor_forgets = [&] { floor->ForgetDocuments(); };
    const auto views_floor_forgets = [&] { views_floor->ForgetDocuments(); };
    measured_host.OpenDocuments();  // warm
    floor_host.OpenDocuments(floor_forgets);
    views_floor_host.OpenDocuments(views_floor_forgets);
    std::vector<double> measured, least, least_with_views;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            measured.push_back(measured_host.OpenDocuments());
            least.push_back(floor_host.OpenDocuments(floor_forgets));
            least_with_views.push_back(views_floor_host.OpenDocuments(views_floor_forgets));
        } else {
            least_with_views.push_back(views_floor_host.OpenDocuments(views_floor_forgets));
            least.push_back(floor_host.OpenDocuments(floor_forgets));
            measured.push_back(measured_host.OpenDocuments());
        }
    }
    PrintLine("1,000 documents opened one by one", measured, least);
    PrintLine("  vs. a pass that also asks for new views", measured, least_with_views);

    views_floor->Disconnect();
    views_floor.reset();
    floor->Disconnect();
    floor.reset();
    addin->DisconnectFromHost(&flag);
    addin.reset();
    measured_host.Host().ReleaseAddinCallbacks();
}

}  // namespace vrp::bench
