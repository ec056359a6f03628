#pragma once
// The registered owner of the publish page: it has the page view build the host's page once,
// when the add-in connects, fills it each time the Publish command runs, and answers what the
// handler passes on from the page's controls, keeping the state of the runs in the session.
#include "com/ComObject.h"
#include "com/TypeLibDispatch.h"
#include "bridge/CamSession.h"
#include "publish/CPMPageHandler.h"
#include "publish/PublishPageEvents.h"
#include "publish/PublishPageView.h"
#include "publish/PublishSession.h"
#include "CamApi.h"
#include "HostApi.h"
#include "VerranoPublisher.h"

#include <span>
#include <string>

namespace vrp {

class PublishPageHost;

class CUserPropertyManagerPage final
    : public ComObject<CUserPropertyManagerPage, TypeLibDispatch<IUserPropertyManagerPage>>,
      public PublishPageEvents {
public:
    CUserPropertyManagerPage() = default;

    // While the add-in connects: remembers it and its host application, sets every option to
    // yes and builds the page.
    void AttachToAddin(PublishPageHost* addin);

    // Each run of the Publish command: keeps the CAM application (replacing the one of the last
    // run), refills the page from the command's CAM session and shows it. While a press of
    // Publish is being carried out it does nothing at all: the page stays as the user left it
    // and the publishing keeps its CAM application.
    void ShowForPublish(CamSession& cam);
    // What the handler passes on: a check box sets the option of its row.
    void CheckboxToggled(const page::Row& row, VARIANT_BOOL checked) noexcept override;
    void ButtonPressed(page::Role role) override;
    IUnknown* LifetimeOwner() noexcept override { return static_cast<IUserPropertyManagerPage*>(this); }

    // While the add-in disconnects: lets go of the CAM application, closes the page and releases
    // every host object.
    void DetachFromAddin();

    const PublishSession& Session() const noexcept { return session_; }

private:
    ~CUserPropertyManagerPage() override;

    // What went wrong while the page was filled: the first status of a CAM application that
    // stopped responding, and whether a value failed without telling its status.
    struct PageFillFailure {
        HRESULT status = S_OK;
        bool unread_without_status = false;
        // A value that could not be read, with the failed call's status (S_OK for none).
        void Unread(HRESULT hr) noexcept;
        // The status of a CAM application that stopped responding during the fill, S_OK if none.
        HRESULT ServerFailure(CamSession& cam) const;
    };

    // Document path without its extension, "-" and the machine's name, ".txvrpkg". failure
    // receives the status of a CAM application that stopped responding while the name was read.
    std::wstring GetDefaultOutputPath(CamSession& cam, PageFillFailure& failure);
    // Fills every control for the run; answers the status of a CAM application that stopped
    // responding on the way (S_OK when none did).
    HRESULT FillPageControls(CamSession& cam);
    void ShowTemplateName(CamSession& cam, PageFillFailure& failure);
    // The label says the value could not be read, and the option of its check box is held back
    // for the run.
    void ShowUnreadable(page::Role label, page::Role check);
    // Each check box as the run's options have it.
    void ShowOptions();
    // The save-as dialog for the output file, starting from the output box, owned by the host's
    // window when one was found (without one it opens unowned); false when cancelled.
    bool BrowseForOutputFile(std::wstring& path);
    void BrowseButtonPressed();
    // A press of Publish while another is carried out (from one of its boxes) is ignored.
    void PublishButtonPressed();

    PublishPageHost* addin_ = nullptr;  // borrowed: the add-in owns this page owner
    ComPtr<ISldWorks> host_application_;
    ComPtr<CPMPageHandler> handler_;
    // Writes the three button images; they must outlive the page, which may read them whenever it
    // draws, so they are deleted when the page goes.
    ComPtr<IBitmapHandler> bitmap_handler_;
    PublishPageView view_;
    PublishSession session_;
};

}  // namespace vrp
