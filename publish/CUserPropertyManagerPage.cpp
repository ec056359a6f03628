#include "publish/CUserPropertyManagerPage.h"

#include "bridge/CamCallScope.h"
#include "bridge/CamDocument.h"
#include "bridge/CamServerFailure.h"
#include "bridge/Publishability.h"
#include "bridge/TemplateResolution.h"
#include "com/Strings.h"
#include "publish/CPMPageHandler.h"
#include "publish/NVFileDialog.h"
#include "publish/PublishExecution.h"
#include "publish/PublishPageHost.h"
#include "publish/ReferenceFileCommands.h"
#include "publish/ReentryGuard.h"
#include "support/DiagnosticLog.h"
#include "support/FileNameRules.h"
#include "support/ResourceLibraryScope.h"
#include "ui/MainWindow.h"
#include "ResourceIds.h"

#include <climits>
#include <cwchar>
#include <optional>
#include <vector>

namespace vrp {
namespace {

constexpr wchar_t kPackageExtension[] = L".txvrpkg";
constexpr long kPageOptions = 2;
constexpr long kGroupOptions = 12;
constexpr long kControlOptions = 3;
constexpr long kAlignLeft = 1;
constexpr long kAlignIndent = 2;
constexpr long kReferenceListHeight = 100;
constexpr long kPublishButtonWidth = 600;
constexpr long kPublishButtonOption = 1;

enum ControlKind : long { kLabel = 1, kCheckbox = 2, kButton = 3, kTextbox = 5, kListbox = 6, kBitmapButton = 11 };

// Texts in a fixed printf format; the arguments are data, never formats.
std::wstring Formatted(const wchar_t* format, const std::wstring& first, const std::wstring& second = {}) {
    std::vector<wchar_t> text(std::wcslen(format) + first.size() + second.size() + 1);
    const int written = std::swprintf(text.data(), text.size(), format, first.c_str(), second.c_str());
    return written < 0 ? std::wstring() : std::wstring(text.data(), static_cast<size_t>(written));
}

UniqueBstr ResourceText(UINT id) { return MakeBstr(LoadResourceString(id)); }

ComPtr<IHostPageGroup> AddGroup(IHostPropertyManagerPage* page, long id, UINT caption) {
    ComPtr<IHostPageGroup> group;
    page->HostAddPageGroup(id, ResourceText(caption).get(), kGroupOptions, group.put());
    return group;
}

// caption and tip are string ids; caption 0 is a caption of zero length, tip 0 passes no tip.
template <class I>
ComPtr<I> AddControl(IHostPageGroup* group, long id, long kind, UINT caption, long alignment, UINT tip = 0) {
    if (!group) return {};
    ComPtr<IDispatch> control;
    group->HostAddGroupControl(id, kind, caption ? ResourceText(caption).get() : MakeBstr(L"").get(), alignment,
                               kControlOptions, tip ? ResourceText(tip).get() : nullptr, control.put());
    return TryQuery<I>(control.get());
}

// Left first, then top where there is one, then width, as the host lays controls out.
void Place(IHostPageControl* control, long left, std::optional<long> top, long width) {
    if (!control) return;
    control->HostSetControlLeft(left);
    if (top) control->HostSetControlTop(*top);
    control->HostSetControlWidth(width);
}

void SetImages(IHostPageBitmapButton* button, IBitmapHandler* bitmaps, UINT bitmap) {
    if (!button || !bitmaps) return;
    UniqueBstr file;
    bitmaps->CreateBitmapFileFromResource(bitmap, file.put());
    VARIANT_BOOL accepted = VARIANT_FALSE;
    button->HostSetBitmapButtonImages(file.get(), file.get(), file.get(), &accepted);
}

void SetText(IHostPageTextbox* box, const std::wstring& text) {
    if (box) box->HostSetTextboxText(MakeBstr(text).get());
}

void SetCaption(IHostPageLabel* label, const std::wstring& text) {
    if (label) label->HostSetLabelCaption(MakeBstr(text).get());
}

void SetChecked(IHostPageCheckbox* box, VARIANT_BOOL checked) {
    if (box) box->HostSetCheckboxState(checked);
}

std::wstring TextOf(IHostPageTextbox* box) {
    UniqueBstr text;
    if (box) box->HostGetTextboxText(text.put());
    return ToWstring(text.get());
}

// The host keeps a list box's items while the page is closed and shown again. Each answer must
// name fewer items than the one before, so a host that answers oddly cannot keep this going.
void EmptyListbox(IHostPageListbox* list) {
    if (!list) return;
    long previous = LONG_MAX;
    for (;;) {
        long left = -1;
        if (FAILED(list->HostListboxDeleteItem(0, &left)) || left <= 0 || left >= previous) return;
        previous = left;
    }
}

}  // namespace

std::span<const InterfaceEntry<CUserPropertyManagerPage>> CUserPropertyManagerPage::InterfaceTable() noexcept {
    static const InterfaceEntry<CUserPropertyManagerPage> table[] = {
        Interface<CUserPropertyManagerPage, IUserPropertyManagerPage>(),
        Interface<CUserPropertyManagerPage, IDispatch, IUserPropertyManagerPage>(),
    };
    return table;
}

CUserPropertyManagerPage::~CUserPropertyManagerPage() {
    // Released without a detach (the add-in went without disconnecting): the image files go.
    if (bitmap_handler_) bitmap_handler_->Dispose();
    if (handler_) handler_->SetPageOwner(nullptr);
}

void CUserPropertyManagerPage::AttachToAddin(PublishPageHost* addin) {
    addin_ = addin;
    host_application_ = ComPtr<ISldWorks>(addin ? addin->HostApplication() : nullptr);
    template_flag_ = VARIANT_TRUE;
    controller_flag_ = VARIANT_TRUE;
    CreateHostPage();
    cam_application_.reset();
}

void CUserPropertyManagerPage::CreateHostPage() {
    handler_ = Make<CPMPageHandler>();
    handler_->SetPageOwner(this);
    if (!host_application_) return;

    UniqueBstr title = ResourceText(IDS_TITLE);
    long error_code = 0;  // the host's reason when it makes no page; only the page itself counts
    host_application_->HostCreatePropertyManagerPage(title.get(), kPageOptions,
                                                     static_cast<IPMPageHandler*>(handler_.get()), &error_code,
                                                     page_.put());
    if (page_) BuildPageControls();
}

void CUserPropertyManagerPage::BuildPageControls() {
    // Texts and button bitmaps come from the language library when there is one.
    ResourceLibraryScope scope;
    if (addin_) bitmap_handler_ = addin_->CreateBitmapHandler();

    output_group_ = AddGroup(page_.get(), PageControlId::kOutputGroup, IDS_PAGE_GROUP_OUTPUT);
    include_group_ = AddGroup(page_.get(), PageControlId::kIncludeGroup, IDS_PAGE_GROUP_INCLUDE);
    reference_group_ = AddGroup(page_.get(), PageControlId::kReferenceGroup, IDS_PAGE_GROUP_REFERENCES);

    output_box_ = AddControl<IHostPageTextbox>(output_group_.get(), PageControlId::kOutputFile, kTextbox, IDS_TITLE,
                                               kAlignLeft);
    Place(output_box_.get(), 0, std::nullopt, 76);
    browse_button_ = AddControl<IHostPageButton>(output_group_.get(), PageControlId::kBrowseButton, kButton,
                                                 IDS_PAGE_BROWSE, kAlignIndent);
    Place(browse_button_.get(), 80, 0, 15);

    controller_check_ = AddControl<IHostPageCheckbox>(include_group_.get(), PageControlId::kControllerCheck,
                                                      kCheckbox, IDS_PAGE_CONTROLLER_CHECK, kAlignLeft);
    controller_label_ = AddControl<IHostPageLabel>(include_group_.get(), PageControlId::kControllerLabel, kLabel, 0,
                                                   kAlignIndent);
    template_check_ = AddControl<IHostPageCheckbox>(include_group_.get(), PageControlId::kTemplateCheck, kCheckbox,
                                                    IDS_PAGE_TEMPLATE_CHECK, kAlignLeft);
    template_label_ = AddControl<IHostPageLabel>(include_group_.get(), PageControlId::kTemplateLabel, kLabel, 0,
                                                 kAlignIndent);

    reference_list_ = AddControl<IHostPageListbox>(reference_group_.get(), PageControlId::kReferenceList, kListbox, 0,
                                                   kAlignLeft);
    if (reference_list_) {
        reference_list_->HostSetControlLeft(0);
        reference_list_->HostSetControlWidth(76);
        reference_list_->HostSetListboxHeight(kReferenceListHeight);
    }
    add_button_ = AddControl<IHostPageBitmapButton>(reference_group_.get(), PageControlId::kAddButton, kBitmapButton,
                                                    IDS_PAGE_ADD_REFERENCE, kAlignIndent, IDS_PAGE_ADD_REFERENCE);
    Place(add_button_.get(), 80, 0, 30);
    SetImages(add_button_.get(), bitmap_handler_.get(), IDB_PAGE_ADD);
    edit_button_ = AddControl<IHostPageBitmapButton>(reference_group_.get(), PageControlId::kEditButton,
                                                     kBitmapButton, IDS_PAGE_EDIT_REFERENCE, kAlignIndent,
                                                     IDS_PAGE_EDIT_REFERENCE);
    Place(edit_button_.get(), 80, 18, 30);
    SetImages(edit_button_.get(), bitmap_handler_.get(), IDB_PAGE_EDIT);
    remove_button_ = AddControl<IHostPageBitmapButton>(reference_group_.get(), PageControlId::kRemoveButton,
                                                       kBitmapButton, IDS_PAGE_REMOVE_REFERENCE, kAlignIndent,
                                                       IDS_PAGE_REMOVE_REFERENCE);
    Place(remove_button_.get(), 86, 36, 30);
    SetImages(remove_button_.get(), bitmap_handler_.get(), IDB_PAGE_REMOVE);

    ComPtr<IDispatch> publish;
    page_->HostAddPageControl(PageControlId::kPublishButton, kButton, ResourceText(IDS_PAGE_PUBLISH).get(),
                              kAlignIndent, kControlOptions, nullptr, publish.put());
    publish_button_ = TryQuery<IHostPageButton>(publish.get());
    if (publish_button_) {
        publish_button_->HostSetControlWidth(kPublishButtonWidth);
        publish_button_->HostSetControlIntegerOption(kPublishButtonOption);
    }
}

void CUserPropertyManagerPage::ShowForPublish(ITXApp* cam_application, int product_flag, CamYear cam_version) {
    // Refilling now would put another path in front of the user while a box asks about the one
    // being published, and throw away what the user typed and added.
    if (publish_attempt_running_) return;
    ReleaseCamObject(cam_application_);
    LogMessage(L"Showing Publish dialog");
    cam_application_ = ComPtr<ITXApp>(cam_application);
    cam_release_ = CamRelease{&CamEditionOfProductFlag(product_flag), cam_version};
    FillPageControls();
    // The user gave up on a CAM application that stopped answering while the page was filled:
    // a page of placeholders would only lead to a publish that cannot work.
    if (CamCallScope::GaveUp()) {
        ReleaseCamObject(cam_application_);
        ReportCamServerFailure(RPC_E_CALL_CANCELED);
        return;
    }
    long shown = 0;
    if (page_) page_->HostShowPage(&shown);
}

void CUserPropertyManagerPage::FillPageControls() {
    ResourceLibraryScope scope;
    // No box comes up while the page is filled: the CAM queries below all run under the filter.
    CamCallScope calls;

    // The list and the list box start empty together, whatever the host kept from the last showing.
    reference_files_.clear();
    EmptyListbox(reference_list_.get());

    LogMessage(L"Showing output text");
    SetText(output_box_.get(), GetDefaultOutputPath());

    long ignored = 0;
    if (page_) page_->HostPageOperationWithZero(0, &ignored);

    SetChecked(template_check_.get(), template_flag_);
    SetChecked(controller_check_.get(), controller_flag_);

    LogMessage(L"Showing controller name");
    ComPtr<TXDoc> document = GetCamDocument(cam_application_.get());
    std::wstring controller = GetControllerName(document.get());
    if (controller.empty()) controller = LoadResourceString(IDS_PAGE_NO_CONTROLLER);
    SetCaption(controller_label_.get(), Formatted(L"( %ls )", controller));

    LogMessage(L"Showing template name");
    std::wstring template_path, template_name;
    if (GetCurrentTemplateUsingApi(cam_application_.get(), template_path, template_name)) {
        if (template_name.empty()) template_name = LoadResourceString(IDS_PAGE_NO_TEMPLATE);
        SetCaption(template_label_.get(), Formatted(L"( %ls )", template_name));
    } else {
        LogMessage(L"GetStyleSheetNameAndPath API not found, reading the template information from Registry");
        GetCurrentTemplateUsingRegsitry(cam_application_.get(), cam_release_, template_path, template_name);
        if (template_name.empty()) template_name = LoadResourceString(IDS_PAGE_NO_TEMPLATE);
        const std::wstring from_settings = LoadResourceString(IDS_PAGE_TEMPLATE_FROM_SETTINGS);
        SetCaption(template_label_.get(), Formatted(L"( %ls \n %ls )", template_name, from_settings));
    }
}

std::wstring CUserPropertyManagerPage::GetDefaultOutputPath() {
    const std::wstring document = addin_ ? addin_->GetActiveDocumentPath() : std::wstring();
    // The last dot of the whole name, even when it is in a folder's name.
    const size_t dot = document.rfind(L'.');
    const std::wstring stem = dot == std::wstring::npos ? document : document.substr(0, dot);

    CamCallScope calls;
    ComPtr<TXDoc> cam_document = GetCamDocument(cam_application_.get());
    std::wstring machine;
    // The machine's name is a label in the file name, never a path: made safe, it keeps the
    // package in the document's folder. An empty name is no name: it would leave a dangling "-".
    const std::wstring label = GetMachineName(cam_document.get(), machine) ? ToFileNameLabel(machine) : std::wstring();
    if (!label.empty()) return stem + L"-" + label + kPackageExtension;
    LogMessage(L"Could not get Machine name");
    return stem + kPackageExtension;
}

bool CUserPropertyManagerPage::BrowseForOutputFile(std::wstring& path) {
    // Without a window to own it the dialog still opens: the user asked for it.
    HWND parent = ui::ApplicationMainWindow();

    const std::wstring current = TextOf(output_box_.get());
    std::wstring name, extension, folder;
    file_utilities_.SplitFileName(current, name, extension);
    file_utilities_.GetFolderOfPath(current, folder);

    const std::wstring filter = Formatted(L"Verrano File (*%ls)|*%ls||", kPackageExtension, kPackageExtension);
    NVFileDialog dialog(false, kPackageExtension, name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, parent);
    dialog.SetTitle(L"");
    dialog.SetDefaultExtension(kPackageExtension);
    dialog.SetInitialFolder(folder);
    if (dialog.DoModal() != IDOK) return false;
    path = dialog.GetPathName();
    return true;
}

void CUserPropertyManagerPage::BrowseButtonPressed() {
    std::wstring path;
    if (!BrowseForOutputFile(path)) return;
    last_browsed_path_ = path;
    SetText(output_box_.get(), path);
}

void CUserPropertyManagerPage::PublishButtonPressed() {
    const ReentryGuard attempt(publish_attempt_running_);
    if (!attempt.Entered()) return;
    // The boxes of the publish run the host's messages, and a disconnection from there lets go
    // of the page's objects: what the publish works with is held here until it is done.
    const ComPtr<IHostPropertyManagerPage> page = page_;
    const ComPtr<IHostPageTextbox> output_box = output_box_;
    const ComPtr<ITXApp> cam_application = cam_application_;
    const ReferenceFileList reference_files = reference_files_;

    PublishInputs inputs;
    inputs.page = page.get();
    inputs.output_box = output_box.get();
    inputs.last_browsed_path = last_browsed_path_;
    inputs.controller_flag = controller_flag_;
    inputs.template_flag = template_flag_;
    inputs.reference_files = &reference_files;
    inputs.cam = cam_application.get();
    inputs.cam_version = cam_release_.year;
    inputs.document_path = addin_ ? addin_->GetActiveDocumentPath() : std::wstring();
    ::vrp::PublishButtonPressed(inputs);
}

void CUserPropertyManagerPage::AddReferenceFile() {
    const ComPtr<IHostPageListbox> list = reference_list_;
    ::vrp::AddReferenceFile(reference_files_, list.get());
}

void CUserPropertyManagerPage::EditReferenceFile() {
    const ComPtr<IHostPageListbox> list = reference_list_;
    ::vrp::EditReferenceFile(reference_files_, list.get());
}

void CUserPropertyManagerPage::RemoveReferenceFile() {
    const ComPtr<IHostPageListbox> list = reference_list_;
    ::vrp::RemoveReferenceFile(reference_files_, list.get());
}

void CUserPropertyManagerPage::DetachFromAddin() {
    ReleaseCamObject(cam_application_);
    long closed = 0;
    if (page_) page_->HostClosePage(0, &closed);
    ReleaseHostObjects();
    if (handler_) {
        handler_->SetPageOwner(nullptr);
        handler_.reset();
    }
    if (bitmap_handler_) {
        bitmap_handler_->Dispose();
        bitmap_handler_.reset();
    }
    host_application_.reset();
    reference_files_.clear();
    addin_ = nullptr;
}

void CUserPropertyManagerPage::ReleaseHostObjects() noexcept {
    publish_button_.reset();
    browse_button_.reset();
    output_box_.reset();
    controller_check_.reset();
    template_check_.reset();
    controller_label_.reset();
    template_label_.reset();
    reference_list_.reset();
    add_button_.reset();
    edit_button_.reset();
    remove_button_.reset();
    include_group_.reset();
    output_group_.reset();
    reference_group_.reset();
    page_.reset();
}

}  // namespace vrp
