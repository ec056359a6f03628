#pragma once
// The setup-sheet template that is current for the active document: as the CAM application
// reports it, or worked out from the registry and the template folder.
#include "bridge/CamEdition.h"
#include "bridge/CamSession.h"
#include "CamApi.h"

#include <string>

namespace vrp {

// A setup-sheet template: its full path and its file name (an empty name: none).
struct CamTemplate {
    std::wstring path;
    std::wstring name;
};

// The template as the CAM application reports it. No template when it has no way to say (an
// older release, whose failure IsMissingMember tells: the registry may know), or when it has one
// and the call failed (its status) or handed back nothing (S_OK), so the template it packs
// cannot be told.
CamAnswer<CamTemplate> AskTemplateUsingApi(ITXApp* application);

// The template from the registry or else the first "*.xsl" of the folder, for the session's
// document and machine, as far as it already read them. No template when the document or its
// machine type is unavailable (with the failed call's status).
CamAnswer<CamTemplate> GetCurrentTemplateUsingRegsitry(CamSession& cam);

// A stored template name as a file name: the "(xslt)" marker (not at the start) becomes
// ".xslt" and cuts what follows it; any other name gets ".xsl".
std::wstring TemplateFileName(const std::wstring& stored_name);

}  // namespace vrp
