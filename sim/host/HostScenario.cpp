/*
 * Reads a scenario from sectioned key=value text and applies it to a host model. Load turns the
 * file's bytes into text and passes it to Parse, which feeds the lines one at a time to a Parser
 * that fills the scenario and stops at the first problem. Sections that RunSectionParser handles
 * are passed on to it whole. ApplyTo then sets up the model, opening documents before the
 * components that name them. Failures are reported through an optional error string, with an empty
 * optional or false as the result.
 */
#include "sim/host/HostScenario.h"
#include "com/Strings.h"
#include "sim/host/ScenarioText.h"

#include "com/UniqueAny.h"
#include "sim/host/HostDocument.h"
#include "sim/host/HostTypeLibrary.h"

#include <cwchar>
#include <cwctype>
#include <map>

namespace vrp::sim {
namespace {

// Takes "0x" hex or signed decimal and keeps the low 32 bits. Both 0x80004005 and -2147467259 give
// E_FAIL; the step through unsigned long brings the hex form to the negative HRESULT.
std::optional<HRESULT> ParseHresult(const std::wstring& text) {
    if (text.empty()) return std::nullopt;
    wchar_t* end = nullptr;
    const bool hex = text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X');
    const unsigned long long value = hex ? std::wcstoull(text.c_str() + 2, &end, 16)
                                         : static_cast<unsigned long long>(std::wcstoll(text.c_str(), &end, 10));
    // Parsing has to reach the end of the text, so trailing characters are refused. A bare "0x" is
    // too short to count as hex and fails here, with the decimal parse stopped at the x.
    if (*end != L'\0') return std::nullopt;
    return static_cast<HRESULT>(static_cast<unsigned long>(value));
}

std::optional<int> ParseButton(const std::wstring& text) {
    static const std::map<std::wstring, int> buttons = {
        {L"ok", IDOK}, {L"cancel", IDCANCEL}, {L"abort", IDABORT}, {L"retry", IDRETRY},
        {L"ignore", IDIGNORE}, {L"yes", IDYES}, {L"no", IDNO}};
    const auto found = buttons.find(Lower(text));
    if (found == buttons.end()) return std::nullopt;
    return found->second;
}

// Calls itself for the text in parentheses. It pairs the first '(' with the last ')', so nested
// pairs stay whole for the inner call: in "A(B(C))" they are at 1 and 6, the length is 4, and
// "B(C)" is parsed as the sub-features of A. Without a closing parenthesis the rest of the item is
// used; text after the last one is ignored.
std::vector<FeatureSetup> ParseFeatures(std::wstring_view text) {
    std::vector<FeatureSetup> features;
    for (const auto& item : SplitList(text)) {
        const size_t open = item.find(L'(');
        FeatureSetup feature;
        if (open == std::wstring::npos) {
            feature.name = item;
        } else {
            feature.name = TrimBlanks(std::wstring_view(item).substr(0, open));
            const size_t close = item.rfind(L')');
            const size_t length =
                close == std::wstring::npos || close < open ? item.size() - open - 1 : close - open - 1;
            feature.sub_features = ParseFeatures(std::wstring_view(item).substr(open + 1, length));
        }
        features.push_back(std::move(feature));
    }
    return features;
}

// Compares as unsigned char because plain char may be signed, in which case 0xFF would never
// match.
bool StartsWith(const std::vector<char>& bytes, std::initializer_list<unsigned char> mark) {
    if (bytes.size() < mark.size()) return false;
    size_t i = 0;
    for (const unsigned char byte : mark)
        if (static_cast<unsigned char>(bytes[i++]) != byte) return false;
    return true;
}

// A UTF-16 little-endian mark means the rest is copied as two-byte wchar_t units, dropping an odd
// last byte. Anything else is read as UTF-8, with its mark skipped if present.
std::wstring Decode(const std::vector<char>& bytes) {
    if (StartsWith(bytes, {0xFF, 0xFE}))
        return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    const size_t skip = StartsWith(bytes, {0xEF, 0xBB, 0xBF}) ? 3 : 0;
    const int size = static_cast<int>(bytes.size() - skip);
    // MultiByteToWideChar treats a zero length as an error, so empty input returns early.
    if (size == 0) return {};
    // The first call only measures the text; the second fills the string of that size.
    std::wstring text(static_cast<size_t>(::MultiByteToWideChar(CP_UTF8, 0, bytes.data() + skip, size, nullptr, 0)),
                      L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, bytes.data() + skip, size, text.data(), static_cast<int>(text.size()));
    return text;
}

// Writes straight into the scenario it is given, which therefore must outlive it. The current
// section carries over from line to line, so lines have to arrive in file order, and Finish comes
// after the last one.
class Parser {
public:
    explicit Parser(HostScenario& scenario) : s_(scenario), run_(scenario.pages, scenario.cam, scenario.viewer) {}

