#include "sim/cam/CamScenario.h"
#include "com/Strings.h"

#include "sim/cam/CamClassIds.h"
#include "CamApi.h"

#include "com/UniqueAny.h"

#include <cerrno>
#include <cwchar>
#include <cwctype>

namespace vrp::camsim {

CamScenario DefaultCamScenario() {
    CamScenario scenario;
    for (const CamClassName& known : KnownCamClasses()) scenario.classes.push_back(*known.clsid);
    for (const CamEdition& product : CamProducts()) scenario.prog_ids.push_back({product.prog_id, *product.fallback_class});
    scenario.machine.controller_path = L"C:\\Controllers\\Mill\\Fanuc 0i.ctl";
    scenario.machine.name = L"Mill 1";
    scenario.machine.groups = {{{VARIANT_TRUE}}};
    return scenario;
}

namespace {

// Strips one surrounding pair of quotes and leaves quotes elsewhere alone. The size test keeps a
// lone quote mark from counting as both ends, where size() - 2 would wrap round.
std::wstring Unquote(const std::wstring& value) {
    if (value.size() >= 2 && value.front() == L'"' && value.back() == L'"') return value.substr(1, value.size() - 2);
    return value;
}

// The whole text must be one number, so "12x" is refused, and out is written only on success. A
// leading zero means octal: "010" gives 8.
bool ParseLong(const std::wstring& text, long& out) {
    if (text.empty()) return false;
    wchar_t* end = nullptr;
    // wcstoll sets errno on overflow but does not clear it otherwise, so a stale ERANGE would
    // refuse a good number.
    errno = 0;
    // Base 0 takes 0x80004005 as well as -1; HRESULTs above LONG_MAX wrap as intended.
    const long long value = std::wcstoll(text.c_str(), &end, 0);
    if (*end != L'\0' || errno == ERANGE) return false;
    out = static_cast<long>(value);
    return true;
}

// The return value says whether the text was understood, while the answer goes to out: "no"
// returns true with out false. Case matters, so "Yes" is refused.
bool ParseYesNo(const std::wstring& text, bool& out) {
    if (text == L"yes") return out = true, true;
    if (text == L"no") return out = false, true;
    return false;
}

// Empty or blank text gives an empty list, which is how "group =" becomes a group without
// operations.
std::vector<std::wstring> Words(const std::wstring& text) {
    std::vector<std::wstring> words;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && std::iswspace(text[at])) ++at;
        size_t end = at;
        while (end < text.size() && !std::iswspace(text[end])) ++end;
        // After trailing blanks end equals at, and this test keeps them from adding an empty word.
        if (end > at) words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

// Applies one line at a time to the scenario it refers to. That scenario must outlive the parser
// and stay in place, since current_ points into it. After a refusal it still holds the effect of
// earlier lines, so the caller has to discard it.
class Parser {
public:
    explicit Parser(CamScenario& out) : out_(out) {}

