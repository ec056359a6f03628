#pragma once
// The CAD host stand-in as tests set it up: documents with their views, features and
// components, the language, the revision, the command manager, the PropertyManager page, event
// sources, an optional main window, the call journal, injected failures and the reference counts
// of every stand-in object.
//
// Ownership: the model holds the connection object, the application, the command manager (with
// the groups and tabs the host keeps) and the open documents (with their views, features and
// components). A PropertyManager page belongs to whoever asked for it, as a real host's page does;
// the model only knows the last one while it lives. Objects handed out to tests are borrowed.
//
// Single-threaded: the model and its objects are used on the thread that made them.
#include "com/ComPtr.h"
#include "sim/host/EventArg.h"
#include "sim/host/HostCall.h"
#include "sim/host/HostRef.h"
#include "sim/Journal.h"

#include <windows.h>
#include <oaidl.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vrp::sim {

class SimObjectBase;
class HostConnection;
class HostApplication;
class HostDocument;
class HostView;
class HostComponent;
class HostCommandManager;
class HostCommandTab;
class HostPage;
class HostTypeLibraryRegistration;
class HostPageControl;
class HostMainWindow;

struct FeatureSetup {
    std::wstring name;
    std::vector<FeatureSetup> sub_features;
};

struct DocumentSetup {
    // A document saved at path (its title is the file name), or one never saved.
    static DocumentSetup Saved(long type, std::wstring path, int views = 1) {
        DocumentSetup setup;
        setup.type = type;
        setup.path = std::move(path);
        setup.views = views;
        return setup;
    }
    static DocumentSetup Unsaved(long type, std::wstring title, int views = 1) {
        DocumentSetup setup;
        setup.type = type;
        setup.title = std::move(title);
        setup.views = views;
        return setup;
    }

    long type = 1;            // 1 part, 2 assembly, 3 drawing, anything else is answered as it is
    std::wstring path;        // empty for a document that was never saved
    std::wstring title;       // empty: the file name of path
    int views = 1;
    std::vector<FeatureSetup> features;
    bool queried_state = false;  // the answer of HostQueryActiveDocumentState
};

// What the host remembers of a command group from an earlier run.
struct StoredCommandGroupIds {
    bool found = false;
    std::vector<long> ids;
};

class HostModel {
public:
    static constexpr int kAlways = -1;

    HostModel();
    ~HostModel();
    HostModel(const HostModel&) = delete;
    HostModel& operator=(const HostModel&) = delete;

    // ---- the host
    // Null makes HostGetLanguageName answer a null string.
    void SetLanguage(std::optional<std::wstring> language) { language_ = std::move(language); }
    const std::optional<std::wstring>& Language() const noexcept { return language_; }
    // Also registers the host type library under <major>.0 for the model's lifetime (see
    // HostTypeLibrary.h).
    void SetRevision(std::wstring revision);
    const std::wstring& Revision() const noexcept { return revision_; }
    long MajorVersion() const noexcept;
    // The result of the last registration of the type library.
    HRESULT TypeLibraryRegistration() const noexcept;
    void SetWorkingDirectory(std::wstring folder) { working_directory_ = std::move(folder); }
    const std::wstring& WorkingDirectory() const noexcept { return working_directory_; }

    // A real top-level window, shown, destroyed with the model: the host's frame, which the
    // add-in finds by itself.
    HWND CreateMainWindow();
    HWND MainWindow() const noexcept;

    // ---- documents
    HostDocument* AddDocument(const DocumentSetup& setup);
    // The document leaves the host's list; it lives on while clients hold it.
    void RemoveDocument(HostDocument* document);
    std::vector<HostDocument*> Documents() const;
    // By the stem of its title: Document(L"Bracket").
    HostDocument* Document(std::wstring_view stem) const;
    void SetActiveDocument(HostDocument* document);  // null: no active document
    HostDocument* ActiveDocument() const noexcept;
    HostDocument* DocumentAfter(const HostDocument* document) const noexcept;
    HostView* AddView(HostDocument* document);
    void RemoveView(HostDocument* document, HostView* view);
    // A component of an assembly; its document (another model document) may be null.
    HostComponent* AddComponent(HostDocument* assembly, HostDocument* document);

