#include "addin/CVerranoPublisherAddin.h"

#include "support/ResourceLibraryScope.h"
#include "addin/CBitmapHandler.h"
#include "bridge/CamDocument.h"
#include "bridge/CamServerFailure.h"
#include "bridge/TemplateSettings.h"
#include "com/ResultPolicy.h"
#include "com/ComErrors.h"
#include "com/Strings.h"
#include "com/ThisModule.h"
#include "support/AboutDlg.h"
#include "support/DiagnosticLog.h"
#include "support/DiagnosticLogDetails.h"
#include "support/NVMessageBox.h"
#include "support/Tutorial.h"
#include "publish/CamCallsWithUser.h"
#include "publish/CamOutcomeBoxes.h"
#include "publish/WaitCursor.h"
#include "ui/MainWindow.h"
#include "ResourceIds.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

namespace vrp {
namespace {

HRESULT AlwaysEnabled(long* status) noexcept {
    if (!status) return E_POINTER;
    *status = 1;
    return S_OK;
}

std::wstring OrNone(const std::wstring& text) { return text.empty() ? std::wstring(L"(none)") : text; }

// The folder of a library below lang\: "english" for ...\lang\english\VRPRes.dll.
std::wstring LanguageFolderOf(const std::wstring& library_path) {
    const size_t file = library_path.find_last_of(L'\\');
    if (file == std::wstring::npos || file == 0) return {};
    const size_t separator = library_path.find_last_of(L'\\', file - 1);
    const size_t start = separator == std::wstring::npos ? 0 : separator + 1;
    return library_path.substr(start, file - start);
}

// What support asks first: which add-in ran, under which host, and with which texts (the
// library of the host's language, or the one taken instead when it is missing).
void LogConnectionDetails(const std::wstring& host_revision) {
    const std::wstring version = ModuleFileVersion(ThisModule());
    LogDetail(L"add-in file version " + (version.empty() ? std::wstring(L"unknown") : version) + L", " +
              ModulePath(ThisModule()));
    const std::wstring& language = CurrentLanguageName();
    LogDetail(L"host revision " + OrNone(host_revision) + L", language " + OrNone(language));
    const std::wstring library = ResourceLibraryPath();
    LogDetail(L"language library: " + OrNone(language) + L" asked, " +
              (library.empty() ? std::wstring(L"none loaded (the add-in's own texts)")
                               : OrNone(LanguageFolderOf(library)) + L" loaded, " + library));
}

// Whichever way the command ends, the session goes on the CAM thread: the last release of a
// proxy is a call to a server that may have stopped answering.
struct ReleasedOnCamThread {
    std::shared_ptr<CamSession>& session;
    ~ReleasedOnCamThread() {
        UserCamCallScope calls;
        calls.Release(session, LetGoOfCamObjects);
    }
};

// Asks the user whether to go on when the active document is in the state that asks; the
// command's answer when it ends here, nothing when it goes on.
std::optional<HRESULT> AskAboutDocumentState(ISldWorks* host_application) {
    ComPtr<IDispatch> active;
    HRESULT hr = host_application->HostGetActiveDocumentDispatch(active.put());
    if (FAILED(hr)) return hr;
    if (!active) return std::nullopt;
    ComPtr<IHostModelDoc> document;
    hr = active.query(document);
    if (FAILED(hr)) return hr;
    // A query that fails leaves the yes in place: the user is asked rather than not.
    VARIANT_BOOL state = VARIANT_TRUE;
    IgnoreResult(document->HostQueryActiveDocumentState(&state), kOutParameterIsTheAnswer);
    if (state != VARIANT_FALSE &&
        NVMessageBox(MessageBoxKind::WarningYesNo).ShowMessageBoxById(IDS_ASK_DOCUMENT_STATE) == IDNO)
        return S_OK;
    return std::nullopt;
}

// The CAM release year the page and the publish go by; false, with the user told, when the CAM
// server failed on the way.
bool ReadCamRelease(CamSession& cam) {
    HRESULT version_status = S_OK;
    {
        UserCamCallScope calls;
        const std::optional<CamAnswer<CamYear>> version =
            calls.Get([application = cam.application.get()] { return GetCamVersion(application); });
        cam.release.year = version ? version->value_or(kUnknownCamYear) : kUnknownCamYear;
        version_status = version ? version->failure() : RPC_E_CALL_CANCELED;
    }
    if (IsCamServerFailure(version_status)) {
        ReportCamServerFailure(version_status);
        return false;
    }
    return true;
}

}  // namespace

HRESULT CVerranoPublisherAddin::ConnectToHost(IDispatch* host, long cookie, VARIANT_BOOL* connected) noexcept try {
    // Whatever way this ends, the host never reads a flag it left uninitialised as "connected".
    if (connected) *connected = VARIANT_FALSE;
    // Connected again without a disconnection: the new connection's context replaces the old.
    connection_ = std::make_unique<ConnectionContext>();
    OpenDiagnosticLog();

    ComPtr<IHostConnection> connection = TryQuery<IHostConnection>(host);
    // Looked at only for the log: the application itself says whether the call gave one.
    const HRESULT application_status =
        connection ? connection->HostGetApplicationInterface(host_application_.put()) : E_NOINTERFACE;
    if (!host_application_) {
        LogMessage(L"Unable to get ISldWorks");
        if (connection)
            LogCallResult(L"HostGetApplicationInterface", application_status);
        else
            LogDetail(L"the host object has no IHostConnection");
        // A host that gives up here may never disconnect: the file must not stay open until
        // the DLL unloads.
        CloseDiagnosticLog();
        connection_.reset();
        return E_FAIL;
    }

    SetCurrentLanguageName(GetLanguageName());
    addin_cookie_ = cookie;
    TraceIfFailed(host_application_->HostGetCommandManager(addin_cookie_, command_manager_.put()),
                  L"HostGetCommandManager");

    // The host keeps the module handle only as a 32-bit value.
    const long module_handle = static_cast<long>(reinterpret_cast<std::uintptr_t>(ThisModule()));
    VARIANT_BOOL accepted = VARIANT_FALSE;
    TraceIfFailed(host_application_->HostSetAddinCallbacks(module_handle, static_cast<IVerranoPublisherAddin*>(this),
                                                           addin_cookie_, &accepted),
                  L"HostSetAddinCallbacks");

    UniqueBstr revision;
    IgnoreResult(host_application_->HostGetRevisionNumber(revision.put()), "no revision reads as major version 0");
    host_major_version_ = ParseHostMajorVersion(ToWstring(revision.get()));

    RegisterCommandSet();
    CreatePublishPage();
    SyncTemplateFolderSetting();
    StartEventSinks();  // its result leaves the connection reported as made
    LogConnectionDetails(ToWstring(revision.get()));

    if (connected) *connected = VARIANT_TRUE;
    return S_OK;
} catch (...) {
    return HResultFromCurrentException();
}

HRESULT CVerranoPublisherAddin::DisconnectFromHost(VARIANT_BOOL* disconnected) noexcept try {
    // Set before anything can fail, like ConnectToHost's flag.
    if (disconnected) *disconnected = VARIANT_FALSE;
    CloseDiagnosticLog();
    UnregisterCommandSet();
    DestroyPublishPage();
    const bool sinks_stopped = StopEventSinks();
    if (disconnected) *disconnected = sinks_stopped ? VARIANT_TRUE : VARIANT_FALSE;
    command_manager_.reset();
    host_application_.reset();
    connection_.reset();
    return S_OK;
} catch (...) {
    return HResultFromCurrentException();
}

void CVerranoPublisherAddin::RegisterCommandSet() {
    command_set_.Register(command_manager_.get());
    command_set_registered_ = true;
}

void CVerranoPublisherAddin::UnregisterCommandSet() {
    if (!command_set_registered_) return;
    command_set_.Unregister(command_manager_.get());
    command_set_registered_ = false;
}

void CVerranoPublisherAddin::CreatePublishPage() {
    DestroyPublishPage();  // connected again without a disconnection: the earlier page goes first
    publish_page_ = Make<CUserPropertyManagerPage>();
    publish_page_->AttachToAddin(this);
}

void CVerranoPublisherAddin::DestroyPublishPage() {
    if (!publish_page_) return;
    publish_page_->DetachFromAddin();
    publish_page_.reset();
}

ComPtr<IBitmapHandler> CVerranoPublisherAddin::CreateBitmapHandler() { return Make<CBitmapHandler>(); }

HRESULT CVerranoPublisherAddin::UI_TB_PublishVerrano() noexcept try {
    if (!host_application_) return E_UNEXPECTED;  // called outside a connection
    // Run from one of a command's boxes (the Wait / Cancel question among them), a second CAM
    // session would queue its calls behind the ones that box waits for.
    if (CamCommandScope::Running()) return S_FALSE;
    ui::OwnerWindowScope owner;
    LogMessage(L"Publishing for:" + GetActiveDocumentPath());
    ResourceLibraryScope scope;
    // Starting the CAM application and asking it about the document take a while.
    WaitCursor waiting;

    CamCommandScope command;
    // The CAM application and the document it is asked about are kept for the command: the
    // user cannot change the CAM document while it runs.
    std::shared_ptr<CamSession> cam = ConnectToCamApplication();
    if (!cam->application) return E_FAIL;
    const ReleasedOnCamThread release_session{cam};

    if (const std::optional<HRESULT> ended = AskAboutDocumentState(host_application_.get())) return *ended;
    if (!CheckDocumentPublishable(*cam)) return E_FAIL;
    if (!ReadCamRelease(*cam)) return E_FAIL;
    LogMessage(L"Showing Publish UI");
    if (publish_page_) publish_page_->ShowForPublish(*cam);
    return 1;
} catch (...) {
    return HResultFromCurrentException();
}

HRESULT CVerranoPublisherAddin::UI_TB_PublishVerranosUpdate(long* status) noexcept { return AlwaysEnabled(status); }
HRESULT CVerranoPublisherAddin::UI_TB_Tutorial() noexcept try {
    ui::OwnerWindowScope owner;
    ResourceLibraryScope scope;
    OpenTutorial(CurrentLanguageName());
    return S_OK;
} catch (...) {
    return HResultFromCurrentException();
}

HRESULT CVerranoPublisherAddin::UI_TB_TutorialUpdate(long* status) noexcept { return AlwaysEnabled(status); }
HRESULT CVerranoPublisherAddin::UI_TB_About() noexcept try {
    ui::OwnerWindowScope owner;
    ShowAboutDialog();  // whatever the dialog answers, the command succeeded
    return S_OK;
} catch (...) {
    return HResultFromCurrentException();
}

HRESULT CVerranoPublisherAddin::UI_TB_AboutUpdate(long* status) noexcept { return AlwaysEnabled(status); }

std::wstring CVerranoPublisherAddin::GetLanguageName() const {
    std::wstring language = L"english";
    if (!host_application_) return language;
    UniqueBstr name;
    IgnoreResult(host_application_->HostGetLanguageName(name.put()), kOutParameterIsTheAnswer);
    // An empty name still replaces the default: the library lookup then falls back to english.
    if (name) language = ToWstring(name.get());
    return language;
}

std::wstring CVerranoPublisherAddin::GetActiveDocumentPath() const {
    if (!host_application_) return {};
    ComPtr<IHostModelDoc> document;
    IgnoreResult(host_application_->HostGetActiveDocument(document.put()), kOutParameterIsTheAnswer);
    if (!document) return {};

    UniqueBstr path;
    IgnoreResult(document->HostGetDocumentPathName(path.put()), kOutParameterIsTheAnswer);
    std::wstring text = ToWstring(path.get());
    if (text.empty()) {
        // Never saved: the host's working folder followed directly by the document's title.
        UniqueBstr folder, title;
        IgnoreResult(host_application_->HostGetWorkingDirectory(folder.put()), kOutParameterIsTheAnswer);
        IgnoreResult(document->HostGetDocumentTitle(title.put()), kOutParameterIsTheAnswer);
        text = ToWstring(folder.get()) + ToWstring(title.get());
    }
    return text;
}

unsigned short CVerranoPublisherAddin::GetHostTypeLibraryMajor() const noexcept {
    return host_major_version_ >= 14 ? static_cast<unsigned short>(host_major_version_) : 0;
}

long CVerranoPublisherAddin::ParseHostMajorVersion(const std::wstring& revision) {
    // The revision text is read the way the host's own tools read it: narrowed to the thread's
    // code page, then the leading decimal number.
    const int size = ::WideCharToMultiByte(CP_THREAD_ACP, 0, revision.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return 0;
    std::string narrow(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_THREAD_ACP, 0, revision.c_str(), -1, narrow.data(), size, nullptr, nullptr);
    return std::strtol(narrow.c_str(), nullptr, 10);
}

}  // namespace vrp