    std::wstring Finish() const { return run_.Finish(); }

    // An empty answer is success; otherwise what is wrong with the line.
    std::wstring Line(const std::wstring& line) {
        // Expects a line that is not empty, which Parse ensures. A lone '[' fails the test on its
        // last character, so size() - 2 cannot wrap around.
        if (line.front() == L'[') {
            if (line.back() != L']') return L"a section header ends with ']'";
            section_ = Lower(TrimBlanks(std::wstring_view(line).substr(1, line.size() - 2)));
            if (RunSectionParser::Handles(section_)) return run_.Begin(section_);
            // Each of these headers starts a new entry, so the section may be repeated. The key
            // methods rely on this when they write to back().
            if (section_ == L"document") s_.documents.emplace_back();
            else if (section_ == L"component") s_.components.emplace_back();
            else if (section_ == L"stored-ids") s_.stored_ids.emplace_back();
            else if (section_ == L"tab") s_.tabs.emplace_back();
            else if (section_ != L"host" && section_ != L"answers" && section_ != L"fail" && section_ != L"commands" &&
                     section_ != L"events")
                return L"unknown section [" + section_ + L"]";
            return {};
        }
        // Handed over before the search for '=', so the run parser gets the line untouched and
        // sets its own form.
        if (RunSectionParser::Handles(section_)) return run_.Line(line);
        const size_t equals = line.find(L'=');
        // Only the first '=' splits the line, so a value may contain more of them.
        if (equals == std::wstring::npos) return L"expected key=value";
        const std::wstring key = TrimBlanks(std::wstring_view(line).substr(0, equals));
        const std::wstring value = TrimBlanks(std::wstring_view(line).substr(equals + 1));
        if (section_.empty()) return L"key=value before the first section";
        if (section_ == L"host") return Host(Lower(key), value);
        if (section_ == L"document") return DocumentKey(Lower(key), value);
        if (section_ == L"component") return ComponentKey(Lower(key), value);
        if (section_ == L"stored-ids") return StoredIdsKey(Lower(key), value);
        if (section_ == L"tab") return TabKey(Lower(key), value);
        if (section_ == L"answers") return AnswerKey(Lower(key), value);
        // Failure and event keys keep their case, unlike the keys of the other sections; the
        // failure key is stored as the operation name.
        if (section_ == L"fail") return FailKey(key, value);
        if (section_ == L"events") return ParseEventStep(key, value, s_.events);
        // Only "commands" is left here, because an unknown header has already ended the parse.
        return CommandsKey(Lower(key), value);
    }

private:
    static std::wstring Unknown(const std::wstring& key) { return L"unknown key " + key; }
    static std::wstring Bad(const std::wstring& key, const std::wstring& value) {
        return L"bad value for " + key + L": " + value;
    }

    std::wstring Host(const std::wstring& key, const std::wstring& value) {
        if (key == L"language") {
            // "(none)" stands for having no language at all, which differs from an empty value.
            s_.language = value == L"(none)" ? std::nullopt : std::optional<std::wstring>(value);
        } else if (key == L"revision") {
            s_.revision = value;
        } else if (key == L"workdir") {
            s_.working_directory = value;
        } else if (key == L"mainwindow") {
            const auto flag = ParseBool(value);
            if (!flag) return Bad(key, value);
            s_.main_window = *flag;
        } else if (key == L"cookie") {
            const auto number = ParseLong(value);
            if (!number) return Bad(key, value);
            s_.cookie = *number;
        } else if (key == L"year") {
            const auto number = ParseLong(value);
            if (!number || *number < 1995 || *number > 9999) return Bad(key, value);
            s_.year = *number;
        } else {
            return Unknown(key);
        }
        return {};
    }

