/*
 * Turns the text values of a scenario into lists, yes/no answers, numbers and paths, with an empty
 * optional where a yes/no or a number does not fit, and writes an HRESULT as text.
 */
#include "sim/host/ScenarioText.h"

#include "com/Strings.h"

#include <cwchar>
#include <cwctype>

namespace vrp::sim {

std::wstring Lower(std::wstring text) {
    for (auto& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

std::vector<std::wstring> SplitList(std::wstring_view text) {
    std::vector<std::wstring> items;
    int depth = 0;
    size_t start = 0;
    // Runs one step past the end, where a made-up comma closes the last item: "a,f(b,c)" gives "a"
    // and "f(b,c)".
    for (size_t i = 0; i <= text.size(); ++i) {
        const wchar_t c = i < text.size() ? text[i] : L',';
        if (c == L'(') ++depth;
        else if (c == L')') --depth;
        else if (c == L',' && depth <= 0) {
            std::wstring item = TrimBlanks(text.substr(start, i - start));
            if (!item.empty()) items.push_back(std::move(item));
            start = i + 1;
        }
    }
    return items;
}

std::optional<bool> ParseBool(const std::wstring& text) {
    const std::wstring value = Lower(text);
    if (value == L"yes" || value == L"true" || value == L"1") return true;
    if (value == L"no" || value == L"false" || value == L"0") return false;
    return std::nullopt;
}

std::optional<long> ParseLong(const std::wstring& text) {
    // With nothing to read, wcstol stops at once on the terminator, so empty text would pass the
    // check below as 0.
    if (text.empty()) return std::nullopt;
    wchar_t* end = nullptr;
    const long value = std::wcstol(text.c_str(), &end, 10);
    if (*end != L'\0') return std::nullopt;
    return value;
}

std::wstring HresultText(HRESULT hr) {
    wchar_t text[16];
    std::swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

std::wstring PathFrom(const std::wstring& folder, const std::wstring& path) {
    // A leading forward slash counts as rooted too; otherwise the two are joined with no separator
    // added.
    const bool rooted = (path.size() >= 2 && path[1] == L':') || (!path.empty() && (path[0] == L'\\' || path[0] == L'/'));
    return rooted ? path : folder + path;
}

}  // namespace vrp::sim
