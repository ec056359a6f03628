// The publish page's owner: builds the page at connection, fills it from the CAM application on
// each run of the Publish command (output path, controller, template, options, reference list)
// and acts on the check boxes and buttons the handler passes on.
#include "publish/CUserPropertyManagerPage.h"

#include "bridge/CamCallScope.h"
#include "bridge/CamDocument.h"
#include "bridge/CamServerFailure.h"
#include "bridge/DispatchByName.h"
#include "bridge/Publishability.h"
#include "bridge/TemplateResolution.h"
#include "com/Strings.h"
#include "publish/CPMPageHandler.h"
#include "publish/CamCallsWithUser.h"
#include "publish/CamOutcomeBoxes.h"
#include "publish/NVFileDialog.h"
#include "publish/PageLabels.h"
#include "publish/PublishExecution.h"
#include "publish/PublishPageHost.h"
#include "publish/ReferenceFileCommands.h"
#include "support/DiagnosticLog.h"
#include "support/FileNameRules.h"
#include "support/NVFileAndFolderUtilities.h"
#include "support/ResourceLibraryScope.h"
#include "ResourceIds.h"

#include <cwchar>
#include <optional>
#include <vector>

namespace vrp {
namespace {

using page::Role;

constexpr wchar_t kPackageExtension[] = L".txvrpkg";

// Texts in a fixed printf format; the arguments are data, never formats.
std::wstring Formatted(const wchar_t* format, const std::wstring& first, const std::wstring& second = {}) {
    std::vector<wchar_t> text(std::wcslen(format) + first.size() + second.size() + 1);
    const int written = std::swprintf(text.data(), text.size(), format, first.c_str(), second.c_str());
    return written < 0 ? std::wstring() : std::wstring(text.data(), static_cast<size_t>(written));
}

}  // namespace

CUserPropertyManagerPage::~CUserPropertyManagerPage() {
    // Released without a detach (the add-in went without disconnecting): the image files go.
    if (bitmap_handler_) bitmap_handler_->Dispose();
    if (handler_) handler_->SetPageEvents(nullptr);
}

void CUserPropertyManagerPage::AttachToAddin(PublishPageHost* addin) {
    addin_ = addin;
    host_application_ = ComPtr<ISldWorks>(addin ? addin->HostApplication() : nullptr);
    session_.Reset();
    handler_ = Make<CPMPageHandler>();
    handler_->SetPageEvents(this);
    if (!host_application_ || !view_.CreatePage(host_application_.get(), static_cast<IPMPageHandler*>(handler_.get())))
        return;
    // Texts and button bitmaps come from the language library when there is one.
    ResourceLibraryScope scope;
    if (addin_) bitmap_handler_ = addin_->CreateBitmapHandler();
    view_.BuildControls(bitmap_handler_.get());
}

void CUserPropertyManagerPage::ShowForPublish(CamSession& cam) {
    // Refilling now would put another path in front of the user while a box asks about the one
    // being published, and throw away what the user typed and added.
    if (session_.Publishing()) return;
    session_.DropCamApplication();
    LogMessage(L"Showing Publish dialog");
    session_.BeginRun(cam.application.get(), cam.release);
    const HRESULT lost = FillPageControls(cam);
    // A CAM application that stopped answering while the page was filled (the user gave up on
    // it, or it is gone): a page of placeholders would only lead to a publish that cannot work.
    if (CamCallScope::GaveUp() || IsCamServerFailure(lost)) {
        session_.DropCamApplication();
        ReportCamServerFailure(CamCallScope::GaveUp() ? RPC_E_CALL_CANCELED : lost);
        return;
    }
    view_.Show();
}

HRESULT CUserPropertyManagerPage::FillPageControls(CamSession& cam) {
    ResourceLibraryScope scope;
    // No box comes up while the page is filled but the Wait / Cancel question: the CAM queries
    // below are all calls on the CAM thread, the page's controls are written here.

    // The list and the list box start empty together, whatever the host kept from the last showing.
    session_.ReferenceFiles().clear();
    view_.EmptyList(Role::ReferenceList);

    PageFillFailure failure;
    LogMessage(L"Showing output text");
    view_.SetText(Role::OutputFile, GetDefaultOutputPath(cam, failure));
    view_.OperationWithZero();
    ShowOptions();

    LogMessage(L"Showing controller name");
    UserCamCallScope calls;
    const std::optional<CamAnswer<std::wstring>> controller = calls.Get([cam = cam.shared_from_this()] {
        // Asked for as each step asks, though the command's session has it already.
        cam->Document();
        return ReadControllerPath(cam->DocumentMachine());
    });
    if (!controller) {
        // The user gave up on the CAM application: the page is not shown.
        view_.SetCaption(Role::ControllerLabel, ControllerLabel(std::wstring(), LoadResourceString(IDS_PAGE_NO_CONTROLLER)));
    } else if (controller->has_value()) {
        session_.NameController(**controller);
        view_.SetCaption(Role::ControllerLabel,
                         ControllerLabel(ControllerNameOfPath(**controller), LoadResourceString(IDS_PAGE_NO_CONTROLLER)));
    } else {
        failure.Unread(controller->failure());
        ShowUnreadable(Role::ControllerLabel, Role::ControllerCheck);
    }

    LogMessage(L"Showing template name");
    ShowTemplateName(cam, failure);
    return failure.ServerFailure(cam);
}

void CUserPropertyManagerPage::ShowTemplateName(CamSession& cam, PageFillFailure& failure) {
    UserCamCallScope calls;
    const std::optional<CamAnswer<CamTemplate>> from_api =
        calls.Get([cam = cam.shared_from_this()] { return AskTemplateUsingApi(cam->application.get()); });
    if (from_api && from_api->has_value()) {
        session_.NameTemplate((*from_api)->path);
        view_.SetCaption(Role::TemplateLabel, TemplateLabel((*from_api)->name, LoadResourceString(IDS_PAGE_NO_TEMPLATE)));
        return;
    }
    // A CAM application without the method may name its template in the registry.
    if (from_api && !IsMissingMember(from_api->failure())) {
        failure.Unread(from_api->failure());
        ShowUnreadable(Role::TemplateLabel, Role::TemplateCheck);
        return;
    }
    LogMessage(L"GetStyleSheetNameAndPath API not found, reading the template information from Registry");
    struct FromSettings {
        bool named = false;  // the settings name a template of this document's machine type
        std::wstring path, name;
    };
    const std::optional<FromSettings> from_settings = calls.Get([cam = cam.shared_from_this()] {
        FromSettings reading;
        // The settings keep a template per machine type: without the document's type, or with one
        // they have no template for, they name no template of this document.
        const CamAnswer<CamTemplate> found = GetCurrentTemplateUsingRegsitry(*cam);
        if (!found.has_value()) return reading;
        reading.path = found->path;
        reading.name = found->name;
        const CamAnswer<long> machine_type = cam->DocumentMachine().MachineType();
        reading.named = machine_type.has_value() && IsKnownMachineType(*machine_type);
        return reading;
    });
    if (from_settings && !from_settings->named) {
        failure.Unread(S_OK);
        ShowUnreadable(Role::TemplateLabel, Role::TemplateCheck);
        return;
    }
    if (from_settings) session_.NameTemplate(from_settings->path);
    view_.SetCaption(Role::TemplateLabel,
                     TemplateFromSettingsLabel(from_settings ? from_settings->name : std::wstring(),
                                               LoadResourceString(IDS_PAGE_NO_TEMPLATE),
                                               LoadResourceString(IDS_PAGE_TEMPLATE_FROM_SETTINGS)));
}

void CUserPropertyManagerPage::ShowUnreadable(Role label, Role check) {
    view_.SetCaption(label, UnreadableLabel(LoadResourceString(IDS_PAGE_VALUE_UNREADABLE)));
    // What the page cannot name is not promised as part of the package.
    session_.HoldBack(page::RowFor(check).option);
    view_.SetChecked(check, VARIANT_FALSE);
}

void CUserPropertyManagerPage::ShowOptions() {
    // From the last check box up: the order the host has always been told them in.
    const PublishOptions options = session_.Options();
    const std::span<const page::Row> rows = page::Rows();
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        if (row->option) view_.SetChecked(row->role, options.*(row->option) ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT CUserPropertyManagerPage::PageFillFailure::ServerFailure(CamSession& cam) const {
    if (IsCamServerFailure(status) || !unread_without_status) return status;
    // A value that failed without a status (a query, a walk step) may have met a CAM application
    // that is gone: one more call tells it from a document that really lacks the value.
    UserCamCallScope calls;
    const std::optional<HRESULT> probe = calls.Get([cam = cam.shared_from_this()] {
        TXDoc* const document = cam->DocumentMachine().Document();
        long kind = 0;
        return document ? document->CamGetDocumentKind(&kind) : S_OK;
    });
    // A user who gave up is seen by the caller.
    return probe && IsCamServerFailure(*probe) ? *probe : status;
}

void CUserPropertyManagerPage::PageFillFailure::Unread(HRESULT hr) noexcept {
    if (status == S_OK && IsCamServerFailure(hr)) status = hr;
    if (SUCCEEDED(hr)) unread_without_status = true;
}

std::wstring CUserPropertyManagerPage::GetDefaultOutputPath(CamSession& cam, PageFillFailure& failure) {
    const std::wstring document = addin_ ? addin_->GetActiveDocumentPath() : std::wstring();
    // Only the file's own name has an extension: a dot in a folder's name ("C:\Jobs.2024\Part1")
    // is part of the folder, and cutting there would put the package outside it.
    const size_t name_start = document.find_last_of(L"\\/:") + 1;  // 0 when there is no folder
    const size_t dot = document.rfind(L'.');
    const std::wstring stem = dot == std::wstring::npos || dot < name_start ? document : document.substr(0, dot);

    UserCamCallScope calls;
    const std::optional<CamAnswer<std::wstring>> machine = calls.Get([cam = cam.shared_from_this()] {
        cam->Document();  // logged as the step asks for it; the session fetched it already
        return GetMachineName(cam->DocumentMachine());
    });
    // Only a server that stopped responding counts: a document without a machine name just gets
    // the plain file name.
    if (machine && IsCamServerFailure(machine->failure())) failure.Unread(machine->failure());
    // The machine's name is a label in the file name, never a path: made safe, it keeps the
    // package in the document's folder. An empty label is no label: it would leave a dangling "-".
    const std::wstring label = machine && machine->has_value() ? ToFileNameLabel(**machine) : std::wstring();
    if (!label.empty()) return stem + L"-" + label + kPackageExtension;
    LogMessage(L"Could not get Machine name");
    return stem + kPackageExtension;
}

void CUserPropertyManagerPage::CheckboxToggled(const page::Row& row, VARIANT_BOOL checked) noexcept {
    if (row.option) session_.SetOption(row.option, checked != VARIANT_FALSE);
}

void CUserPropertyManagerPage::ButtonPressed(Role role) {
    // The list box is held for the command: a disconnection from one of its dialogs lets go of
    // the view's controls.
    const ComPtr<IHostPageListbox> list(view_.Listbox(Role::ReferenceList));
    switch (role) {
    case Role::Publish: PublishButtonPressed(); break;
    case Role::Browse: BrowseButtonPressed(); break;
    case Role::AddReference: AddReferenceFile(session_.ReferenceFiles(), list.get()); break;
    case Role::EditReference: EditReferenceFile(session_.ReferenceFiles(), list.get()); break;
    case Role::RemoveReference: RemoveReferenceFile(session_.ReferenceFiles(), list.get()); break;
    default: break;
    }
}

bool CUserPropertyManagerPage::BrowseForOutputFile(std::wstring& path) {
    // Owned as every modal window of the add-in is; without a window to own it the dialog
    // still opens: the user asked for it.
    HWND parent = nullptr;

    const std::wstring current = view_.Text(Role::OutputFile);
    NVFileAndFolderUtilities file_utilities;
    std::wstring name, extension, folder;
    file_utilities.SplitFileName(current, name, extension);
    file_utilities.GetFolderOfPath(current, folder);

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
    session_.SetLastBrowsedPath(path);
    view_.SetText(Role::OutputFile, path);
}

void CUserPropertyManagerPage::PublishButtonPressed() {
    const ReentryGuard publishing = session_.EnterPublishing();
    if (!publishing.Entered()) return;
    // Read once: the boxes of the publishing run the host's messages, and whatever the box holds
    // after them was neither tested nor asked about.
    std::wstring document_path = addin_ ? addin_->GetActiveDocumentPath() : std::wstring();
    std::wstring output_path = view_.Text(Role::OutputFile);
    RunPublishRequest(session_.MakeRequest(std::move(output_path), std::move(document_path), view_.Page()));
}

void CUserPropertyManagerPage::DetachFromAddin() {
    session_.End();
    view_.Close(0);
    view_.Release();
    if (handler_) {
        handler_->SetPageEvents(nullptr);
        handler_.reset();
    }
    if (bitmap_handler_) {
        bitmap_handler_->Dispose();
        bitmap_handler_.reset();
    }
    host_application_.reset();
    addin_ = nullptr;
}

}  // namespace vrp
