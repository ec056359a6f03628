#pragma once
// The setup-sheet template that is current for the active document: as the CAM application
// reports it, or worked out from the registry and the template folder.
#include "bridge/CamEdition.h"
#include "bridge/CamSession.h"
#include "CamApi.h"

#include <string>

namespace vrp {

// True when the CAM application itself reported the template; path and name untouched otherwise.
bool GetCurrentTemplateUsingApi(ITXApp* application, std::wstring& path, std::wstring& name);

// What the CAM application said of its template: the template (an empty name: none); that it
// has no way to say (an older release: the registry may know); or that it has one and the call
// failed or handed back nothing, so the template it packs cannot be told.
enum class TemplateAnswer { Answered, NotOffered, Unreadable };
// GetCurrentTemplateUsingApi, telling the two ways of no answer apart; failure receives the
// failed call's status (S_OK when the call answered without the two texts).
TemplateAnswer AskTemplateUsingApi(ITXApp* application, std::wstring& path, std::wstring& name, HRESULT& failure);

// False, outputs untouched, when the document or its machine type is unavailable. Otherwise
// true, with the template from the registry or else the first "*.xsl" of the folder.
bool GetCurrentTemplateUsingRegsitry(ITXApp* application, const CamRelease& release, std::wstring& path,
                                     std::wstring& name);
// The same with the session's document and machine, as far as it already read them.
bool GetCurrentTemplateUsingRegsitry(CamSession& cam, std::wstring& path, std::wstring& name);

// A stored template name as a file name: the "(xslt)" marker (not at the start) becomes
// ".xslt" and cuts what follows it; any other name gets ".xsl".
std::wstring TemplateFileName(const std::wstring& stored_name);

}  // namespace vrp
