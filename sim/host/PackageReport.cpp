/*
 * Compares the package file and the viewer journal with their state before a publish and prints
 * what changed. The constructor takes the baseline, so the object must exist before the publish
 * starts, and PrintAfterPublish belongs after it. Viewer runs are looked at only once the package
 * proves to be written; a viewer still running is then waited for through its process handle.
 */
#include "sim/host/PackageReport.h"

#include "com/UniqueAny.h"
#include "sim/viewer/PackageReader.h"
#include "sim/viewer/ViewerJournal.h"

#include <tlhelp32.h>

#include <utility>
#include <vector>

namespace vrp::sim {
namespace {

constexpr DWORD kViewerWaitMilliseconds = 15000;
constexpr wchar_t kViewerExe[] = L"TXVerrano.exe";

// The viewers this process started (the add-in starts it through the shell and does not wait).
std::vector<UniqueHandle> RunningViewers() {
    std::vector<UniqueHandle> viewers;
    UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return viewers;
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the structure size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
        // The parent id keeps out viewers that other processes started, such as a test running in
        // parallel.
        if (entry.th32ParentProcessID != ::GetCurrentProcessId() || ::_wcsicmp(entry.szExeFile, kViewerExe) != 0)
            continue;
        UniqueHandle process(::OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID));
        if (process) viewers.push_back(std::move(process));
    }
    return viewers;
}

}  // namespace

// The last two members are computed from package_ and viewer_journal_, not from the moved-from
// parameters, so those two must stay declared ahead of them.
PackageReport::PackageReport(std::wstring package_path, std::wstring viewer_journal, Print print)
    : package_(std::move(package_path)),
      viewer_journal_(std::move(viewer_journal)),
      print_(std::move(print)),
      before_(StampOf(package_)),
      runs_before_(viewersim::ViewerJournal(viewer_journal_).Read().size()) {}

PackageReport::Stamp PackageReport::StampOf(const std::wstring& path) {
    Stamp stamp;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // An empty path or unreadable attributes give the default stamp, which counts as no file.
    if (path.empty() || !::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return stamp;
    stamp.exists = true;
    stamp.written = data.ftLastWriteTime;
    stamp.size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return stamp;
}

bool PackageReport::PrintAfterPublish() {
    const Stamp after = StampOf(package_);
    // A new file counts as written, and so does an old one whose time or size differs: 900 bytes
    // before and 950 after is enough even with equal times.
    const bool written =
        after.exists && (!before_.exists || ::CompareFileTime(&after.written, &before_.written) != 0 ||
                         after.size != before_.size);
    if (!written) {
        print_(L"  no package written: " + package_ + (after.exists ? L" is as it was" : L" does not exist"));
        return false;
    }
    print_(L"  package written: " + package_ + L", " + std::to_wstring(after.size) + L" bytes");
    const viewersim::PackageView view = viewersim::ReadPackage(package_);
    for (const auto& entry : view.entries)
        print_(L"    entry " + entry.name + L", " + std::to_wstring(entry.size) + L" bytes");
    // An unsound package is reported but still counts as written, so the result stays true.
    if (view.outcome != viewersim::ViewerOutcome::Opened) print_(L"    not a sound package: " + view.message);
    PrintViewerRuns();
    return true;
}

void PackageReport::PrintViewerRuns() {
    const viewersim::ViewerJournal journal(viewer_journal_);
    std::vector<viewersim::ViewerRun> runs = journal.Read();
    // No new run yet may mean the viewer is still busy, so the journal is read again after the
    // wait. The time limit applies to each viewer in turn.
    if (runs.size() <= runs_before_) {
        for (const UniqueHandle& viewer : RunningViewers()) ::WaitForSingleObject(viewer.get(), kViewerWaitMilliseconds);
        runs = journal.Read();
    }
    if (runs.size() <= runs_before_) {
        print_(L"  the viewer did not run (its journal: " + viewer_journal_ + L")");
        return;
    }
    // Earlier runs are skipped by index: with 2 runs before and 3 now, only runs[2] is printed.
    for (size_t i = runs_before_; i < runs.size(); ++i) {
        const viewersim::ViewerRun& run = runs[i];
        print_(L"  the viewer ran: " + run.command_line);
        if (run.has_package) print_(L"    package " + run.package);
        for (const auto& entry : run.entries)
            print_(L"    saw " + entry.name + L", " + std::to_wstring(entry.size) + L" bytes");
        for (const auto& reference : run.references)
            print_(L"    reference file " + reference.path + L": " + reference.use);
        print_(L"    result " + std::to_wstring(run.exit_code) + L": " + run.message);
    }
    print_(L"  (viewer journal: " + viewer_journal_ + L")");
}

}  // namespace vrp::sim
