#pragma once
// The add-in's own part of the process-wide UI state (the generic part is ui::UiContext): the
// host's language, the folder the add-in's files are read from, the language libraries mapped
// from that folder, the nesting of resource library scopes, and the log's clock. The host calls
// on one thread, so one context serves the process; the connection writes the language into it.
// A test puts a context of its own in place (AddinContextScope) instead of hooking each part.
#include "support/LogClock.h"

#include <windows.h>
#include <memory>
#include <string>

namespace vrp {

class LanguageLibraries;

class AddinContext {
public:
    AddinContext();

    std::wstring language;  // the host's user-interface language as read at connection
    LogClock clock = SystemLogClock();

    // The resource module that was current before the outermost ResourceLibraryScope opened, and
    // how many scopes are open.
    HINSTANCE base_resource_module = nullptr;
    int resource_scope_depth = 0;

    // Empty: the folder of the module itself (see GetAddinFolder).
    const std::wstring& AddinFolderOverride() const noexcept { return addin_folder_; }
    // The libraries found so far lie in the folder answered before: a new folder starts with
    // none (those of the old one stay with whoever still shares them).
    void OverrideAddinFolder(std::wstring folder);

    // Shared by copies of this context: a copy made to change one part maps nothing again.
    LanguageLibraries& Libraries() noexcept { return *libraries_; }

private:
    std::wstring addin_folder_;
    std::shared_ptr<LanguageLibraries> libraries_;
};

// The context in force: the process's own unless an AddinContextScope has put another in place.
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

}  // namespace vrp
