/*
 * Fills in the fields in one pass from left to right; inserted text is not scanned again, so a %s
 * inside an argument stays.
 */
#include "support/MessageFormat.h"

namespace vrp {

std::wstring FormatResourceText(std::wstring_view format, std::initializer_list<std::wstring_view> arguments) {
    std::wstring text;
    text.reserve(format.size());
    auto next = arguments.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        const wchar_t c = format[i];
        // A percent sign at the very end sees a null here and is copied as it stands.
        const wchar_t field = i + 1 < format.size() ? format[i + 1] : L'\0';
        if (c == L'%' && field == L'%') {
            text += L'%';
            ++i;
        } else if (c == L'%' && field == L's' && next != arguments.end()) {
            text += *next++;
            ++i;
        } else {
            text += c;
        }
    }
    return text;
}

}  // namespace vrp
