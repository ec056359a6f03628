#pragma once
// The viewer stand-in's journal: one record per run, appended to a UTF-8 text file with CR LF
// line ends, so that tests and the sandbox host can tell what the viewer was given and saw.
//
//   Run<TAB><local time yyyy-mm-dd hh:mm:ss>          starts a record
//   CommandLine<TAB><the raw command line>
//   Package<TAB><the package path taken from it>      absent when there was none
//   Entry<TAB><name><TAB><size>                       one per central directory entry, in order
//   Manifest<TAB><element path><TAB><name>=<value>... one per manifest element, in order
//   Reference<TAB><path><TAB><use>                   one per reference file the manifest lists:
//                                                    reference only | embedded | unknown
//   Result<TAB><exit code><TAB><one-line message>     ends the record
//
// Fields are separated by tabs; a control character or '%' inside a field is written as %XX
// (two hex digits of its code), so a field never holds a tab or a line break and Windows paths
// stay readable. Lines of other kinds are skipped by the reader. A record is written with one
// append, so runs in parallel processes sharing a file do not interleave.
#include "sim/viewer/PackageManifest.h"
#include "sim/viewer/PackageReader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vrp::viewersim {

struct ViewerEntry {
    std::wstring name;
    std::uint64_t size = 0;

    friend bool operator==(const ViewerEntry&, const ViewerEntry&) = default;
};

struct ViewerRun {
    std::wstring time;
    std::wstring command_line;
    bool has_package = false;
    std::wstring package;
    std::vector<ViewerEntry> entries;
    std::vector<ManifestElement> manifest;
    std::vector<PackageReference> references;
    int exit_code = -1;  // -1: the record has no Result line
    std::wstring message;

    friend bool operator==(const ViewerRun&, const ViewerRun&) = default;
};

class ViewerJournal {
public:
    explicit ViewerJournal(std::wstring path) : path_(std::move(path)) {}

    // Appends the record, creating the file when needed; false with a reason otherwise.
    bool Append(const ViewerRun& run, std::wstring& error) const;
    // Every record in the file, oldest first; empty when there is no file.
    std::vector<ViewerRun> Read() const;

    static std::string Format(const ViewerRun& run);
    static std::vector<ViewerRun> Parse(std::string_view text);

private:
    std::wstring path_;
};

}  // namespace vrp::viewersim
