#pragma once
// What the publish page's Publish button does: test the output path, have the CAM
// application write the Verrano file with the reference files, report its error code, and after
// a publish that went through offer to open the file in the viewer or show it in its folder.
#include "bridge/CamEdition.h"
#include "bridge/PublishOptions.h"
#include "com/ComPtr.h"
#include "publish/ReferanceFileParams.h"

#include "CamApi.h"
#include "HostApi.h"

#include <string>

namespace vrp {

// The controller and template files the page named for the run, as the add-in read them from
// the CAM application: the files it puts in the package when asked for them. Empty for a file
// the page could not read or that the CAM application names none of.
struct NamedPackageFiles {
    std::wstring controller_path;
    std::wstring template_path;
};

// One press of Publish: everything it works with, fixed when the button was pressed and handed
// down to the tests of the path, the publish and what follows it. Its boxes run the host's
// messages, and a disconnection from there lets go of the page owner's objects: the request
// holds its own references to the page and the CAM application.
struct PublishRequest {
    std::wstring output_path;          // the output box, read once at the press
    std::wstring last_browsed_path;    // chosen in the save-as dialog, which asked about overwriting
    std::wstring document_path;        // the active document's own file
    ReferenceFileList reference_files;
    PublishOptions options;
    NamedPackageFiles named_files;
    ComPtr<ITXApp> cam;
    CamRelease cam_release;  // the edition and release that answered
    ComPtr<IHostPropertyManagerPage> page;  // closed (accept flag 1) after a press that passed the tests
};

// Tests the request's path, asks about it, publishes to it and offers to open the result.
void RunPublishRequest(const PublishRequest& request);

// What the output path is tested against besides the file system.
struct OutputFileContext {
    std::wstring last_browsed_path = {};  // chosen in the save-as dialog, which asked about overwriting
    std::wstring document_path = {};      // the active document's file: never a place for the package
    const ReferenceFileList* reference_files = nullptr;  // none of them may be the package itself
};

// Yes when the path may be published to. Each test that fails shows its box, in this order: a
// path or folder too long for the classic file calls (330); no usable folder, no name, or a
// name with a character no file name may hold (213); a device name, an existing folder (226);
// the active document's file (331); a reference file that is the output itself (332); a file
// that cannot be written or a folder that cannot (226); an existing file the user typed
// rather than chose and will not overwrite (227). Each refusal logs which test refused and the
// path.
bool ValidateOutputFile(const std::wstring& path, const OutputFileContext& context);

// Has the CAM document of the active part write the Verrano file. Success only when the CAM
// application reported success; every failure has been shown to the user. The log names the
// controller and template the CAM application was asked to package (named_files, or that none
// was), and after a refusal for a file it could not read, that file.
HRESULT PublishVerranoFile(ITXApp* cam, const ReferenceFileList& reference_files, const std::wstring& output_path,
                           const PublishOptions& options, const NamedPackageFiles& named_files = {});

// The CAM application's publish error codes, 1 to 17; 17 is also a call that crashed. Three
// name a file it could not read: the controller, the template, a reference file.
inline constexpr long kControllerUnreadableErrorCode = 3;
inline constexpr long kTemplateUnreadableErrorCode = 4;
inline constexpr long kReferenceFileUnreadableErrorCode = 10;
inline constexpr long kPublishCrashedErrorCode = 17;
// Set before the call: a CAM application that fails without a code leaves it so.
inline constexpr long kNoPublishErrorCode = 0;

// The error box for a code: its own text for 1 to 17, the general publish failure otherwise.
void ShowPublishError(long error_code);

// The question what to do with the published file (open it in the viewer, show it in its
// folder, nothing), then the page is closed as accepted.
void OfferToOpenResult(IHostPropertyManagerPage* page, const CamRelease& cam_release, const std::wstring& output_path);

}  // namespace vrp
