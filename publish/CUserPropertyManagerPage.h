#pragma once
// The owner of the publish page: it creates the host's PropertyManager page and its controls
// once, when the add-in connects, fills them each time the Publish command runs, reacts to the
// controls through its handler, and holds what the publish call needs (the CAM application, the
// two check-box choices, the output path last browsed to and the reference files).
#include "com/ComObject.h"
#include "com/TypeLibDispatch.h"
#include "bridge/CamEdition.h"
#include "publish/CPMPageHandler.h"
#include "publish/ReferanceFileParams.h"
#include "support/NVFileAndFolderUtilities.h"
#include "CamApi.h"
#include "HostApi.h"
#include "VerranoPublisher.h"

#include <span>
#include <string>

namespace vrp {

class PublishPageHost;

// The ids the page's groups and controls are created with; the host's notifications name them.
namespace PageControlId {
inline constexpr long kPublishButton = 0;
inline constexpr long kOutputGroup = 1;
inline constexpr long kIncludeGroup = 2;
inline constexpr long kOutputFile = 5;
inline constexpr long kBrowseButton = 6;
inline constexpr long kControllerCheck = 8;
inline constexpr long kControllerLabel = 10;
inline constexpr long kTemplateCheck = 12;
inline constexpr long kTemplateLabel = 13;
inline constexpr long kReferenceGroup = 15;
inline constexpr long kAddButton = 16;
inline constexpr long kEditButton = 17;
inline constexpr long kRemoveButton = 18;
inline constexpr long kReferenceList = 19;
}  // namespace PageControlId

class CUserPropertyManagerPage final
    : public ComObject<CUserPropertyManagerPage, TypeLibDispatch<IUserPropertyManagerPage>> {
public:
    CUserPropertyManagerPage() = default;
    static std::span<const InterfaceEntry<CUserPropertyManagerPage>> InterfaceTable() noexcept;

    // While the add-in connects: remembers it and its host application, sets both choices to
    // yes and builds the page.
    void AttachToAddin(PublishPageHost* addin);
    void CreateHostPage();
    void BuildPageControls();

    // Each run of the Publish command: keeps the CAM application (replacing the one of the last
    // run), refills the page and shows it. While a publish attempt runs it does nothing at all:
    // the page stays as the user left it and the attempt keeps its CAM application.
    void ShowForPublish(ITXApp* cam_application, int product_flag, CamYear cam_version);
    void FillPageControls();
    // Document path without its extension, "-" and the machine's name, ".txvrpkg".
    std::wstring GetDefaultOutputPath();

    // The save-as dialog for the output file, starting from text box 5, owned by the host's
    // window when one was found (without one it opens unowned); false when cancelled.
    bool BrowseForOutputFile(std::wstring& path);
    void BrowseButtonPressed();
    void SetControllerFlag(VARIANT_BOOL checked) noexcept { controller_flag_ = checked; }
    void SetTemplateFlag(VARIANT_BOOL checked) noexcept { template_flag_ = checked; }

    // The Publish button and the buttons beside the reference-file list. A press of Publish
    // while its attempt runs (from one of its boxes) is ignored.
    void PublishButtonPressed();
    void AddReferenceFile();
    void EditReferenceFile();
    void RemoveReferenceFile();

    // While the add-in disconnects: lets go of the CAM application, closes the page and releases
    // every host object.
    void DetachFromAddin();

    VARIANT_BOOL ControllerFlag() const noexcept { return controller_flag_; }
    VARIANT_BOOL TemplateFlag() const noexcept { return template_flag_; }
    const std::wstring& LastBrowsedPath() const noexcept { return last_browsed_path_; }
    const ReferenceFileList& ReferenceFiles() const noexcept { return reference_files_; }
    ITXApp* CamApplication() const noexcept { return cam_application_.get(); }
    int HostBranded() const noexcept { return cam_release_.edition->product_flag; }
    CamYear CamVersion() const noexcept { return cam_release_.year; }
    bool PublishAttemptRunning() const noexcept { return publish_attempt_running_; }

private:
    friend class ComObject<CUserPropertyManagerPage, TypeLibDispatch<IUserPropertyManagerPage>>;
    ~CUserPropertyManagerPage() override;

    void ReleaseHostObjects() noexcept;

    PublishPageHost* addin_ = nullptr;  // borrowed: the add-in owns this page owner
    ComPtr<ISldWorks> host_application_;
    ComPtr<IHostPropertyManagerPage> page_;
    ComPtr<CPMPageHandler> handler_;
    VARIANT_BOOL template_flag_ = VARIANT_TRUE;
    VARIANT_BOOL controller_flag_ = VARIANT_TRUE;
    NVFileAndFolderUtilities file_utilities_;
    std::wstring last_browsed_path_;

    ComPtr<IHostPageGroup> include_group_;    // 2
    ComPtr<IHostPageGroup> output_group_;     // 1
    ComPtr<IHostPageGroup> reference_group_;  // 15
    ComPtr<IHostPageButton> publish_button_;  // 0
    ComPtr<IHostPageButton> browse_button_;   // 6
    ComPtr<IHostPageTextbox> output_box_;     // 5
    ComPtr<IHostPageCheckbox> controller_check_;  // 8
    ComPtr<IHostPageCheckbox> template_check_;    // 12
    ComPtr<IHostPageLabel> controller_label_;     // 10
    ComPtr<IHostPageLabel> template_label_;       // 13
    ComPtr<IHostPageListbox> reference_list_;     // 19
    ComPtr<IHostPageBitmapButton> add_button_;    // 16
    ComPtr<IHostPageBitmapButton> edit_button_;   // 17
    ComPtr<IHostPageBitmapButton> remove_button_;  // 18
    // Writes the three button images; they must outlive the page, which may read them whenever it
    // draws, so they are deleted when the page goes.
    ComPtr<IBitmapHandler> bitmap_handler_;

    ComPtr<ITXApp> cam_application_;
    CamRelease cam_release_;
    ReferenceFileList reference_files_;  // entry i is item i of list box 19
    // From the Publish press to its last box: its boxes run the host's messages, and neither a
    // second press nor a Publish command may reach into the attempt from there.
    bool publish_attempt_running_ = false;
};

}  // namespace vrp
