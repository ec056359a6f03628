/*
 * Holds the publish options as VARIANT_BOOLs beside a borrowed path and passes them on in two
 * ways: straight through the document's interface, or as variants for a call by name. Either way
 * the reply is written into the caller's PublishAnswer.
 */
#include "bridge/PublishCallArguments.h"

#include "com/Variant.h"

namespace vrp {
namespace {

// VARIANT_TRUE is -1, not the 1 a plain bool would convert to.
VARIANT_BOOL AsVariantBool(bool value) noexcept { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// The result must not be cleared: VariantClear would free a string that belongs to someone else.
VARIANT BorrowedBstr(BSTR text) noexcept {
    VARIANT variant;
    ::VariantInit(&variant);
    V_VT(&variant) = VT_BSTR;
    V_BSTR(&variant) = text;
    return variant;
}

}  // namespace

PublishCallArguments::PublishCallArguments(BSTR output_path, const PublishOptions& options) noexcept
    : output_path_(output_path),
      include_cam_data_(AsVariantBool(options.include_cam_data)),
      include_controller_(AsVariantBool(options.include_controller)),
      include_template_(AsVariantBool(options.include_template)) {}

HRESULT PublishCallArguments::CallCamPublishVerranoFile(TXDoc* document, PublishAnswer& answer) const {
    return document->CamPublishVerranoFile(output_path_, include_cam_data_, include_controller_, include_template_,
                                           &answer.error_code, &answer.succeeded);
}

std::array<VARIANT, 7> PublishCallArguments::PublishVerranoFileRefArguments(const VARIANT& reference_files,
                                                                            PublishAnswer& answer) const noexcept {
    VARIANT error_code;
    ::VariantInit(&error_code);
    // Points into answer, which must therefore stay alive until the call made with these variants
    // has returned.
    V_VT(&error_code) = VT_BYREF | VT_I4;
    V_I4REF(&error_code) = &answer.error_code;
    VARIANT succeeded;
    ::VariantInit(&succeeded);
    V_VT(&succeeded) = VT_BYREF | VT_BOOL;
    V_BOOLREF(&succeeded) = &answer.succeeded;
    return {BorrowedBstr(output_path_), BoolVariant(include_cam_data_), BoolVariant(include_controller_),
            BoolVariant(include_template_), reference_files, error_code, succeeded};
}

}  // namespace vrp
