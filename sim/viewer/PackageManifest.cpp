/*
 * Turns manifest text into a flat list of elements in a single forward scan. Run drives Document,
 * which looks at what follows each '<' and hands it to a skipper, StartTag or EndTag; StartTag in
 * turn reads attributes through Name, Value and Reference. They share one cursor, at_, and a stack
 * of open element names, from which nesting is checked and paths are built. The first fault stops
 * the scan, and the cursor's place at that moment becomes the byte offset in the reason.
 */
#include "sim/viewer/PackageManifest.h"

#include "com/Strings.h"

#include <cwchar>

namespace vrp::viewersim {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Bytes from 0x80 up all pass, so names in any script are taken without being decoded. The cast
// matters: where char is signed, such bytes are negative and would fail the last test.
bool IsNameChar(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-' ||
           u == '.' || u == ':' || u >= 0x80;
}

// The caller has already refused surrogates and values above 0x10FFFF. U+00E9 becomes C3 A9: 0xE9
// >> 6 is 3, and its low six bits are 0x29.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A manifest is a few dozen elements a few levels deep. These bounds keep what a hostile file can
// make the viewer hold (one path per element) to a few megabytes.
constexpr size_t kMaxPathBytes = 256;
constexpr size_t kMaxElements = 100000;

// One pass over the text, no recursion.
class ManifestParser {
public:
    explicit ManifestParser(std::string_view xml) : xml_(xml) {}

    // The caller's elements are replaced on success and left alone on failure.
    bool Run(std::vector<ManifestElement>& elements, std::wstring& error) {
        // The cursor starts after the mark rather than the text being cut, so reported offsets
        // still count from the first byte of the input.
        if (xml_.starts_with("\xEF\xBB\xBF")) at_ = 3;
        const bool parsed = Document();
        if (!parsed) {
            wchar_t where[48];
            std::swprintf(where, std::size(where), L"byte %zu: ", at_);
            error = where + FromUtf8(problem_);
            return false;
        }
        elements = std::move(elements_);
        return true;
    }

private:
    // Returns false so that callers can fail in one statement. Run reads at_ later, so nothing may
    // move the cursor once this has been called.
    bool Fail(std::string problem) {
        problem_ = std::move(problem);
        return false;
    }

    // Needs at_ to be at most the text's size, since substr throws beyond it; at the very end it
    // is simply false.
    bool Ahead(std::string_view text) const { return xml_.substr(at_).starts_with(text); }

    // On failure the cursor stays at the opening mark, so the offset shows where the unterminated
    // part began.
    bool SkipPast(std::string_view end, const char* what) {
        const size_t found = xml_.find(end, at_);
        if (found == std::string_view::npos) return Fail(std::string("unterminated ") + what);
        at_ = found + end.size();
        return true;
    }

    size_t SkipBlanks() {
        const size_t start = at_;
        while (at_ < xml_.size() && IsBlank(xml_[at_])) ++at_;
        return at_ - start;
    }

    bool Name(std::string& name) {
        const size_t start = at_;
        while (at_ < xml_.size() && IsNameChar(xml_[at_])) ++at_;
        if (at_ == start) return Fail("a name is missing");
        name.assign(xml_.substr(start, at_ - start));
        return true;
    }

    // With a and b open, c gives "a/b/c".
    std::string Path(const std::string& name) const {
        std::string path;
        for (const std::string& open : open_) path += open + "/";
        return path + name;
    }

    bool Document() {
        while (at_ < xml_.size()) {
            const size_t tag = xml_.find('<', at_);
            const std::string_view text = xml_.substr(at_, tag == std::string_view::npos ? tag : tag - at_);
            // Inside an element the text is dropped unseen; outside the root just blanks may
            // stand. A fault here is reported at the start of the text run.
            if (open_.empty()) {
                for (char c : text) {
                    if (!IsBlank(c)) return Fail("text outside the root element");
                }
            }
            if (tag == std::string_view::npos) break;
            at_ = tag;
            bool ok = true;
            // The order matters: comments and CDATA also begin with "<!", so they must be tried
            // before the branch that refuses declarations.
            if (Ahead("<?")) {
                ok = SkipPast("?>", "processing instruction");
            } else if (Ahead("<!--")) {
                ok = SkipPast("-->", "comment");
            } else if (Ahead("<![CDATA[")) {
                ok = open_.empty() ? Fail("CDATA outside the root element") : SkipPast("]]>", "CDATA section");
            } else if (Ahead("<!")) {
                ok = Fail("declarations (DOCTYPE) are not read");
            } else if (Ahead("</")) {
                ok = EndTag();
            } else {
                ok = StartTag();
            }
            if (!ok) return false;
        }
        if (!open_.empty()) return Fail("element <" + open_.back() + "> is not closed");
        // Elements are recorded at their start tag, so an empty list here means no tag was ever
        // read. On success the first element is therefore the root.
        if (elements_.empty()) return Fail("there is no root element");
        return true;
    }