    // ---- command manager
    void SetStoredCommandGroupIds(long group_user_id, StoredCommandGroupIds stored);
    // Null when nothing is stored for that group.
    const StoredCommandGroupIds* StoredIds(long group_user_id) const noexcept;
    void ForgetStoredIds(long group_user_id) { stored_ids_.erase(group_user_id); }
    // A tab that an earlier run left behind.
    HostCommandTab* AddCommandTab(long document_type, const std::wstring& title);
    long NextCommandId() noexcept { return next_command_id_++; }

    // ---- the objects the add-in sees (borrowed)
    HostConnection* Connection() const noexcept { return connection_.get(); }
    // What the host passes to ISwAddin::ConnectToHost.
    IDispatch* ConnectionDispatch() const noexcept;
    HostApplication* Application() const noexcept { return application_.get(); }
    HostCommandManager* CommandManager() const noexcept { return command_manager_.get(); }
    // The last page made, while anybody holds it; null otherwise.
    HostPage* Page() const noexcept { return page_; }
    HostPageControl* PageControl(long control_id) const noexcept;
    void NotePage(HostPage* page, bool alive) noexcept;

    // The callbacks given to HostSetAddinCallbacks. The host holds them until it unloads the
    // add-in: a host that is done with the add-in calls ReleaseAddinCallbacks after
    // DisconnectFromHost, or the add-in object stays alive.
    void SetAddinCallbacks(IDispatch* callbacks, long module_handle, long cookie);
    IDispatch* AddinCallbacks() const noexcept { return callbacks_.get(); }
    long AddinModuleHandle() const noexcept { return callbacks_module_; }
    long AddinCookie() const noexcept { return callbacks_cookie_; }
    void ReleaseAddinCallbacks() noexcept { callbacks_ = nullptr; }
    // What a host that shuts down does with the sinks and handlers still advised on it: lets go
    // of them without asking their owners.
    void DropOutsiders() noexcept;

    // ---- journal
    // Every call any stand-in object received, in order, named as in the host's IDL; calls on the
    // connection points themselves show as FindConnectionPoint, Advise and Unadvise with the event
    // interface's name ("DHostPartDocEvents"). Notifications and events the host sends are not
    // in it.
    const vrp::JournalEntries& Journal() const noexcept { return journal_; }
    // The name of the object that received entry i of Journal().
    const std::wstring& JournalTarget(size_t i) const { return journal_targets_.at(i); }
    // Whether entry i of Journal() went to a PropertyManager page, one of its groups or controls.
    bool IsPageObjectCall(size_t i) const {
        const std::wstring& target = JournalTarget(i);
        return target == L"page" || target.starts_with(L"pagegroup:") || target.starts_with(L"control:");
    }
    // The calls of one operation, or those one object received ("doc:Bracket").
    vrp::JournalEntries JournalOf(std::wstring_view op) const;
    vrp::JournalEntries JournalOn(std::wstring_view target) const;
    void ClearJournal() noexcept {
        journal_.clear();
        journal_targets_.clear();
    }

    // ---- injected failures: by operation name, always or for the next `times` calls. An
    // operation given as "<object>/<op>" ("view:Bracket:2/Advise") fails only on that object and
    // takes precedence over a failure of the same operation everywhere.
    void FailCall(std::wstring op, HRESULT hr, int times = kAlways);
    // Success with nothing in it: a null object, 0, an empty or null text, "no".
    void AnswerNothing(std::wstring op, int times = kAlways);
    // QueryInterface for iid on the object of that name ("doc:Bracket") answers E_NOINTERFACE, as
    // an object of a host that does not implement the interface would. IUnknown is always answered.
    void RefuseInterface(std::wstring target, const IID& iid);
    bool RefusesInterface(std::wstring_view target, REFIID iid) const noexcept;
    void ClearFailures() noexcept {
        failures_.clear();
        refused_interfaces_.clear();
    }

    // ---- reference counts
    // 0 when no object of that name lives.
    ULONG RefCount(std::wstring_view name) const;
    // Every live stand-in object with its reference count.
    std::map<std::wstring, ULONG> LiveObjects() const;
    // Objects that someone outside the host still holds, with the number of those references.
    // After a client let go of everything this is empty (or what it was before).
    std::map<std::wstring, ULONG> OutsideReferences() const;
    SimObjectBase* Find(std::wstring_view name) const;