    std::wstring DocumentKey(const std::wstring& key, const std::wstring& value) {
        HostScenario::Document& document = s_.documents.back();
        if (key == L"type" || key == L"views") {
            const auto number = ParseLong(value);
            // Only views must not be negative; type takes any number that parses.
            if (!number || (key == L"views" && *number < 0)) return Bad(key, value);
            if (key == L"type") document.setup.type = *number;
            else document.setup.views = static_cast<int>(*number);
        } else if (key == L"path") {
            document.setup.path = value;
        } else if (key == L"title") {
            document.setup.title = value;
        } else if (key == L"active" || key == L"state") {
            const auto flag = ParseBool(value);
            if (!flag) return Bad(key, value);
            if (key == L"active") document.active = *flag;
            else document.setup.queried_state = *flag;
        } else if (key == L"features") {
            document.setup.features = ParseFeatures(value);
        } else {
            return Unknown(key);
        }
        return {};
    }

    std::wstring ComponentKey(const std::wstring& key, const std::wstring& value) {
        if (key == L"assembly") s_.components.back().assembly = value;
        else if (key == L"document") s_.components.back().document = value;
        else return Unknown(key);
        return {};
    }

    std::wstring StoredIdsKey(const std::wstring& key, const std::wstring& value) {
        HostScenario::StoredIds& stored = s_.stored_ids.back();
        if (key == L"group") {
            const auto number = ParseLong(value);
            if (!number) return Bad(key, value);
            stored.group = *number;
        } else if (key == L"ids") {
            // A new list replaces the earlier one and marks the ids as found. To keep ids that
            // count as not found, "found" has to come after "ids", or this branch turns it back
            // on.
            stored.stored.ids.clear();
            for (const auto& item : SplitList(value)) {
                const auto number = ParseLong(item);
                if (!number) return Bad(key, value);
                stored.stored.ids.push_back(*number);
            }
            stored.stored.found = true;
        } else if (key == L"found") {
            const auto flag = ParseBool(value);
            if (!flag) return Bad(key, value);
            stored.stored.found = *flag;
        } else {
            return Unknown(key);
        }
        return {};
    }

    std::wstring TabKey(const std::wstring& key, const std::wstring& value) {
        if (key == L"type") {
            const auto number = ParseLong(value);
            if (!number) return Bad(key, value);
            s_.tabs.back().type = *number;
        } else if (key == L"title") {
            s_.tabs.back().title = value;
        } else {
            return Unknown(key);
        }
        return {};
    }

    std::wstring AnswerKey(const std::wstring& key, const std::wstring& value) {
        // The button is checked first because both the default and the keyed answers need it.
        const auto button = ParseButton(value);
        if (!button) return Bad(key, value);
        if (key == L"default") {
            s_.default_answer = *button;
            return {};
        }
        const auto id = ParseLong(key);
        if (!id || *id < 0) return L"an answer is keyed by a string id or \"default\": " + key;
        s_.answers.push_back({static_cast<UINT>(*id), *button});
        return {};
    }

    // The value is an outcome with an optional repeat count: "0x80004005*2" fails with E_FAIL and
    // a count of 2. Without a '*' the count keeps its default. "nothing", in any case, sets a flag
    // instead of a code.
    std::wstring FailKey(const std::wstring& key, const std::wstring& value) {
        HostScenario::Failure failure;
        failure.op = key;
        std::wstring outcome = value;
        const size_t star = value.find(L'*');
        if (star != std::wstring::npos) {
            const auto times = ParseLong(TrimBlanks(std::wstring_view(value).substr(star + 1)));
            if (!times || *times <= 0) return Bad(key, value);
            failure.times = static_cast<int>(*times);
            outcome = TrimBlanks(std::wstring_view(value).substr(0, star));
        }
        if (Lower(outcome) == L"nothing") {
            failure.nothing = true;
        } else {
            const auto hr = ParseHresult(outcome);
            // Success codes are refused, so a stored hr that was read from the text is always a
            // failure.
            if (!hr || SUCCEEDED(*hr)) return Bad(key, value);
            failure.hr = *hr;
        }
        s_.failures.push_back(std::move(failure));
        return {};
    }

