#pragma once
// The arguments of the CAM application's publish methods, made in this one place from the
// publish options: CamPublishVerranoFile through the vtable, and PublishVerranoFileRef, which
// an older CAM application lacks, as the seven arguments of a call by name.
#include "bridge/PublishOptions.h"
#include "CamApi.h"

#include <array>
#include <oaidl.h>

namespace vrp {

// Where the CAM application answers: its error code and whether it succeeded.
struct PublishAnswer {
    long error_code = 0;
    VARIANT_BOOL succeeded = VARIANT_TRUE;
};

class PublishCallArguments {
public:
    // Borrows the path: it must outlive the arguments and every call made with them.
    PublishCallArguments(BSTR output_path, const PublishOptions& options) noexcept;

    // CamPublishVerranoFile of the document (borrowed). Not noexcept: a hardware fault in the
    // CAM's code, translated to SE_Exception, must reach the caller's guard.
    HRESULT CallCamPublishVerranoFile(TXDoc* document, PublishAnswer& answer) const;

    // PublishVerranoFileRef's arguments in declaration order: the path, the three options, the
    // reference files (the empty variant for none) and the answer by reference. Every value is
    // borrowed: the path and files from their owners, the answer from the caller.
    std::array<VARIANT, 7> PublishVerranoFileRefArguments(const VARIANT& reference_files,
                                                          PublishAnswer& answer) const noexcept;

private:
    BSTR output_path_;
    VARIANT_BOOL include_cam_data_;
    VARIANT_BOOL include_controller_;
    VARIANT_BOOL include_template_;
};

}  // namespace vrp
