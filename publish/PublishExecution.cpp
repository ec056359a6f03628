#include "publish/PublishExecution.h"

#include "bridge/CamDocument.h"
#include "bridge/CamServerFailure.h"
#include "bridge/DispatchByName.h"
#include "bridge/TemplateSettings.h"
#include "com/ComPtr.h"
#include "com/ResultPolicy.h"
#include "com/SehTranslator.h"
#include "com/Strings.h"
#include "com/Variant.h"
#include "com/VariantArrays.h"
#include "publish/CamCallsWithUser.h"
#include "publish/CamOutcomeBoxes.h"
#include "publish/WaitCursor.h"
#include "support/DiagnosticLog.h"
#include "support/DiagnosticLogDetails.h"
#include "support/ErrorBox.h"
#include "support/FileIdentity.h"
#include "support/FileNameRules.h"
#include "support/NVFileAndFolderUtilities.h"
#include "support/NVMessageBox.h"
#include "support/ResourceLibraryScope.h"
#include "ui/Shell.h"
#include "ResourceIds.h"

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vrp {
namespace {

constexpr wchar_t kViewerFileName[] = L"TXVerrano.exe";

void ClosePage(IHostPropertyManagerPage* page) {
    long result = 0;
    if (page) IgnoreResult(page->HostClosePage(1, &result), "a page the host keeps open the user closes");
}

// The CAM application writes the package, the viewer opens it and the shell selects it, each
// through the classic calls: the path must fit in MAX_PATH, and the folder must leave room
// beside it for the write test's probe file, or that test would fail for length and the user
// read that the folder cannot be written. A path the splitting cannot take is longer still.
bool IsTooLongForClassicCalls(const std::wstring& path, bool split, const std::wstring& folder) {
    if (path.size() > kMaxClassicPathLength || (!path.empty() && !split)) return true;
    return folder.size() + NVFileAndFolderUtilities::kLongestProbeNameLength > kMaxClassicPathLength;
}

const ReferanceFileParams* ReferenceFileAt(const ReferenceFileList* files, const std::wstring& path) {
    if (!files) return nullptr;
    for (const ReferanceFileParams& file : *files)
        if (NameTheSameFile(file.FilePath, path)) return &file;
    return nullptr;
}

// Opened for reading and writing while others may read and write it, and closed at once.
bool CanOpenForWriting(const std::wstring& path) {
    UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return bool(file);
}

// What one publish works with on the CAM thread. Shared with the calls made there, so that a
// call the user gave up on still has it; this thread reads nothing of it but what a call hands
// back.
struct PublishWork {
    ITXApp* application = nullptr;  // borrowed: the attempt lets go of it on the CAM thread
    ComPtr<TXDoc> document;
    DISPID id = DISPID_UNKNOWN;
    std::vector<ComPtr<IDispatch>> entries;
    ReferenceFileList reference_files;
    UniqueBstr path;
};

// Calls into the CAM application run on the CAM thread with its hardware faults turned into
// SE_Exception, which comes back here. The boxes are shown outside, on this thread: their modal
// loops run the host's window code, whose faults and calls are the host's own business.
template <class Call>
auto Guarded(CamCallScope& calls, Call call) {
    return calls.Get([call = std::move(call)]() mutable { return FaultGuarded(call); });
}

// The attempt's CAM objects go before its result is shown, on the CAM thread: a server that
// stopped answering is then not waited for again behind the box. The rest of the work stays
// here (a failure names one of its reference files).
void ReleaseOnCamThread(CamCallScope& calls, const std::shared_ptr<PublishWork>& work) {
    std::shared_ptr<PublishWork> cam_objects = work;
    calls.Release(cam_objects, [](std::shared_ptr<PublishWork>& held) noexcept {
        held->entries.clear();
        held->document.reset();
    });
}

// The reference file whose entry could not be made or filled, and the failed call's status
// (S_OK for a CAM application that answered without an entry). No file: every entry is ready.
struct ReferenceEntryFailure {
    const ReferanceFileParams* file = nullptr;
    HRESULT status = S_OK;
};

// One of the entry's setters; a refused value fails the entry, since the package would go out
// without the file, or with it misdescribed, while the user reads that it was published.
bool SetEntryValue(HRESULT hr, const wchar_t* call, const ReferanceFileParams& file, ReferenceEntryFailure& failure) {
    if (SUCCEEDED(hr)) return true;
    LogCallResult(call, hr, L"reference file " + file.FilePath + L" not handed over");
    failure = {&file, hr};
    return false;
}

// A CAM reference-file entry for each of ours, in order, given its four values (option, text,
// path, time). Stops at the first file whose entry cannot be made or filled; the list then holds
// those made so far, which its owner releases.
ReferenceEntryFailure MakeReferenceEntries(TXDoc* document, const ReferenceFileList& files,
                                           std::vector<ComPtr<IDispatch>>& entries) {
    ReferenceEntryFailure failure;
    for (const ReferanceFileParams& file : files) {
        ComPtr<IDispatch> dispatch;
        HRESULT status = S_OK;
        ComPtr<ITXVRRefFileParams> entry = CreateReferenceFileParams(document, dispatch, status);
        // An entry without its typed interface cannot be filled: it would go out empty.
        if (!entry) return {&file, status};
        if (!SetEntryValue(entry->CamRefFileSetOption(file.Option == 1 ? VARIANT_TRUE : VARIANT_FALSE),
                           L"CamRefFileSetOption", file, failure) ||
            !SetEntryValue(entry->CamRefFileSetText(MakeBstr(file.Text).get()), L"CamRefFileSetText", file, failure) ||
            !SetEntryValue(entry->CamRefFileSetPath(MakeBstr(file.FilePath).get()), L"CamRefFileSetPath", file,
                           failure) ||
            !SetEntryValue(entry->CamRefFileSetFileTime(MakeBstr(file.FileTime).get()), L"CamRefFileSetFileTime", file,
                           failure))
            return failure;
        if (ComPtr<IDispatch> element = dispatch.try_query<IDispatch>()) entries.push_back(std::move(element));
    }
    return failure;
}

// Nothing is published without every reference file: the user reads which one did not go, or
// that the CAM application stopped responding on the way.
void ReportReferenceEntryFailure(const ReferenceEntryFailure& failure) {
    LogMessage(L"Unable to create reference file instance. Publish API not called.");
    if (IsCamServerFailure(failure.status)) {
        ReportCamServerFailure(failure.status);
        return;
    }
    NVMessageBox box(MessageBoxKind::Error);
    IgnoreResult(box.ShowMessageBoxById(IDS_ERR_REFERENCE_NOT_HANDED_OVER, {failure.file->FilePath}),
                 "a box with one button");
}

struct PublishCall {
    HRESULT status = E_FAIL;
    VARIANT_BOOL succeeded = VARIANT_TRUE;
    long error_code = kNoPublishErrorCode;
    const wchar_t* name = nullptr;  // the CAM method called; null while none was
};

// A publish call the user gave up on.
PublishCall Cancelled(PublishCall call) {
    call.status = RPC_E_CALL_CANCELED;
    return call;
}

// The three answers of a failed publish as the add-in read them: they tell a refusal (a code)
// from a CAM application that broke down in the call (an RPC status).
void LogPublishResult(const PublishCall& call) {
    if (!call.name) {
        LogDetail(L"no CAM document, so no publish method was called");
        return;
    }
    std::wstring outcome = L"publish error code " + std::to_wstring(call.error_code);
    if (call.error_code == kNoPublishErrorCode) outcome += L" (none given)";
    outcome += call.succeeded == VARIANT_FALSE ? L", succeeded flag false" : L", succeeded flag true";
    LogCallResult(call.name, call.status, outcome);
}

// PublishVerranoFileRef by name, with the entries as one array (or the empty variant for none).
HRESULT CallPublishWithReferences(TXDoc* document, DISPID id, std::vector<ComPtr<IDispatch>>& entries,
                                  BSTR output_path, VARIANT_BOOL include_cam_data, VARIANT_BOOL controller_flag,
                                  VARIANT_BOOL template_flag, PublishCall& call) {
    UniqueVariant files = BuildDispatchArrayVariant(entries);
    VARIANT path;
    ::VariantInit(&path);
    V_VT(&path) = VT_BSTR;
    V_BSTR(&path) = output_path;
    VARIANT error_code;
    ::VariantInit(&error_code);
    V_VT(&error_code) = VT_BYREF | VT_I4;
    V_I4REF(&error_code) = &call.error_code;
    VARIANT succeeded;
    ::VariantInit(&succeeded);
    V_VT(&succeeded) = VT_BYREF | VT_BOOL;
    V_BOOLREF(&succeeded) = &call.succeeded;
    // Borrowed: the path belongs to the caller, the array to files, which releases it afterwards.
    std::array<VARIANT, 7> arguments = {path,  BoolVariant(include_cam_data), BoolVariant(controller_flag),
                                        BoolVariant(template_flag), *files.get(), error_code, succeeded};
    return InvokeMethod(document, id, arguments, nullptr);
}

}  // namespace

void RunPublishAttempt(const PublishAttempt& attempt) {
    // From the press on, boxes included: a Publish command run from one of them must not reach in.
    CamCommandScope command;
    LogMessage(L"Publish button clicked");
    ResourceLibraryScope scope;
    const OutputFileContext context{attempt.last_browsed_path, attempt.document_path, &attempt.reference_files};
    if (!ValidateOutputFile(attempt.output_path, context)) return;

    const HRESULT status = PublishVerranoFile(attempt.cam.get(), attempt.reference_files, attempt.output_path,
                                              VARIANT_TRUE, attempt.controller_flag, attempt.template_flag);
    if (FAILED(status)) {
        ClosePage(attempt.page.get());
        return;
    }
    LogMessage(L"Succeesfully Published");
    LogMessage(L"Getting SW version of document");
    OfferToOpenResult(attempt.page.get(), attempt.cam_version, attempt.output_path);
}

bool ValidateOutputFile(const std::wstring& path, const OutputFileContext& context) {
    ResourceLibraryScope scope;
    const NVFileAndFolderUtilities utilities;
    std::wstring folder, name, extension;
    const bool split = utilities.GetFolderOfPath(path, folder) && utilities.SplitFileName(path, name, extension);
    const std::wstring file_name = name + extension;

    if (IsTooLongForClassicCalls(path, split, folder)) {
        ShowError(IDS_ERR_OUTPUT_PATH_TOO_LONG);
        return false;
    }
    // The CAM application writes the file in its own process, whose current drive and folder are
    // not ours: a path that leans on them would be tested here and written somewhere else.
    if (!IsFullyQualifiedPath(folder) || !FolderExists(folder) || name.empty() ||
        HasCharacterNotAllowedInFileName(file_name)) {
        ShowError(IDS_ERR_OUTPUT_FOLDER);
        return false;
    }
    // A device takes the package and keeps nothing, and a folder is no file: either would pass
    // the tests below and end in a publish reported as done with no package anywhere.
    if (IsReservedDeviceName(file_name) || FolderExists(path)) {
        ShowError(IDS_ERR_OUTPUT_NOT_WRITABLE);
        return false;
    }
    if (!context.document_path.empty() && NameTheSameFile(path, context.document_path)) {
        ShowError(IDS_ERR_OUTPUT_IS_DOCUMENT);
        return false;
    }
    // The package would carry the old copy of itself.
    if (const ReferanceFileParams* itself = ReferenceFileAt(context.reference_files, path)) {
        NVMessageBox box(MessageBoxKind::Error);
        IgnoreResult(box.ShowMessageBoxById(IDS_ERR_REFERENCE_IS_OUTPUT, {itself->FilePath}), "a box with one button");
        return false;
    }
    const bool exists = FileExists(path);
    if (exists && !CanOpenForWriting(path)) {
        ShowError(IDS_ERR_OUTPUT_NOT_WRITABLE);
        return false;
    }
    if (!utilities.CanWriteToFolder(folder)) {
        ShowError(IDS_ERR_OUTPUT_NOT_WRITABLE);
        return false;
    }
    // A file chosen in the save-as dialog was asked about there already.
    if (exists && path != context.last_browsed_path) {
        return NVMessageBox(MessageBoxKind::WarningYesNo).ShowMessageBoxById(IDS_ASK_OVERWRITE, {path}) != IDNO;
    }
    return true;
}

HRESULT PublishVerranoFile(ITXApp* cam, const ReferenceFileList& reference_files, const std::wstring& output_path,
                           VARIANT_BOOL include_cam_data, VARIANT_BOOL controller_flag, VARIANT_BOOL template_flag) {
    CamCommandScope command;
    UserCamCallScope calls;
    auto work = std::make_shared<PublishWork>();
    work->application = cam;
    work->reference_files = reference_files;
    work->path = MakeBstr(output_path);
    const std::optional<std::pair<bool, HRESULT>> fetched = calls.Get([work] {
        HRESULT status = S_OK;
        work->document = GetCamDocument(work->application, status);
        return std::make_pair(bool(work->document), status);
    });
    const bool have_document = fetched && fetched->first;
    const HRESULT document_status = fetched ? fetched->second : RPC_E_CALL_CANCELED;
    LogMessage(L"Calling Publish API");
    LogDetail(L"output path " + output_path + L", reference files: " + std::to_wstring(reference_files.size()));
    PublishCall call;
    try {
        // Without a document there is nothing to call: the publish failed, with no code, or
        // with the status of a CAM application that is gone.
        if (!have_document && IsCamServerFailure(document_status)) call.status = document_status;
        if (have_document) {
            const bool with_references =
                Guarded(calls, [work] { return FindDispatchId(work->document.get(), L"PublishVerranoFileRef", work->id); })
                    .value_or(false);
            if (!with_references) {
                // An older CAM application: the package goes out without the reference files.
                call.name = L"CamPublishVerranoFile";
                if (!reference_files.empty() && !calls.GaveUpHere()) {
                    LogDetail(L"the CAM application has no PublishVerranoFileRef, reference files left out: " +
                              std::to_wstring(reference_files.size()));
                    IgnoreResult(NVMessageBox(MessageBoxKind::Information).ShowMessageBoxById(IDS_REF_FILES_UNSUPPORTED),
                                 "a box with one button");
                }
                WaitCursor wait;
                call = Guarded(calls, [work, call, include_cam_data, controller_flag, template_flag]() mutable {
                           call.status = work->document->CamPublishVerranoFile(work->path.get(), include_cam_data,
                                                                              controller_flag, template_flag,
                                                                              &call.error_code, &call.succeeded);
                           return call;
                       }).value_or(Cancelled(call));
            } else {
                call.name = L"PublishVerranoFileRef";
                std::optional<WaitCursor> wait(std::in_place);
                const std::optional<ReferenceEntryFailure> failure = Guarded(calls, [work] {
                    return MakeReferenceEntries(work->document.get(), work->reference_files, work->entries);
                });
                // A user who gave up while the entries were made reads that the CAM application
                // stopped responding, as for any entry the server broke down in.
                if (!failure || failure->file) {
                    wait.reset();
                    ReleaseOnCamThread(calls, work);
                    ReportReferenceEntryFailure(failure.value_or(ReferenceEntryFailure{nullptr, RPC_E_CALL_CANCELED}));
                    return E_FAIL;
                } else {
                    call = Guarded(calls, [work, call, include_cam_data, controller_flag, template_flag]() mutable {
                               call.status = CallPublishWithReferences(work->document.get(), work->id, work->entries,
                                                                       work->path.get(), include_cam_data,
                                                                       controller_flag, template_flag, call);
                               return call;
                           }).value_or(Cancelled(call));
                }
            }
        }
        ReleaseOnCamThread(calls, work);
        if (FAILED(call.status) || call.succeeded == VARIANT_FALSE) {
            LogMessage(L"Publish API failed");
            LogPublishResult(call);
            // A CAM application that died or stopped answering in the call is told as such, as
            // the connection tells it, with the status in the log.
            if (IsCamServerFailure(call.status))
                ReportCamServerFailure(call.status);
            else
                ShowPublishError(call.error_code);
            call.status = E_FAIL;
        }
    } catch (...) {
        ReleaseOnCamThread(calls, work);
        call.error_code = kPublishCrashedErrorCode;
        ShowPublishError(call.error_code);
        LogMessage(L"Publish API crashed. Unable to Publish on this part.");
        LogDetail(CurrentExceptionText() + L" in the CAM application, publishing through " +
                  (call.name ? call.name : L"no method yet"));
        call.status = E_FAIL;
    }
    return call.status;
}

void ShowPublishError(long error_code) {
    ResourceLibraryScope scope;
    const bool known = error_code >= 1 && error_code <= kPublishCrashedErrorCode;
    const UINT id = known ? IDS_PUBLISH_ERROR_BASE + static_cast<UINT>(error_code) : IDS_ERR_PUBLISH_FAILED;
    std::wstring text = LoadResourceString(id);
    // A library that lacks a code's text still says that the publish failed.
    if (text.empty()) text = LoadResourceString(IDS_ERR_PUBLISH_FAILED);
    IgnoreResult(NVMessageBox(MessageBoxKind::Error).ShowMessageBox(text), "a box with one button");
}

void OfferToOpenResult(IHostPropertyManagerPage* page, CamYear cam_version, const std::wstring& output_path) {
    ResourceLibraryScope scope;
    const std::wstring folder = GetViewerInstallFolder(cam_version);
    // No folder (none registered, or one that is not fully qualified) means no viewer:
    // "\TXVerrano.exe" would be whatever program sits at the root of the current drive.
    const std::wstring viewer = folder.empty() ? std::wstring() : folder + L"\\" + kViewerFileName;
    const bool show_folder = [&] {
        if (!viewer.empty() && FileExists(viewer)) {
            NVMessageBox box(MessageBoxKind::InformationYesNoCancel);
            box.SetButtonTexts(LoadResourceString(IDS_BTN_OPEN_IN_VIEWER), LoadResourceString(IDS_BTN_SHOW_IN_FOLDER),
                               LoadResourceString(IDS_BTN_CLOSE));
            const int answer = box.ShowMessageBoxById(IDS_ASK_OPEN_RESULT, {output_path});
            if (answer == IDYES)
                IgnoreResult(ui::ShellStartProgram(viewer, L"\"" + output_path + L"\""),
                             "the package is written either way");
            return answer == IDNO;
        }
        NVMessageBox box(MessageBoxKind::InformationYesNo);
        box.SetButtonTexts(LoadResourceString(IDS_BTN_SHOW_IN_FOLDER), LoadResourceString(IDS_BTN_CLOSE));
        return box.ShowMessageBoxById(IDS_ASK_OPEN_RESULT, {output_path}) == IDYES;
    }();
    if (show_folder) IgnoreResult(ui::ShellShowInFolder(output_path), "the package is written either way");
    ClosePage(page);
}

}  // namespace vrp
