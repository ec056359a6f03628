// TXVerrano.exe: the package viewer stand-in.
//
//   TXVerrano.exe "<package path>"
//
// Reads the package's central directory and manifest and appends what it saw to its journal
// (ViewerJournal.h), each reference file with how it is to be used: the file named by the
// environment variable TXVERRANO_JOURNAL, or else TXVerrano.journal.txt beside the program. It
// shows no window: the publisher starts it and does not wait, and under test nobody is there to
// close one. A failure is one line on stderr and in the journal, and the exit code says which
// kind (ViewerOutcome in PackageReader.h).
#include "sim/viewer/PackageReader.h"
#include "sim/viewer/ViewerCommandLine.h"
#include "sim/viewer/ViewerJournal.h"

#include "com/Strings.h"
#include "com/ThisModule.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <exception>

using namespace vrp;
using namespace vrp::viewersim;

namespace {

std::wstring JournalPath() {
    const wchar_t* chosen = ::_wgetenv(L"TXVERRANO_JOURNAL");
    if (chosen && *chosen) return chosen;
    std::wstring path = ModulePath(nullptr);
    path.resize(path.find_last_of(L'\\') + 1);
    return path + L"TXVerrano.journal.txt";
}

std::wstring LocalTimeText() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    wchar_t text[32];
    std::swprintf(text, std::size(text), L"%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
    return text;
}

ViewerOutcome View(ViewerRun& run) {
    const std::optional<std::wstring> path = PackagePathFromCommandLine(run.command_line);
    if (!path) {
        run.message = L"no package path on the command line";
        return ViewerOutcome::NoArgument;
    }
    run.has_package = true;
    run.package = *path;
    PackageView view = ReadPackage(*path);
    for (const ZipEntry& entry : view.entries) run.entries.push_back({entry.name, entry.size});
    run.references = ReferenceFilesOf(view.manifest);
    run.manifest = std::move(view.manifest);
    run.message = std::move(view.message);
    return view.outcome;
}

}  // namespace

int wmain() {
    // No system box for a drive without media or for a crash: nobody would be there to close it.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX | SEM_NOGPFAULTERRORBOX);
    ViewerRun run;
    run.time = LocalTimeText();
    run.command_line = ::GetCommandLineW();
    ViewerOutcome outcome = ViewerOutcome::InternalError;
    try {
        outcome = View(run);
    } catch (const std::exception& failure) {
        run.message = L"internal error: " + FromUtf8(failure.what());
    }
    run.exit_code = static_cast<int>(outcome);
    if (outcome != ViewerOutcome::Opened) std::fwprintf(stderr, L"TXVerrano: %ls\n", run.message.c_str());

    std::wstring journal_error;
    if (!ViewerJournal(JournalPath()).Append(run, journal_error)) {
        std::fwprintf(stderr, L"TXVerrano: %ls\n", journal_error.c_str());
        // A package that was read still reports how it went; only a clean run says "no journal".
        if (outcome == ViewerOutcome::Opened) outcome = ViewerOutcome::JournalNotWritten;
    }
    return static_cast<int>(outcome);
}
