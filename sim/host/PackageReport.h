#pragma once
// What the sandbox host shows after a publish: the package at the output path (size and ZIP
// entries, read as the viewer reads them) and what the viewer stand-in recorded of the runs the
// publish started.
#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>

namespace vrp::sim {

class PackageReport {
public:
    using Print = std::function<void(const std::wstring&)>;

    // Taken before the publish: the package as it was, and the viewer runs so far.
    PackageReport(std::wstring package_path, std::wstring viewer_journal, Print print);

    // After the publish: prints the package, then the viewer's new runs; a viewer this process
    // started and that is still running is waited for, a few seconds at most. False when the
    // package was not written.
    bool PrintAfterPublish();

private:
    struct Stamp {
        bool exists = false;
        FILETIME written{};
        ULONGLONG size = 0;
    };
    static Stamp StampOf(const std::wstring& path);
    void PrintViewerRuns();

    std::wstring package_;
    std::wstring viewer_journal_;
    Print print_;
    Stamp before_;
    std::size_t runs_before_ = 0;
};

}  // namespace vrp::sim
