/*
 * Each request first looks for a recorder in the current UI context and is stored there if one is
 * set; otherwise it goes to the shell, and the result tells only whether the shell took it.
 */
#include "Shell.h"

#include "com/UniqueAny.h"
#include "ui/UiContext.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

namespace vrp::ui {
namespace {

std::vector<ShellRequest>* Recorder() noexcept { return CurrentUiContext().shell_recorder; }

// Recorder() is dereferenced unchecked, so callers test it first.
bool Record(ShellAction action, const std::wstring& path, const std::wstring& parameters = {}) {
    Recorder()->push_back({action, path, parameters});
    return true;
}

}  // namespace

bool ShellOpen(const std::wstring& path) {
    if (Recorder()) return Record(ShellAction::Open, path);
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.lpVerb = L"open";
    info.lpFile = path.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ::ShellExecuteExW(&info) != FALSE;
}

bool ShellStartProgram(const std::wstring& program, const std::wstring& parameters) {
    if (Recorder()) return Record(ShellAction::StartProgram, program, parameters);
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    // Without this flag hProcess is not filled in; even with it, a successful call may leave it
    // null when no new process was started.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = program.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    const bool started = ::ShellExecuteExW(&info) != FALSE;
    // Nobody waits for the program; the handle is asked for only to be let go of.
    UniqueHandle process(info.hProcess);
    return started;
}

bool ShellShowInFolder(const std::wstring& path) {
    if (Recorder()) return Record(ShellAction::ShowInFolder, path);
    // A path the shell cannot resolve gives null, so no folder opens.
    PIDLIST_ABSOLUTE item = ::ILCreateFromPathW(path.c_str());
    if (!item) return false;
    // With a count of zero, item itself is what gets selected, in its parent folder.
    const HRESULT hr = ::SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
    ::ILFree(item);
    return SUCCEEDED(hr);
}

}  // namespace vrp::ui
