#pragma once
// The captions the publish page shows for the controller and the setup-sheet template the CAM
// application names. The tutorial's picture of the page is drawn with these too.
#include <string>

namespace vrp {

// "( name )"; none_text in place of a name the CAM application does not give.
std::wstring ControllerLabel(const std::wstring& controller_name, const std::wstring& none_text);
std::wstring TemplateLabel(const std::wstring& template_name, const std::wstring& none_text);
// "( text )": a controller or template the CAM application could not tell, which is not none.
std::wstring UnreadableLabel(const std::wstring& unreadable_text);
// A template read from the CAM application's saved settings says so on a second line.
std::wstring TemplateFromSettingsLabel(const std::wstring& template_name, const std::wstring& none_text,
                                       const std::wstring& from_settings);

}  // namespace vrp