    // ---- what a client left wrong
    struct SinkConnection {
        std::wstring source;  // "app", "doc:Bracket", "view:Bracket:1"
        std::wstring events;  // "DHostPartDocEvents"
        DWORD cookie;
    };
    // Every sink still advised on an event source of the model, closed documents and views
    // included, by source name.
    std::vector<SinkConnection> ConnectedSinks() const;
    // Releases of host objects that would have taken them below the host's own references, by
    // object name: the object was kept alive and the release noted instead. Take clears them.
    const std::map<std::wstring, int>& OverReleases() const noexcept { return over_releases_; }
    std::map<std::wstring, int> TakeOverReleases() noexcept { return std::exchange(over_releases_, {}); }
    void NoteOverRelease(const std::wstring& name);
    // A model that goes away with sinks still advised, or with over-releases noted, reports each
    // problem to the reporter: tests install one that fails the running test; the default
    // writes to stderr. Returns the reporter it replaces.
    using ProblemReporter = void (*)(const std::wstring& problem);
    static ProblemReporter SetProblemReporter(ProblemReporter reporter) noexcept;
    // For a test of the stand-in that leaves sinks advised on purpose.
    void AllowSinksLeftConnected() noexcept { sinks_may_stay_ = true; }

    // ---- events: every advised sink is invoked; the answers are theirs, in advise order
    // `named` go by name after the positional `args` (HostConnectionPoint::Fire).
    std::vector<HRESULT> FireApplicationEvent(DISPID id, const std::vector<EventArg>& args = {},
                                              const std::vector<NamedEventArg>& named = {});
    std::vector<HRESULT> FireDocumentEvent(HostDocument* document, DISPID id, const std::vector<EventArg>& args = {},
                                           const std::vector<NamedEventArg>& named = {});
    std::vector<HRESULT> FireViewEvent(HostView* view, DISPID id, const std::vector<EventArg>& args = {},
                                       const std::vector<NamedEventArg>& named = {});

    // ---- for the stand-in objects
    HostCall Enter(const std::wstring& target, std::wstring_view op, std::vector<std::wstring> args);
    std::wstring Register(SimObjectBase* object, const std::wstring& wanted_name);
    void Unregister(SimObjectBase* object) noexcept;
    DWORD NextCookie() noexcept { return next_cookie_++; }
    // "doc:Bracket" for a stand-in object, "null", or "object" for anything else.
    std::wstring ObjectText(IUnknown* object) const;
    std::wstring ObjectText(IDispatch* object) const { return ObjectText(static_cast<IUnknown*>(object)); }
    // Numbers, texts, objects as ObjectText, one-dimensional arrays as "[a, b, c]".
    std::wstring VariantText(const VARIANT& value) const;

private:
    void ReportProblems() const noexcept;

    struct Failure {
        HRESULT hr;
        bool nothing;
        int remaining;
    };

    std::optional<std::wstring> language_ = std::wstring(L"english");
    std::wstring revision_;
    std::unique_ptr<HostTypeLibraryRegistration> typelib_registration_;
    std::wstring working_directory_ = L"C:\\Users\\Public\\Documents\\";
    std::map<long, StoredCommandGroupIds> stored_ids_;
    long next_command_id_ = 33001;
    std::map<std::wstring, int> over_releases_;
    bool sinks_may_stay_ = false;
    DWORD next_cookie_ = 1;

    vrp::JournalEntries journal_;
    std::vector<std::wstring> journal_targets_;
    std::map<std::wstring, Failure, std::less<>> failures_;
    std::vector<std::pair<std::wstring, IID>> refused_interfaces_;
    std::map<std::wstring, SimObjectBase*, std::less<>> objects_;
    std::map<std::wstring, int, std::less<>> name_uses_;

    HostRef<HostConnection> connection_;
    HostRef<HostApplication> application_;
    HostRef<HostCommandManager> command_manager_;
    std::vector<HostRef<HostDocument>> documents_;
    HostRef<HostDocument> active_;
    HostPage* page_ = nullptr;
    ComPtr<IDispatch> callbacks_;
    long callbacks_module_ = 0;
    long callbacks_cookie_ = 0;
    std::unique_ptr<HostMainWindow> main_window_;
};

}  // namespace vrp::sim
