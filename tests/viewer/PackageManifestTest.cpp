// The manifest's elements and attributes, and the texts it refuses with the place of the fault.
#include "ViewerTestSupport.h"

#include "sim/viewer/PackageManifest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vrp::viewersim {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Feeds literal XML texts to ParseManifest, which returns whether the text was accepted and fills
// an element list or an error text. One accepted text is compared with the whole flat list: a tag
// that opens an element yields one item under its slash-joined path from the root, in the order
// the tags open. A table of refused texts then ties each fault to a piece of its error message,
// and the last test tries the element limit from both sides.
TEST(ViewerManifest, ElementsInDocumentOrderWithTheirPathsAndDecodedAttributes) {
    // One text gathers the forms the parser has to take: a byte order mark, single and double
    // quotes, blanks around the equals sign, a blank before the end of an end tag, and named,
    // decimal and hexadecimal references. Decimal 37 gives a percent sign and hexadecimal E4 gives
    // U+00E4. The comment, the CDATA section and the plain text add no element.
    const std::string xml =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<!-- written by hand -->\r\n"
        "<verranoPackage writer='TXCamSim'>\r\n"
        "  <machine name=\"VF2 &amp; &lt;Co&gt; &quot;x&quot; &apos;y&apos;\" controller = \"C:\\a&#37;b\\&#xE4;.ctl\">\r\n"
        "    <group><item posting=\"-1\"/><item posting=\"0\" /></group>\r\n"
        "    <![CDATA[ <not an element/> ]]>\r\n"
        "  </machine>\r\n"
        "  <referenceFiles>text is skipped</referenceFiles >\r\n"
        "</verranoPackage>\r\n";
    std::vector<ManifestElement> elements;
    std::wstring error;
    ASSERT_TRUE(ParseManifest(xml, elements, error)) << ToUtf8(error);
    EXPECT_THAT(elements,
                ElementsAre(ManifestElement{L"verranoPackage", {{L"writer", L"TXCamSim"}}},
                            ManifestElement{L"verranoPackage/machine",
                                            {{L"name", L"VF2 & <Co> \"x\" 'y'"}, {L"controller", L"C:\\a%b\\\u00E4.ctl"}}},
                            ManifestElement{L"verranoPackage/machine/group", {}},
                            ManifestElement{L"verranoPackage/machine/group/item", {{L"posting", L"-1"}}},
                            ManifestElement{L"verranoPackage/machine/group/item", {{L"posting", L"0"}}},
                            ManifestElement{L"verranoPackage/referenceFiles", {}}));
}

TEST(ViewerManifest, RefusesWhatIsNotWellFormedAndSaysWhere) {
    // Each level adds six characters to the path except the first, which has no slash: 42 levels
    // make 251 and 43 make 257, so the limit is passed before the text ends. The tags are left
    // open, so without the limit the complaint would be about an unclosed element.
    const std::string deep_path = [] {
        std::string text;
        for (int i = 0; i < 50; ++i) text += "<level>";
        return text;
    }();
    // Offsets count bytes from zero: in the third row the stray end tag follows two tags of three
    // bytes each, hence byte 6. Among the character references, 0 and the surrogate D800 are no
    // XML characters, and 99999999999 does not fit in 32 bits, so it must not wrap round to a
    // valid one.
    struct Row {
        std::string xml;
        const char* reason;
    } rows[] = {
        {"", "byte 0: there is no root element"},
        {"<?xml version=\"1.0\"?>\r\n", "there is no root element"},
        {"<a><b></a>", "byte 6: end tag </a> matches no open element"},
        {"<a/><b/>", "byte 4: a second root element <b>"},
        {"<a><b/>", "element <a> is not closed"},
        {"junk<a/>", "text outside the root element"},
        {"<a x=\"1\" x=\"2\"/>", "attribute x is given twice"},
        {"<a x=1/>", "a value is not quoted"},
        {"<a x/>", "attribute x has no value"},
        {"<a x=\"1\"y=\"2\"/>", "not separated by blanks"},
        {"<a x=\"&nbsp;\"/>", "unknown entity &nbsp;"},
        {"<a x=\"&#0;\"/>", "bad character reference"},
        {"<a x=\"&#xD800;\"/>", "bad character reference"},
        {"<a x=\"&#99999999999;\"/>", "bad character reference"},
        {"<a x=\"&amp\"/>", "unterminated character reference"},
        {"<a x=\"<\"/>", "'<' inside a value"},
        {"<a x=\"1", "unterminated value"},
        {"<a x=\"1\"", "unterminated tag <a>"},
        {"<a><!-- open", "unterminated comment"},
        {"<!DOCTYPE a [<!ENTITY e \"x\">]><a/>", "DOCTYPE"},
        {"<a></>", "a name is missing"},
        {deep_path, "element path longer than 256 bytes"},
    };
    for (const Row& row : rows) {
        std::vector<ManifestElement> elements;
        std::wstring error;
        EXPECT_FALSE(ParseManifest(row.xml, elements, error)) << row.xml;
        EXPECT_THAT(ToUtf8(error), HasSubstr(row.reason)) << row.xml;
    }
}

TEST(ViewerManifest, StopsAtAHundredThousandElements) {
    std::string xml = "<a>";
    // The root counts too: 100000 children make 100001 elements, one over the limit. The end tag
    // is added only at each call, so the four bytes cut off below are exactly one whole child.
    for (int i = 0; i < 100000; ++i) xml += "<b/>";
    std::vector<ManifestElement> elements;
    std::wstring error;
    EXPECT_FALSE(ParseManifest(xml + "</a>", elements, error));
    EXPECT_THAT(ToUtf8(error), HasSubstr("more than 100000 elements"));
    // One fewer fits.
    xml.resize(xml.size() - 4);
    EXPECT_TRUE(ParseManifest(xml + "</a>", elements, error)) << ToUtf8(error);
    // The list is reused from the refused call, so this count also shows that nothing of that call
    // is left in it.
    EXPECT_EQ(elements.size(), 100000u);
}

}  // namespace
}  // namespace vrp::viewersim
