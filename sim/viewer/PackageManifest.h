#pragma once
// The manifest of a package (manifest.xml) as the viewer shows it: every element in document
// order, named by its path from the root ("verranoPackage/machine/group/item"), with its
// attributes in the order written. Text between elements carries nothing in a manifest and is
// skipped. Only the XML a manifest needs is read: the declaration, comments, CDATA, elements,
// attributes and the predefined and numeric character references; a DOCTYPE is refused, so no
// entity can expand beyond the bytes of the file.
#include <string>
#include <string_view>
#include <vector>

namespace vrp::viewersim {

struct ManifestAttribute {
    std::wstring name;
    std::wstring value;

    friend bool operator==(const ManifestAttribute&, const ManifestAttribute&) = default;
};

struct ManifestElement {
    std::wstring path;
    std::vector<ManifestAttribute> attributes;

    friend bool operator==(const ManifestElement&, const ManifestElement&) = default;
};

// UTF-8 text (a byte order mark is skipped). false with a reason naming the byte offset when it
// is not well-formed in the subset above, has no single root element, or goes beyond what any
// manifest needs (100000 elements, element paths of 256 bytes).
bool ParseManifest(std::string_view xml, std::vector<ManifestElement>& elements, std::wstring& error);

}  // namespace vrp::viewersim