    // Empty on success, else what is wrong with the line.
    std::wstring Line(const std::wstring& key, const std::wstring& value, bool has_value) {
        // Stands before the has_value test because an entry line is valid with or without a value.
        if (key == L"entry") {
            out_.machine_list.emplace_back();
            // Growing the list may move its elements, so the pointer is taken anew after each
            // insertion.
            current_ = &out_.machine_list.back();
            return {};
        }
        if (!has_value) return L"expected \"key = value\"";
        long number = 0;
        bool flag = false;
        if (key == L"class") {
            CLSID clsid;
            if (!ParseCamClass(value, clsid)) return L"unknown class";
            out_.classes.push_back(clsid);
        } else if (key.starts_with(L"progid ")) {
            CamProgId entry{TrimBlanks(key.substr(7)), {}};
            if (entry.prog_id.empty() || !ParseCamClass(value, entry.clsid)) return L"expected progid <ProgID> = <class>";
            out_.prog_ids.push_back(entry);
        } else if (key == L"version") {
            out_.version_text = value;
        } else if (key == L"ITXApp4" || key == L"GetStyleSheetNameAndPath" || key == L"IsPostingAllowed" ||
                   key == L"PublishVerranoFileRef") {
            // The conditional picks the member that receives the flag, and its last branch stands
            // for PublishVerranoFileRef. A further key in the condition above needs a branch of
            // its own, or it would set has_publish_ref.
            if (!ParseYesNo(value, flag)) return L"expected yes or no";
            (key == L"ITXApp4"                    ? out_.has_app4
             : key == L"GetStyleSheetNameAndPath" ? out_.has_style_sheet_method
             : key == L"IsPostingAllowed"         ? out_.has_is_posting_allowed
                                                  : out_.has_publish_ref) = flag;
        } else if (key == L"template name") {
            out_.template_name = value;
        } else if (key == L"template path") {
            out_.template_path = value;
        } else if (key == L"template extra") {
            out_.template_extra = value;
        } else if (key == L"document") {
            if (value == L"none") {
                out_.has_active_document = false;
            } else {
                if (!ParseLong(value, number)) return L"expected a document kind or none";
                out_.has_active_document = true;
                out_.document_kind = number;
            }
        } else if (key == L"posting allowed") {
            if (!ParseLong(value, number)) return L"expected a number";
            // The number is kept rather than reduced to true or false: -1 is VARIANT_TRUE, and 1
            // stays 1.
            out_.posting_allowed = static_cast<VARIANT_BOOL>(number);
        } else if (key == L"machine") {
            if (!ParseLong(value, number)) return L"expected a machine type";
            out_.machine.type = number;
            // From here on, detail lines describe the single machine again, even when an entry
            // came before.
            current_ = &out_.machine;
        } else if (key == L"controller") {
            current_->controller_path = value;
        } else if (key == L"name") {
            current_->name = value;
        } else if (key == L"groups") {
            if (value != L"none") return L"expected groups = none";
            current_->has_group_list = false;
        } else if (key == L"group") {
            // Filled aside and added only when each word has parsed, so a bad flag adds no partial
            // group.
            CamGroupData group;
            for (const std::wstring& word : Words(value)) {
                if (!ParseLong(word, number)) return L"expected posting flags";
                group.item_flags.push_back(static_cast<VARIANT_BOOL>(number));
            }
            current_->groups.push_back(std::move(group));
        } else if (key == L"publish error") {
            if (!ParseLong(value, out_.publish.error_code)) return L"expected a number";
        } else if (key == L"publish succeeded") {
            if (!ParseLong(value, number)) return L"expected a number";
            out_.publish.succeeded = static_cast<VARIANT_BOOL>(number);
        } else if (key == L"publish hresult") {
            if (!ParseLong(value, number)) return L"expected a number";
            out_.publish.hr = static_cast<HRESULT>(number);
        } else if (key == L"publish unwritable") {
            if (!ParseYesNo(value, out_.publish.unwritable)) return L"expected yes or no";
        } else if (key == L"hang time") {
            // Negative numbers are refused because the cast to DWORD would turn -1 into
            // 4294967295, which is INFINITE.
            if (!ParseLong(value, number) || number < 0) return L"expected milliseconds";
            out_.hang_milliseconds = static_cast<DWORD>(number);
        } else if (key == L"idle time") {
            if (!ParseLong(value, number) || number < 0) return L"expected milliseconds";
            out_.idle_milliseconds = static_cast<DWORD>(number);
        } else if (key.starts_with(L"fail ")) {
            return Failure(TrimBlanks(key.substr(5)), value);
        } else if (key == L"refuse") {
            for (const std::wstring& word : Words(value)) out_.refused_interfaces.push_back(word);
        } else if (key == L"journal") {
            out_.journal_file = value;
        } else {
            return L"unknown key";
        }
        return {};
    }

private:
    // Splits the target at '#' and reads the value as a failure kind. For "fail IsPostingAllowed#2
    // = 0x80004005" op becomes IsPostingAllowed, occurrence 2 and hr E_FAIL. Without '#' the
    // occurrence stays 0, which means every call.
    std::wstring Failure(const std::wstring& target, const std::wstring& value) {
        CamFailure failure;
        failure.op = target;
        if (const size_t hash = target.find(L'#'); hash != std::wstring::npos) {
            long occurrence = 0;
            if (!ParseLong(target.substr(hash + 1), occurrence) || occurrence < 1) return L"expected <op>#<n>, n >= 1";
            failure.op = target.substr(0, hash);
            failure.occurrence = static_cast<int>(occurrence);
        }
        if (failure.op.empty()) return L"expected fail <op> = ...";
        long number = 0;
        if (value == L"noobject") {
            failure.kind = CamFailureKind::NoObject;
        } else if (value == L"fault") {
            failure.kind = CamFailureKind::Fault;
        } else if (value == L"hang") {
            failure.kind = CamFailureKind::Hang;
        } else if (ParseLong(value, number)) {
            // Success codes are accepted too: 1 makes the call return S_FALSE after doing its
            // work.
            failure.kind = CamFailureKind::Hresult;
            failure.hr = static_cast<HRESULT>(number);
        } else {
            return L"expected an HRESULT, noobject, fault or hang";
        }
        out_.failures.push_back(failure);
        return {};
    }

    CamScenario& out_;
    // Target of the controller, name, groups and group lines. It starts at the single machine, so
    // these lines also work before any machine or entry line.
    CamMachineData* current_ = &out_.machine;
};

}  // namespace

bool ParseCamScenario(const std::wstring& text, CamScenario& out, std::wstring& error) {
    // Filled aside so that a failed parse leaves out as it was.
    CamScenario scenario;
    Parser parser(scenario);
    int line_number = 0;
    for (const std::wstring& line : SplitTrimmedLines(text)) {
        // Counted before the skip below, so blank and comment lines are included in the reported
        // number.
        ++line_number;
        if (line.empty() || line.front() == L'#') continue;
        // Only the first '=' splits, so a value may contain more of them. A '#' starts a comment
        // only at the front of a line, which leaves "fail <op>#2" intact.
        const size_t equals = line.find(L'=');
        const bool has_value = equals != std::wstring::npos;
        const std::wstring key = TrimBlanks(std::wstring_view(line).substr(0, has_value ? equals : line.size()));
        const std::wstring value = has_value ? Unquote(TrimBlanks(std::wstring_view(line).substr(equals + 1))) : L"";
        const std::wstring problem = parser.Line(key, value, has_value);
        if (!problem.empty()) {
            error = L"line " + std::to_wstring(line_number) + L": " + problem + L": " + line;
            return false;
        }
    }
    out = std::move(scenario);
    return true;
}

bool LoadCamScenarioFile(const std::wstring& path, CamScenario& out, std::wstring& error) {
    UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        error = L"cannot open " + path;
        return false;
    }
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    while (::ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
    // Left in place, the mark would become part of the first line and its key would not be
    // recognised.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
    std::wstring text;
    // MultiByteToWideChar rejects a length of 0, so an empty file skips the conversion and parses
    // as empty text.
    if (!bytes.empty()) {
        // The first call only measures. With an explicit byte count no terminator is added, so
        // length is exactly the size of the text.
        const int length = ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        text.resize(static_cast<size_t>(length));
        ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), length);
    }
    return ParseCamScenario(text, out, error);
}

}  // namespace vrp::camsim
