#pragma once
// What the viewer makes of one package: its entries from the central directory and the fields
// of its manifest, or the first reason it could go no further. The outcome doubles as the
// exit code of TXVerrano.exe.
#include "sim/viewer/ByteSource.h"
#include "sim/viewer/PackageManifest.h"
#include "sim/viewer/ZipDirectory.h"

#include <string>
#include <vector>

namespace vrp::viewersim {

enum class ViewerOutcome : int {
    Opened = 0,
    NoArgument = 1,        // no package path on the command line
    CannotOpen = 2,        // the file is missing or cannot be opened
    Damaged = 3,           // not a ZIP archive, or a damaged or unsupported one
    BadManifest = 4,       // a sound archive without a readable Verrano manifest
    JournalNotWritten = 5, // the package was read but the journal could not be written
    InternalError = 6,     // an unexpected failure inside the viewer
};

// A reference file the manifest lists, with how the user chose to have it used: "reference only"
// or "embedded" (from its use attribute, or else its option: 0 is reference only), "unknown" when
// the manifest says neither.
struct PackageReference {
    std::wstring path;
    std::wstring use;

    friend bool operator==(const PackageReference&, const PackageReference&) = default;
};

std::vector<PackageReference> ReferenceFilesOf(const std::vector<ManifestElement>& manifest);

struct PackageView {
    ViewerOutcome outcome = ViewerOutcome::Opened;
    // One line: what was opened, or why not.
    std::wstring message;
    std::vector<ZipEntry> entries;  // also when the manifest is unreadable
    std::vector<ManifestElement> manifest;
};

inline constexpr wchar_t kManifestName[] = L"manifest.xml";
inline constexpr wchar_t kManifestRoot[] = L"verranoPackage";

PackageView ReadPackage(const std::wstring& path);
PackageView ReadPackage(const ByteSource& source);

}  // namespace vrp::viewersim
