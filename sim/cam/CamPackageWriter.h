#pragma once
// Writes the Verrano file of a publish call: a ZIP holding manifest.xml (the document's CAM
// data, the call's three flags and its reference files, each with how it is to be used), the
// controller and template files when they are asked for, and each reference file. A publish call
// reads everything it packs before it writes anything: a file it cannot read fails the call with
// the CAM application's error code for it, as in the CAM application, and nothing is written.
// Build and Write without the parts read beforehand leave out what cannot be read.
//
// A reference file marked "reference only" and an embedded one are both packed with their bytes,
// so the viewer can show either; the manifest's use attribute says which the user chose.
#include "sim/cam/CamRefFileParams.h"
#include "sim/cam/CamScenario.h"

#include <optional>
#include <string>
#include <vector>

namespace vrp::camsim {

// The CAM application's publish error codes for a file it cannot read.
constexpr long kControllerUnreadable = 3;
constexpr long kTemplateUnreadable = 4;
constexpr long kReferenceFileUnreadable = 10;
// And for an output it cannot write: a folder that is not there, a file locked or read-only.
constexpr long kOutputUnwritable = 7;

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

    // The bytes of what the package holds besides its manifest: the controller and the template
    // when asked for, each reference file in entry order (an entry without a path names no file
    // and gets none).
    using ReferenceBytes = std::vector<std::optional<std::string>>;
    struct Parts {
        std::optional<std::string> controller;
        std::optional<std::string> template_file;
        ReferenceBytes references;
    };
    // Reads every part that content asks for; 0, or the publish error code of the first part it
    // cannot read (missing, locked, a folder): the controller, the template, a reference file.
    long ReadParts(const CamPackageContent& content, Parts& parts) const;
    // Write() with the parts read beforehand.
    bool Write(const std::wstring& path, const CamPackageContent& content, const Parts& parts) const;

private:
    // The parts that can be read; nothing for one that cannot.
    Parts ReadableParts(const CamPackageContent& content) const;
    std::string Build(const CamPackageContent& content, const Parts& parts) const;

    const CamScenario& scenario_;
};

}  // namespace vrp::camsim
