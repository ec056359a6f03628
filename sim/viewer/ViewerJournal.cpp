/*
 * Writes viewer runs to a text journal and reads them back. Format turns a run into tab-separated
 * lines, each led by a word for its kind, and Append adds them to the file; Read loads the file
 * and Parse rebuilds the runs. The two directions must stay in step: a new kind or field in Format
 * needs its counterpart in Parse. Escaping keeps tabs and line ends inside a value from being
 * taken for separators.
 */
#include "sim/viewer/ViewerJournal.h"

#include "sim/viewer/PackageFile.h"

#include "com/Strings.h"
#include "com/UniqueAny.h"

#include <windows.h>

#include <cerrno>
#include <cwchar>

namespace vrp::viewersim {
namespace {

// The percent sign is included because it starts an escape; left bare, a value holding "%41" would
// read back as "A".
bool NeedsEscape(wchar_t c) { return c < 0x20 || c == 0x7F || c == L'%'; }

std::wstring Escape(std::wstring_view text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (!NeedsEscape(c)) {
            out += c;
            continue;
        }
        // Room for '%', two digits and the terminator. That is enough because no escaped character
        // is above 0x7F; a tab becomes "%09".
        wchar_t code[4];
        std::swprintf(code, std::size(code), L"%%%02X", static_cast<unsigned>(c));
        out += code;
    }
    return out;
}

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    return -1;
}

// A '%' not followed by two hex digits is kept as it stands: a hand-edited journal still reads.
std::wstring Unescape(std::wstring_view text) {
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The length is tested first, so both digits exist before they are looked at. Decoded
        // characters are not scanned again: "%2509" gives the text "%09", not a tab.
        if (text[i] == L'%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            out += static_cast<wchar_t>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Splits first and unescapes each piece afterwards, so an escaped tab stays inside its field.
// There is at least one field even for an empty line, which Parse relies on when it takes
// fields[0].
std::vector<std::wstring> Fields(std::wstring_view line) {
    std::vector<std::wstring> fields;
    for (size_t start = 0;;) {
        const size_t tab = line.find(L'\t', start);
        fields.push_back(Unescape(line.substr(start, tab == std::wstring_view::npos ? tab : tab - start)));
        if (tab == std::wstring_view::npos) return fields;
        start = tab + 1;
    }
}

std::wstring Line(std::initializer_list<std::wstring_view> fields) {
    std::wstring line;
    for (std::wstring_view field : fields) {
        // An empty line means no field has been written yet, so the first field must not be empty;
        // callers pass the kind there.
        if (!line.empty()) line += L'\t';
        line += Escape(field);
    }
    return line + L"\r\n";
}

// A decimal number as Format writes it; anything else, or nothing, reads as the fallback.
long long Number(const std::wstring& text, long long fallback) {
    if (text.empty()) return fallback;
    wchar_t* end = nullptr;
    // wcstoll sets errno on overflow but does not clear it on success, so an older error would
    // otherwise spoil a good number.
    errno = 0;
    const long long value = std::wcstoll(text.c_str(), &end, 10);
    // "12x" stops at the x and gives the fallback, as does a number too large for long long.
    return errno == 0 && *end == L'\0' ? value : fallback;
}

// Lines split at LF with one CR before it dropped; nothing else is trimmed, so a field that
// ends in a blank keeps it.
std::vector<std::wstring_view> Lines(std::wstring_view text) {
    // The views point into text, which must outlive them.
    std::vector<std::wstring_view> lines;
    // A final line end adds no empty line, while a blank line in the middle does yield one.
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring_view::npos) end = text.size();
        std::wstring_view line = text.substr(start, end - start);
        if (line.ends_with(L'\r')) line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::string ViewerJournal::Format(const ViewerRun& run) {
    // The Run line has to come first, because Parse starts a new record at it.
    std::wstring text = Line({L"Run", run.time}) + Line({L"CommandLine", run.command_line});
    // Left out when no path was given, which is how Parse can tell that from an empty path.
    if (run.has_package) text += Line({L"Package", run.package});
    for (const ViewerEntry& entry : run.entries) text += Line({L"Entry", entry.name, std::to_wstring(entry.size)});
    for (const ManifestElement& element : run.manifest) {
        // The '=' is not escaped. Names from the manifest parser cannot hold one, and Parse splits
        // at the first, so a value "a=b" comes back whole.
        std::wstring line = L"Manifest\t" + Escape(element.path);
        for (const ManifestAttribute& attribute : element.attributes)
            line += L'\t' + Escape(attribute.name) + L'=' + Escape(attribute.value);
        text += line + L"\r\n";
    }
    for (const PackageReference& reference : run.references)
        text += Line({L"Reference", reference.path, reference.use});
    text += Line({L"Result", std::to_wstring(run.exit_code), run.message});
    return ToUtf8(text);
}

std::vector<ViewerRun> ViewerJournal::Parse(std::string_view text) {
    std::vector<ViewerRun> runs;
    // Must stay alive through the loop, as the lines are views into it.
    const std::wstring wide = FromUtf8(text);
    for (std::wstring_view line : Lines(wide)) {
        const std::vector<std::wstring> fields = Fields(line);
        const std::wstring& kind = fields[0];
        if (kind == L"Run") {
            runs.emplace_back();
            if (fields.size() > 1) runs.back().time = fields[1];
            continue;
        }
        // Lines before the first record belong to nobody.
        if (runs.empty() || fields.size() < 2) continue;
        ViewerRun& run = runs.back();
        if (kind == L"CommandLine") {
            run.command_line = fields[1];
        } else if (kind == L"Package") {
            run.has_package = true;
            run.package = fields[1];
        } else if (kind == L"Entry") {
            const long long size = fields.size() > 2 ? Number(fields[2], 0) : 0;
            run.entries.push_back({fields[1], static_cast<std::uint64_t>(size)});
        } else if (kind == L"Manifest") {
            ManifestElement element{fields[1], {}};
            for (size_t i = 2; i < fields.size(); ++i) {
                // Without a '=' the whole field becomes the name and the value stays empty.
                const size_t equals = fields[i].find(L'=');
                element.attributes.push_back(
                    {fields[i].substr(0, equals),
                     equals == std::wstring::npos ? std::wstring() : fields[i].substr(equals + 1)});
            }
            run.manifest.push_back(std::move(element));
        } else if (kind == L"Reference") {
            run.references.push_back({fields[1], fields.size() > 2 ? fields[2] : std::wstring()});
        } else if (kind == L"Result") {
            // An unreadable code becomes -1, which matches no ViewerOutcome.
            run.exit_code = static_cast<int>(Number(fields[1], -1));
            if (fields.size() > 2) run.message = fields[2];
        }
    }
    return runs;
}

bool ViewerJournal::Append(const ViewerRun& run, std::wstring& error) const {
    const std::string bytes = Format(run);
    // Append access puts the bytes at the file's end, and sharing lets other viewers write to the
    // journal meanwhile. The record goes out in one call, so it is not split into separate writes
    // between which another run could land.
    UniqueFileHandle file(::CreateFileW(path_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file || !::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size()) {
        error = L"cannot write the journal " + path_ + L": " + SystemMessage(::GetLastError());
        return false;
    }
    return true;
}

std::vector<ViewerRun> ViewerJournal::Read() const {
    PackageFile file;
    std::wstring error;
    std::string bytes;
    // A journal that is missing or cannot be read gives no runs, the same as an empty one; the
    // reason is dropped.
    if (!file.Open(path_, error) || !file.ReadAt(0, static_cast<size_t>(file.Size()), bytes)) return {};
    return Parse(bytes);
}

}  // namespace vrp::viewersim
