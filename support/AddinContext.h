#pragma once
// Everything the add-in keeps for one connection to the host, in one object: the UI part
// (ui::UiContext: resource module, owner windows, shell recorder), the host's language, the
// folder the add-in's files are read from and the language libraries mapped from it, the
// nesting of resource library scopes, the log's clock and the open log, the state of the CAM
// calls (how long a call is waited for, whether the user gave up in the command under way), and
// the message boxes with renamed buttons that are up.
//
// The add-in makes one at connection (ConnectionContext) and ends it at disconnection; outside
// a connection the process's own is in force. A test puts a context of its own in place
// (AddinContextScope), which then comes before any connection's: a connection made inside it
// works in the test's context, where the test can look and change things.
//
// Only the host's UI thread asks for the context in force. The CAM thread is handed what it
// needs with each call it makes (the log), since a call given up on may end after its command,
// its connection or a test's context are gone.
#include "support/LogClock.h"
#include "ui/UiContext.h"

#include <windows.h>
#include <memory>
#include <string>

namespace vrp {

class DiagnosticLogFile;
class LanguageLibraries;
struct ShownMessageBox;

// What the CAM call scopes (bridge/CamCallScope.h) keep for the connection, as plain data.
struct CamCallState {
    static constexpr DWORD kDefaultPatienceMilliseconds = 10000;

    CamCallState() = default;
    // A copy is another connection's: it takes the patience, with no command under way and
    // nobody given up on.
    CamCallState(const CamCallState& other) noexcept : patience_milliseconds(other.patience_milliseconds) {}
    CamCallState& operator=(const CamCallState&) = delete;

    DWORD patience_milliseconds = kDefaultPatienceMilliseconds;  // before the user is asked
    bool gave_up = false;  // the user gave up on a call of the command under way
    int commands = 0;      // commands under way, one started from another's box included
    bool asking = false;   // the Wait / Cancel question is up
};

class AddinContext {
public:
    AddinContext();
    // A copy takes the environment of the original (its UI part, language, folder and the
    // libraries found there, clock, resource nesting, patience) and shares its log and the message
    // boxes up: the process has one log open at a time, as a connection opens and closes it, and
    // the host's thread one stack of boxes. It starts with no command under way and nobody given
    // up on.
    AddinContext(const AddinContext& environment);
    AddinContext& operator=(const AddinContext&) = delete;
    ~AddinContext();

    ui::UiContext ui;
    std::wstring language;  // the host's user-interface language as read at connection
    LogClock clock = SystemLogClock();

    // The resource module that was current before the outermost ResourceLibraryScope opened, and
    // how many scopes are open.
    HINSTANCE base_resource_module = nullptr;
    int resource_scope_depth = 0;

    CamCallState cam_calls;

    // Empty: the folder of the module itself (see GetAddinFolder).
    const std::wstring& AddinFolderOverride() const noexcept { return addin_folder_; }
    // The libraries found so far lie in the folder answered before: a new folder starts with
    // none (those of the old one stay with whoever still shares them).
    void OverrideAddinFolder(std::wstring folder);

    // Shared by copies of this context: a copy made to change one part maps nothing again.
    LanguageLibraries& Libraries() noexcept { return *libraries_; }

    // The log lines go to; shared with copies of this context and with the CAM calls that write
    // to it, which may outlive it.
    const std::shared_ptr<DiagnosticLogFile>& Log() const noexcept { return log_; }

    // The innermost message box with renamed buttons up on the host's thread (support/
    // NVMessageBox.cpp), null when none is. Shared with copies of this context: a box stays up
    // while a connection made or ended from its message loop changes the context in force.
    ShownMessageBox* ShownBox() const noexcept { return *shown_box_; }
    const std::shared_ptr<ShownMessageBox*>& ShownBoxSlot() const noexcept { return shown_box_; }

private:
    std::wstring addin_folder_;
    std::shared_ptr<LanguageLibraries> libraries_;
    std::shared_ptr<DiagnosticLogFile> log_;
    std::shared_ptr<ShownMessageBox*> shown_box_;
};

// The context in force: the innermost AddinContextScope's, else the newest connection's, else
// the process's own.
AddinContext& CurrentAddinContext() noexcept;

// Makes context the current one while it lives; the one before comes back when it goes.
class AddinContextScope {
public:
    explicit AddinContextScope(AddinContext& context) noexcept;
    ~AddinContextScope();
    AddinContextScope(const AddinContextScope&) = delete;
    AddinContextScope& operator=(const AddinContextScope&) = delete;

private:
    AddinContext* previous_;
};

// A connection's own context: a copy of the one in force when the connection is made, in force
// from then on wherever no AddinContextScope has put another in place, and gone with this
// object, leaving the language it read to the context in force after it. Connections end in
// any order; the newest one still open is in force.
class ConnectionContext {
public:
    ConnectionContext();
    ~ConnectionContext();
    ConnectionContext(const ConnectionContext&) = delete;
    ConnectionContext& operator=(const ConnectionContext&) = delete;

    AddinContext& Context() noexcept { return context_; }

private:
    AddinContext context_;
    bool under_scope_;  // made while an AddinContextScope was in force
};

}  // namespace vrp
