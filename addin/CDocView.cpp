/*
 * Ties one host model view to the document object that tracks it. The document calls Initialize
 * and then StartViewSink; later a destroy event from the host, or the document itself, ends in
 * StopViewSink, which takes the view out of the document's table. Add-in and document are held
 * weakly, so a view keeps neither of them alive.
 */
#include "addin/CDocView.h"

#include "addin/CSwDocument.h"
#include "addin/CVerranoPublisherAddin.h"

namespace vrp {

CDocView::CDocView() : view_events_(*this, DIID_DHostModelViewEvents, LIBID_VerranoHostApi, ViewEventEntries()) {}

CDocView::~CDocView() = default;

std::span<const EventEntry<CDocView>> CDocView::ViewEventEntries() noexcept {
    static const EventEntry<CDocView> entries[] = {
        {6, 0, {}, [](CDocView& view, const EventArguments&) { return view.ViewDestroyNotify(); }},
        {1, 1, {VT_EMPTY}, [](CDocView& view, const EventArguments&) { return view.ViewRepaintNotify(); }},
    };
    return entries;
}

void CDocView::Initialize(CVerranoPublisherAddin* addin, IHostModelView* view, CSwDocument* document) {
    addin_ = addin ? addin->Link() : std::weak_ptr<CVerranoPublisherAddin>();
    view_ = ComPtr<IHostModelView>(view);
    document_ = document ? document->Link() : std::weak_ptr<CSwDocument>();
}

bool CDocView::StartViewSink() {
    CVerranoPublisherAddin* addin = Linked(addin_);
    if (!addin || !view_) return false;
    view_events_.SetTypeLibraryVersion(addin->GetHostTypeLibraryMajor(), 0);
    return SUCCEEDED(view_events_.Connect(view_.get()));
}

bool CDocView::StopViewSink() {
    if (FAILED(view_events_.Disconnect())) return false;
    // May release this object's last reference but the caller's.
    if (CSwDocument* document = Linked(document_)) document->UntrackView(view_.get());
    return true;
}

HRESULT CDocView::ViewDestroyNotify() {
    if (!Linked(addin_)) return S_OK;
    // This comes before StopViewSink, which returns without untracking when the host refuses to
    // disconnect; the document's next walk must not start from a closed view even then.
    if (CSwDocument* document = Linked(document_)) document->ViewClosing(view_.get());
    StopViewSink();
    return S_OK;
}

HRESULT CDocView::ViewRepaintNotify() { return S_OK; }

}  // namespace vrp
