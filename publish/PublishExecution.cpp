#include "publish/PublishExecution.h"

#include "bridge/CamDocument.h"
#include "bridge/CamServerFailure.h"
#include "bridge/DispatchByName.h"
#include "bridge/PublishCallArguments.h"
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

void LogRefusedOutputPath(const wchar_t* test, const std::wstring& path) {
    LogDetail(std::wstring(L"output path refused, ") + test + L": " + path);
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

// An existing file opened with the access while others may read and write it, and closed at once.
bool CanOpenExisting(const std::wstring& path, DWORD access) {
    UniqueFileHandle file(::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return bool(file);
}

bool CanOpenForWriting(const std::wstring& path) { return CanOpenExisting(path, GENERIC_READ | GENERIC_WRITE); }

// What one publish works with on the CAM thread. Shared with the calls made there, so that a
// call the user gave up on still has it; this thread reads nothing of it but what a call hands
// back.
struct PublishWork {
    ITXApp* application = nullptr;  // borrowed: the request lets go of it on the CAM thread
    ComPtr<IDispatch> document;  // as it came: the calls by id need no query for TXDoc
    DISPID id = DISPID_UNKNOWN;
    std::vector<ComPtr<IDispatch>> entries;
    ReferenceFileList reference_files;
    UniqueBstr path;
    PublishOptions options;
};

// Calls into the CAM application run on the CAM thread with its hardware faults turned into
// SE_Exception, which comes back here. The boxes are shown outside, on this thread: their modal
// loops run the host's window code, whose faults and calls are the host's own business.
template <class Call>
auto Guarded(CamCallScope& calls, Call call) {
    return calls.Get([call = std::move(call)]() mutable { return FaultGuarded(call); });
}

// The publish's CAM objects go before its result is shown, on the CAM thread: a server that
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
ReferenceEntryFailure MakeReferenceEntries(IDispatch* document, const ReferenceFileList& files,
                                           std::vector<ComPtr<IDispatch>>& entries) {
    ReferenceEntryFailure failure;
    for (const ReferanceFileParams& file : files) {
        CamAnswer<CamReferenceFileEntry> entry = CreateReferenceFileParams(document);
        if (!entry.has_value()) return {&file, entry.failure()};
        if (!SetEntryValue(entry->SetOption(file.Option == 1 ? VARIANT_TRUE : VARIANT_FALSE), L"CamRefFileSetOption",
                           file, failure) ||
            !SetEntryValue(entry->SetText(file.Text), L"CamRefFileSetText", file, failure) ||
            !SetEntryValue(entry->SetPath(file.FilePath), L"CamRefFileSetPath", file, failure) ||
            !SetEntryValue(entry->SetFileTime(file.FileTime), L"CamRefFileSetFileTime", file, failure))
            return failure;
        entries.push_back(entry->Dispatch());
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
    PublishAnswer answer{kNoPublishErrorCode, VARIANT_TRUE};
    const wchar_t* name = nullptr;  // the CAM method called; null while none was
};

// A publish call the user gave up on.
PublishCall Cancelled(PublishCall call) {
    call.status = RPC_E_CALL_CANCELED;
    return call;
}

// Why a call that failed with the status of a CAM server failure handed back no answers.
const wchar_t* NoAnswersBecause(HRESULT status) {
    switch (status) {
    case RPC_E_CALL_CANCELED:
        return L"the user gave up waiting for the CAM server, no error code or succeeded flag came back";
    case RPC_E_SERVERFAULT: return L"the CAM server failed inside the call, no error code or succeeded flag came back";
    default: return L"the CAM server ended during the call";
    }
}

// The answers of a failed publish as the add-in read them: they tell a refusal (a code) from a
// CAM application that broke down in the call (an RPC status), which returned neither the code
// nor the flag.
void LogPublishResult(const PublishCall& call) {
    if (!call.name) {
        LogDetail(L"no CAM document, so no publish method was called");
        return;
    }
    if (IsCamServerFailure(call.status)) {
        LogCallResult(call.name, call.status, NoAnswersBecause(call.status));
        return;
    }
    std::wstring outcome = L"publish error code " + std::to_wstring(call.answer.error_code);
    if (call.answer.error_code == kNoPublishErrorCode) outcome += L" (none given)";
    outcome += call.answer.succeeded == VARIANT_FALSE ? L", succeeded flag false" : L", succeeded flag true";
    LogCallResult(call.name, call.status, outcome);
}

// "controller C:\Machines\Mill.ctl", "controller not asked for", or that the page named none.
std::wstring PackageFileText(const wchar_t* what, bool asked_for, const std::wstring& path) {
    if (!asked_for) return std::wstring(what) + L" not asked for";
    if (path.empty()) return std::wstring(what) + L" asked for, none named on the page";
    return std::wstring(what) + L" " + path;
}

bool CanOpenForReading(const std::wstring& path) { return CanOpenExisting(path, GENERIC_READ); }

// The file a refusal for an unreadable file names: the controller, the template, or the first
// reference file that does not open here either.
void LogUnreadableFile(long error_code, const NamedPackageFiles& named, const ReferenceFileList& reference_files) {
    const std::wstring code = L"publish error code " + std::to_wstring(error_code);
    const auto path_or_none = [](const std::wstring& path) { return path.empty() ? L"none named on the page" : path; };
    switch (error_code) {
    case kControllerUnreadableErrorCode:
        LogDetail(code + L" names the controller: " + path_or_none(named.controller_path));
        return;
    case kTemplateUnreadableErrorCode:
        LogDetail(code + L" names the template: " + path_or_none(named.template_path));
        return;
    case kReferenceFileUnreadableErrorCode:
        for (const ReferanceFileParams& file : reference_files) {
            if (!CanOpenForReading(file.FilePath)) {
                LogDetail(code + L" names a reference file, this one does not open for reading: " + file.FilePath);
                return;
            }
        }
        LogDetail(code + L" names a reference file, yet each of them opens for reading here: " +
                  std::to_wstring(reference_files.size()));
        return;
    default: return;
    }
}

// The document of the active part, fetched on the CAM thread, and the status of a fetch that
// failed (RPC_E_CALL_CANCELED when the user gave up on it).
HRESULT FetchCamDocument(UserCamCallScope& calls, const std::shared_ptr<PublishWork>& work) {
    const std::optional<HRESULT> fetched = calls.Get([work] {
        CamAnswer<ComPtr<IDispatch>> document = GetCamDocumentDispatch(work->application);
        const HRESULT failure = document.failure();
        work->document = std::move(document).value_or(nullptr);
        return work->document ? S_OK : (SUCCEEDED(failure) ? E_FAIL : failure);
    });
    return fetched.value_or(RPC_E_CALL_CANCELED);
}

// Yes when the CAM document takes reference files (a newer CAM application); the id is kept.
bool FindPublishWithReferences(UserCamCallScope& calls, const std::shared_ptr<PublishWork>& work) {
    return Guarded(calls, [work] {
               // Asked for by name before any entry is made: an older CAM application without it
               // is told about and gets no entries.
               const CamAnswer<DISPID> id = FindDispatchId(work->document.get(), L"PublishVerranoFileRef");
               work->id = id.value_or(DISPID_UNKNOWN);
               return id.has_value();
           }).value_or(false);
}

// An older CAM application: the package goes out without the reference files, which the user is
// told first.
PublishCall PublishWithoutReferences(UserCamCallScope& calls, const std::shared_ptr<PublishWork>& work,
                                     PublishCall call) {
    if (!work->reference_files.empty() && !calls.GaveUpHere()) {
        LogDetail(L"the CAM application has no PublishVerranoFileRef, reference files left out: " +
                  std::to_wstring(work->reference_files.size()));
        IgnoreResult(NVMessageBox(MessageBoxKind::Information).ShowMessageBoxById(IDS_REF_FILES_UNSUPPORTED),
                     "a box with one button");
    }
    WaitCursor wait;
    return Guarded(calls, [work, call]() mutable {
               // Only an older CAM application takes this road: its document is asked for the
               // interface whose vtable has the call.
               ComPtr<TXDoc> document;
               call.status = work->document.query(document);
               if (FAILED(call.status)) return call;
               const PublishCallArguments arguments(work->path.get(), work->options);
               call.status = arguments.CallCamPublishVerranoFile(document.get(), call.answer);
               return call;
           }).value_or(Cancelled(call));
}

// The entries of the reference files, then PublishVerranoFileRef by name with them as one array
// (or the empty variant for none). None when an entry could not be made: that was reported, and
// nothing was published.
std::optional<PublishCall> PublishWithReferences(UserCamCallScope& calls, const std::shared_ptr<PublishWork>& work,
                                                 PublishCall call) {
    std::optional<WaitCursor> wait(std::in_place);
    const std::optional<ReferenceEntryFailure> failure = Guarded(
        calls, [work] { return MakeReferenceEntries(work->document.get(), work->reference_files, work->entries); });
    // A user who gave up while the entries were made reads that the CAM application stopped
    // responding, as for any entry the server broke down in.
    if (!failure || failure->file) {
        wait.reset();
        ReleaseOnCamThread(calls, work);
        ReportReferenceEntryFailure(failure.value_or(ReferenceEntryFailure{nullptr, RPC_E_CALL_CANCELED}));
        return std::nullopt;
    }
    return Guarded(calls, [work, call]() mutable {
               UniqueVariant files = BuildDispatchArrayVariant(work->entries);
               const PublishCallArguments arguments(work->path.get(), work->options);
               std::array<VARIANT, 7> by_name = arguments.PublishVerranoFileRefArguments(*files.get(), call.answer);
               call.status = InvokeMethod(work->document.get(), work->id, by_name, nullptr);
               return call;
           }).value_or(Cancelled(call));
}

// A refusal or a CAM application that broke down in the call: E_FAIL once the user was told.
HRESULT ReportPublishOutcome(const PublishCall& call, const NamedPackageFiles& named,
                             const ReferenceFileList& reference_files) {
    if (SUCCEEDED(call.status) && call.answer.succeeded != VARIANT_FALSE) return call.status;
    LogMessage(L"Publish API failed");
    LogPublishResult(call);
    // A CAM application that died or stopped answering in the call is told as such, as the
    // connection tells it, with the status in the log.
    if (IsCamServerFailure(call.status)) {
        ReportCamServerFailure(call.status);
    } else {
        if (call.name) LogUnreadableFile(call.answer.error_code, named, reference_files);
        ShowPublishError(call.answer.error_code);
    }
    return E_FAIL;
}

// A publish whose CAM call raised an exception (a hardware fault in the CAM's code among them).
void ReportCrashedPublish(const wchar_t* method) {
    ShowPublishError(kPublishCrashedErrorCode);
    LogMessage(L"Publish API crashed. Unable to Publish on this part.");
    LogDetail(CurrentExceptionText() + L" in the CAM application, publishing through " +
              (method ? method : L"no method yet"));
}

}  // namespace

void RunPublishRequest(const PublishRequest& request) {
    // From the press on, boxes included: a Publish command run from one of them must not reach in.
    CamCommandScope command;
    LogMessage(L"Publish button clicked");
    ResourceLibraryScope scope;
    const OutputFileContext context{request.last_browsed_path, request.document_path, &request.reference_files};
    if (!ValidateOutputFile(request.output_path, context)) return;

    const HRESULT status =
        PublishVerranoFile(request.cam.get(), request.reference_files, request.output_path, request.options,
                           request.named_files);
    if (FAILED(status)) {
        ClosePage(request.page.get());
        return;
    }
    LogMessage(L"Succeesfully Published");
    LogMessage(L"Getting SW version of document");
    OfferToOpenResult(request.page.get(), request.cam_release, request.output_path);
}

bool ValidateOutputFile(const std::wstring& path, const OutputFileContext& context) {
    ResourceLibraryScope scope;
    const NVFileAndFolderUtilities utilities;
    std::wstring folder, name, extension;
    const bool split = utilities.GetFolderOfPath(path, folder) && utilities.SplitFileName(path, name, extension);
    const std::wstring file_name = name + extension;
    // Support reads which test refused the path, and the path, before the box the user reads.
    const auto refused = [&path](const wchar_t* test, UINT box) {
        LogRefusedOutputPath(test, path);
        ShowError(box);
        return false;
    };

    if (IsTooLongForClassicCalls(path, split, folder))
        return refused(L"too long for the classic file calls", IDS_ERR_OUTPUT_PATH_TOO_LONG);
    // The CAM application writes the file in its own process, whose current drive and folder are
    // not ours: a path that leans on them would be tested here and written somewhere else.
    if (!IsFullyQualifiedPath(folder)) return refused(L"the folder is not a full path", IDS_ERR_OUTPUT_FOLDER);
    if (!FolderExists(folder)) return refused(L"the folder does not exist", IDS_ERR_OUTPUT_FOLDER);
    if (name.empty()) return refused(L"no file name", IDS_ERR_OUTPUT_FOLDER);
    if (HasCharacterNotAllowedInFileName(file_name))
        return refused(L"a character no file name may hold", IDS_ERR_OUTPUT_FOLDER);
    // A device takes the package and keeps nothing, and a folder is no file: either would pass
    // the tests below and end in a publish reported as done with no package anywhere.
    if (IsReservedDeviceName(file_name)) return refused(L"a device name", IDS_ERR_OUTPUT_NOT_WRITABLE);
    if (FolderExists(path)) return refused(L"an existing folder", IDS_ERR_OUTPUT_NOT_WRITABLE);
    if (!context.document_path.empty() && NameTheSameFile(path, context.document_path))
        return refused(L"the active document's own file", IDS_ERR_OUTPUT_IS_DOCUMENT);
    // The package would carry the old copy of itself.
    if (const ReferanceFileParams* itself = ReferenceFileAt(context.reference_files, path)) {
        LogRefusedOutputPath(L"one of the reference files", path);
        NVMessageBox box(MessageBoxKind::Error);
        IgnoreResult(box.ShowMessageBoxById(IDS_ERR_REFERENCE_IS_OUTPUT, {itself->FilePath}), "a box with one button");
        return false;
    }
    const bool exists = FileExists(path);
    if (exists && !CanOpenForWriting(path))
        return refused(L"an existing file that cannot be opened for writing", IDS_ERR_OUTPUT_NOT_WRITABLE);
    if (!utilities.CanWriteToFolder(folder))
        return refused(L"the folder cannot be written", IDS_ERR_OUTPUT_NOT_WRITABLE);
    // A file chosen in the save-as dialog was asked about there already.
    if (exists && path != context.last_browsed_path) {
        const int answer = NVMessageBox(MessageBoxKind::WarningYesNo).ShowMessageBoxById(IDS_ASK_OVERWRITE, {path});
        if (answer != IDNO) return true;
        LogRefusedOutputPath(L"an existing file the user would not overwrite", path);
        return false;
    }
    return true;
}

HRESULT PublishVerranoFile(ITXApp* cam, const ReferenceFileList& reference_files, const std::wstring& output_path,
                           const PublishOptions& options, const NamedPackageFiles& named_files) {
    CamCommandScope command;
    UserCamCallScope calls;
    auto work = std::make_shared<PublishWork>();
    work->application = cam;
    work->reference_files = reference_files;
    work->path = MakeBstr(output_path);
    work->options = options;
    const HRESULT document_status = FetchCamDocument(calls, work);
    LogMessage(L"Calling Publish API");
    LogDetail(L"output path " + output_path + L", reference files: " + std::to_wstring(reference_files.size()));
    LogDetail(PackageFileText(L"controller", options.include_controller, named_files.controller_path) + L", " +
              PackageFileText(L"template", options.include_template, named_files.template_path));
    PublishCall call;
    try {
        if (FAILED(document_status)) {
            // Without a document there is nothing to call: the publish failed, with no code, or
            // with the status of a CAM application that is gone.
            if (IsCamServerFailure(document_status)) call.status = document_status;
        } else if (!FindPublishWithReferences(calls, work)) {
            call.name = L"CamPublishVerranoFile";
            call = PublishWithoutReferences(calls, work, call);
        } else {
            call.name = L"PublishVerranoFileRef";
            const std::optional<PublishCall> answered = PublishWithReferences(calls, work, call);
            if (!answered) return E_FAIL;
            call = *answered;
        }
        ReleaseOnCamThread(calls, work);
        return ReportPublishOutcome(call, named_files, reference_files);
    } catch (...) {
        ReleaseOnCamThread(calls, work);
        ReportCrashedPublish(call.name);
        return E_FAIL;
    }
}

void ShowPublishError(long error_code) {
    ResourceLibraryScope scope;
    const bool known = error_code >= 1 && error_code <= kPublishCrashedErrorCode;
    const UINT id = known ? IDS_PUBLISH_ERROR_BASE + static_cast<UINT>(error_code) : IDS_ERR_PUBLISH_FAILED;
    UINT shown = id;
    std::wstring text = LoadResourceString(id);
    // A library that lacks a code's text still says that the publish failed.
    if (text.empty()) text = LoadResourceString(shown = IDS_ERR_PUBLISH_FAILED);
    IgnoreResult(NVMessageBox(MessageBoxKind::Error).ShowMessageBox(shown, text), "a box with one button");
}

void OfferToOpenResult(IHostPropertyManagerPage* page, const CamRelease& cam_release, const std::wstring& output_path) {
    ResourceLibraryScope scope;
    const std::wstring folder = GetViewerInstallFolder(cam_release);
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
