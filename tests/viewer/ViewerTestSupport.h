#pragma once
// What the viewer tests share: package bytes held in memory, a package as the CAM stand-in
// writes it, and readable failure output for the reader's structs.
#include "sim/viewer/ByteSource.h"
#include "sim/viewer/PackageManifest.h"
#include "sim/viewer/ViewerJournal.h"
#include "sim/viewer/ZipDirectory.h"

#include "com/Strings.h"

#include <ostream>
#include <string>

namespace vrp::viewersim {

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t Size() const noexcept override { return bytes_.size(); }
    bool ReadAt(std::uint64_t offset, std::size_t count, std::string& out) const override {
        if (!Contains(offset, count)) return false;
        out = bytes_.substr(static_cast<size_t>(offset), count);
        return true;
    }

private:
    std::string bytes_;
};

inline void PrintTo(const ManifestElement& element, std::ostream* out) {
    *out << ToUtf8(element.path);
    for (const ManifestAttribute& attribute : element.attributes)
        *out << " " << ToUtf8(attribute.name) << "=\"" << ToUtf8(attribute.value) << "\"";
}

inline void PrintTo(const ViewerEntry& entry, std::ostream* out) { *out << ToUtf8(entry.name) << " " << entry.size; }

}  // namespace vrp::viewersim
