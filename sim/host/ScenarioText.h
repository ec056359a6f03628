#pragma once
// The small readers every section of a sandbox scenario uses for its values, and the way the
// sandbox host writes a status.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vrp::sim {

std::wstring Lower(std::wstring text);
// Splits at commas outside parentheses; empty items are dropped.
std::vector<std::wstring> SplitList(std::wstring_view text);
// yes/true/1 and no/false/0, in any case.
std::optional<bool> ParseBool(const std::wstring& text);
// A whole decimal number, nothing else.
std::optional<long> ParseLong(const std::wstring& text);
// "0x80004005"
std::wstring HresultText(HRESULT hr);

// A path as a scenario gives it: one without a drive or a leading backslash is taken from folder
// (which ends in a backslash, or is empty).
std::wstring PathFrom(const std::wstring& folder, const std::wstring& path);

}  // namespace vrp::sim
