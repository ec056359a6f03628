#pragma once
// Writes the Verrano file of a publish call: a ZIP holding manifest.xml (the document's CAM
// data, the call's three flags and its reference files), the controller and template files when
// they are asked for (a note in their place when the file is not on disk), and each reference
// file. A publish call reads every reference file before it writes anything: one it cannot read
// fails the call, as in the CAM application. Write alone lists such a file in the manifest only.
#include "sim/cam/CamRefFileParams.h"
#include "sim/cam/CamScenario.h"

#include <optional>
#include <string>
#include <vector>

namespace vrp::camsim {

struct CamPackageContent {
    VARIANT_BOOL include_cam_data = VARIANT_TRUE;
    VARIANT_BOOL include_controller = VARIANT_TRUE;
    VARIANT_BOOL include_template = VARIANT_TRUE;
    std::vector<CamReferenceFile> reference_files;
};

class CamPackageWriter {
public:
    explicit CamPackageWriter(const CamScenario& scenario) : scenario_(scenario) {}

    std::string Manifest(const CamPackageContent& content) const;
    // The archive's bytes.
    std::string Build(const CamPackageContent& content) const;
    // Build() written to path (replacing a file there); false, and no partial file left, when
    // it cannot be written.
    bool Write(const std::wstring& path, const CamPackageContent& content) const;

    // The bytes of each reference file, in entry order; an entry without a path names no file
    // and gets none. False when a named file cannot be read (missing, locked, a folder).
    using ReferenceBytes = std::vector<std::optional<std::string>>;
    static bool ReadReferenceFiles(const CamPackageContent& content, ReferenceBytes& bytes);
    // Write() with the reference files' bytes read beforehand.
    bool Write(const std::wstring& path, const CamPackageContent& content, const ReferenceBytes& bytes) const;

private:
    std::string Build(const CamPackageContent& content, const ReferenceBytes& bytes) const;

    const CamScenario& scenario_;
};

}  // namespace vrp::camsim