    // Faults of a whole tag are reported at its '<'.
    bool EndTag() {
        const size_t start = at_;
        at_ += 2;
        std::string name;
        if (!Name(name)) return false;
        SkipBlanks();
        if (!Ahead(">")) return Fail("unterminated end tag </" + name + ">");
        // An end tag must name the innermost open element, so "<a><b></a>" fails at "</a>".
        if (open_.empty() || open_.back() != name) {
            at_ = start;
            return Fail("end tag </" + name + "> matches no open element");
        }
        ++at_;
        open_.pop_back();
        return true;
    }

    bool StartTag() {
        const size_t start = at_++;
        std::string name;
        if (!Name(name)) return false;
        // Nothing is open but an element is on record, so the root has already ended, be it by an
        // end tag or by "/>".
        if (open_.empty() && !elements_.empty()) {
            at_ = start;
            return Fail("a second root element <" + name + ">");
        }
        if (elements_.size() == kMaxElements) {
            at_ = start;
            return Fail("more than " + std::to_string(kMaxElements) + " elements");
        }
        const std::string path = Path(name);
        // This also bounds the depth, as each open element adds at least a letter and a slash:
        // one-letter names reach 128 levels, a path of 255 bytes.
        if (path.size() > kMaxPathBytes) {
            at_ = start;
            return Fail("element path longer than " + std::to_string(kMaxPathBytes) + " bytes");
        }
        ManifestElement element;
        element.path = FromUtf8(path);
        std::vector<std::string> seen;
        for (;;) {
            const size_t blanks = SkipBlanks();
            if (Ahead("/>") || Ahead(">")) break;
            // Tested before the blanks, or a text that ends inside a tag would be blamed on a
            // missing separator.
            if (at_ >= xml_.size()) return Fail("unterminated tag <" + name + ">");
            if (blanks == 0) return Fail("attributes of <" + name + "> are not separated by blanks");
            std::string attribute, value;
            if (!Name(attribute)) return false;
            for (const std::string& earlier : seen) {
                if (earlier == attribute) return Fail("attribute " + attribute + " is given twice");
            }
            SkipBlanks();
            if (!Ahead("=")) return Fail("attribute " + attribute + " has no value");
            ++at_;
            SkipBlanks();
            if (!Value(value)) return false;
            seen.push_back(attribute);
            element.attributes.push_back({FromUtf8(attribute), FromUtf8(value)});
        }
        // Recorded before its children are read, which gives document order with parents first.
        elements_.push_back(std::move(element));
        if (Ahead("/>")) {
            at_ += 2;
        } else {
            ++at_;
            // A self-closed element never gets here, so no end tag is expected for it.
            open_.push_back(std::move(name));
        }
        return true;
    }

    // Appends to value, which StartTag passes in empty. The other kind of quote may stand inside,
    // and blanks and line ends are kept as written.
    bool Value(std::string& value) {
        if (at_ >= xml_.size() || (xml_[at_] != '"' && xml_[at_] != '\'')) return Fail("a value is not quoted");
        const char quote = xml_[at_++];
        const size_t end = xml_.find(quote, at_);
        if (end == std::string_view::npos) return Fail("unterminated value");
        while (at_ < end) {
            const char c = xml_[at_];
            if (c == '<') return Fail("'<' inside a value");
            if (c != '&') {
                value += c;
                ++at_;
                continue;
            }
            const size_t semicolon = xml_.find(';', at_);
            // A semicolon after the closing quote belongs to later text, as in a="x & y" b="z;",
            // and must not end this reference.
            if (semicolon == std::string_view::npos || semicolon > end) return Fail("unterminated character reference");
            if (!Reference(xml_.substr(at_ + 1, semicolon - at_ - 1), value)) return false;
            at_ = semicolon + 1;
        }
        ++at_;
        return true;
    }

    // Takes what stands between '&' and ';'. For "#x41" the digits give 4, then 4 * 16 + 1 = 65,
    // which appends 'A'.
    bool Reference(std::string_view name, std::string& out) {
        static constexpr std::pair<std::string_view, char> kNamed[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        for (const auto& [text, c] : kNamed) {
            if (name == text) {
                out += c;
                return true;
            }
        }
        if (name.size() < 2 || name[0] != '#') return Fail("unknown entity &" + std::string(name) + ";");
        const bool hex = name[1] == 'x';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        char32_t code = 0;
        for (char d : digits) {
            int digit = d >= '0' && d <= '9' ? d - '0'
                        : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                        : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                      : -1;
            // The range is tested before each multiplication, so code stays below 0x1100000 and a
            // long run of digits cannot wrap round to a valid character.
            if (digit < 0 || code > 0x10FFFF) return Fail("bad character reference &" + std::string(name) + ";");
            code = code * (hex ? 16 : 10) + static_cast<char32_t>(digit);
        }
        if (digits.empty() || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return Fail("bad character reference &" + std::string(name) + ";");
        AppendUtf8(out, code);
        return true;
    }

    // A view, so the text must outlive the parser.
    std::string_view xml_;
    size_t at_ = 0;
    std::vector<std::string> open_;
    std::vector<ManifestElement> elements_;
    std::string problem_;
};

}  // namespace

bool ParseManifest(std::string_view xml, std::vector<ManifestElement>& elements, std::wstring& error) {
    return ManifestParser(xml).Run(elements, error);
}

}  // namespace vrp::viewersim