    std::wstring CommandsKey(const std::wstring& key, const std::wstring& value) {
        if (key != L"run") return Unknown(key);
        // Appends, so several run lines add up in file order.
        for (auto& item : SplitList(value)) s_.commands.push_back(std::move(item));
        return {};
    }

    HostScenario& s_;
    RunSectionParser run_;
    std::wstring section_;
};

}  // namespace

// On failure the half-filled scenario is dropped and the caller gets an empty optional. The error
// pointer may be null.
std::optional<HostScenario> HostScenario::Parse(std::wstring_view text, std::wstring* error) {
    HostScenario scenario;
    Parser parser(scenario);
    size_t line_number = 0;
    for (const std::wstring& line : SplitTrimmedLines(text)) {
        // Counted before blank and comment lines are skipped, so they count towards the number in
        // the message.
        ++line_number;
        if (line.empty() || line.front() == L';' || line.front() == L'#') continue;
        const std::wstring problem = parser.Line(line);
        if (!problem.empty()) {
            if (error) *error = L"line " + std::to_wstring(line_number) + L": " + problem;
            return std::nullopt;
        }
    }
    if (const std::wstring unfinished = parser.Finish(); !unfinished.empty()) {
        if (error) *error = unfinished;
        return std::nullopt;
    }
    // Checked only at the end, because the keys of a component may come in any order. The message
    // therefore has no line number.
    for (const auto& component : scenario.components) {
        if (component.assembly.empty()) {
            if (error) *error = L"a [component] names its assembly";
            return std::nullopt;
        }
    }
    return scenario;
}

std::optional<HostScenario> HostScenario::Load(const std::wstring& path, std::wstring* error) {
    // Opened in binary mode so that Decode sees the bytes unchanged, including any byte order
    // mark.
    UniqueFile file(::_wfopen(path.c_str(), L"rb"));
    if (!file) {
        if (error) *error = L"cannot open " + path;
        return std::nullopt;
    }
    std::vector<char> bytes;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + got);
    auto scenario = Parse(Decode(bytes), error);
    if (scenario) {
        wchar_t full[MAX_PATH];
        wchar_t* name = nullptr;
        // On success name points at the file part inside full, so the range full to name is the
        // folder with its trailing backslash: C:\runs\a.txt gives C:\runs\. If there is no file
        // part, folder is left alone.
        if (::GetFullPathNameW(path.c_str(), MAX_PATH, full, &name) && name) scenario->folder.assign(full, name);
    }
    return scenario;
}

// Fills the model in order and stops at the first component that cannot be resolved. Nothing is
// rolled back then: the settings and documents already applied stay in the model.
bool HostScenario::ApplyTo(HostModel& model, std::wstring* error) const {
    model.SetLanguage(language);
    if (revision != model.Revision()) model.SetRevision(revision);
    if (working_directory) model.SetWorkingDirectory(*working_directory);
    if (main_window) model.CreateMainWindow();
    for (const auto& document : documents) {
        HostDocument* added = model.AddDocument(document.setup);
        // If several documents are marked active, the last one is set last.
        if (document.active) model.SetActiveDocument(added);
    }
    for (const auto& component : components) {
        HostDocument* assembly = model.Document(component.assembly);
        // A component may leave out its document and is then added with null; a document that is
        // named but not open is an error.
        HostDocument* document = component.document.empty() ? nullptr : model.Document(component.document);
        if (!assembly || (!component.document.empty() && !document)) {
            if (error) *error = L"[component] names a document that is not open: " +
                                (assembly ? component.document : component.assembly);
            return false;
        }
        model.AddComponent(assembly, document);
    }
    for (const auto& stored : stored_ids) model.SetStoredCommandGroupIds(stored.group, stored.stored);
    for (const auto& tab : tabs) model.AddCommandTab(tab.type, tab.title);
    for (const auto& failure : failures) {
        if (failure.nothing) model.AnswerNothing(failure.op, failure.times);
        else model.FailCall(failure.op, failure.hr, failure.times);
    }
    return true;
}

// An explicit year wins. Otherwise it comes from the leading number of the revision: 33 gives 1992
// + 33 = 2025. A number that is not positive falls back to 2025.
long HostScenario::HostYear() const {
    if (year) return *year;
    const long major = LeadingNumber(revision);
    return major > 0 ? 1992 + major : 2025;
}

}  // namespace vrp::sim
