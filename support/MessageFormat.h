#pragma once
// Texts from the language library that take arguments ("The file\n%s\nalready exists") are
// filled in here rather than by printf: the translator writes the format, so a stray field such
// as %d or %n must never read an argument that was not passed.
#include <initializer_list>
#include <string>
#include <string_view>

namespace vrp {

// Each %s takes the next argument and %% is a percent sign; everything else, other conversions
// included, and a %s beyond the last argument, is copied as it stands. No length limit.
std::wstring FormatResourceText(std::wstring_view format, std::initializer_list<std::wstring_view> arguments);

}  // namespace vrp
