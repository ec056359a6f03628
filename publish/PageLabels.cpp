/*
 * Wraps a name or text in parentheses to make a caption, with one shared fallback for empty names.
 */
#include "publish/PageLabels.h"

namespace vrp {
namespace {

// Returns a reference to one of its arguments, so neither string may go away before the result is
// used.
const std::wstring& NameOr(const std::wstring& name, const std::wstring& none_text) {
    return name.empty() ? none_text : name;
}

}  // namespace

std::wstring ControllerLabel(const std::wstring& controller_name, const std::wstring& none_text) {
    return L"( " + NameOr(controller_name, none_text) + L" )";
}

std::wstring TemplateLabel(const std::wstring& template_name, const std::wstring& none_text) {
    return L"( " + NameOr(template_name, none_text) + L" )";
}

// No fallback here: an empty text leaves just two spaces between the parentheses.
std::wstring UnreadableLabel(const std::wstring& unreadable_text) { return L"( " + unreadable_text + L" )"; }

// One pair of parentheses spans both lines: "Mill" and "saved" give "( Mill " above " saved )".
std::wstring TemplateFromSettingsLabel(const std::wstring& template_name, const std::wstring& none_text,
                                       const std::wstring& from_settings) {
    return L"( " + NameOr(template_name, none_text) + L" \n " + from_settings + L" )";
}

}  // namespace vrp
