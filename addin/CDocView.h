#pragma once
// One model view of a tracked document: the sink of the view's events, which untracks the view
// when the host closes it.
#include "com/ComObject.h"
#include "com/DispatchEventSink.h"
#include "com/TypeLibDispatch.h"
#include "HostApi.h"
#include "VerranoPublisher.h"

#include <memory>
#include <span>

namespace vrp {

class CVerranoPublisherAddin;
class CSwDocument;

class CDocView final : public ComObject<CDocView, TypeLibDispatch<IDocView>> {
public:
    // Made by the owning document; one made by anybody else (through the class factory) has
    // nothing to listen to until it is initialised.
    CDocView();

    void Initialize(CVerranoPublisherAddin* addin, IHostModelView* view, CSwDocument* document);
    bool StartViewSink();
    // False when the host refuses to disconnect; the view then stays in its document's table.
    bool StopViewSink();

    IHostModelView* View() const noexcept { return view_.get(); }
    const DispatchEventSinkBase& ViewEvents() const noexcept { return view_events_; }

private:
    ~CDocView() override;
    static std::span<const EventEntry<CDocView>> ViewEventEntries() noexcept;

    HRESULT ViewDestroyNotify();
    HRESULT ViewRepaintNotify();

    DispatchEventSink<CDocView> view_events_;
    ComPtr<IHostModelView> view_;
    std::weak_ptr<CVerranoPublisherAddin> addin_;
    std::weak_ptr<CSwDocument> document_;
};

}  // namespace vrp
