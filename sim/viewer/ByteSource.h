#pragma once
// Random-access bytes of a package: the file on disk for the viewer, a string in tests. Readers
// ask for exact ranges and get false for any range that does not lie inside Size(), so nothing
// they read can run past the end or make them allocate more than the package holds.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vrp::viewersim {

class ByteSource {
public:
    virtual ~ByteSource() = default;

    virtual std::uint64_t Size() const noexcept = 0;
    // Exactly count bytes from offset into out; false (out unspecified) when the range is not
    // inside the source or the read fails.
    virtual bool ReadAt(std::uint64_t offset, std::size_t count, std::string& out) const = 0;

protected:
    bool Contains(std::uint64_t offset, std::uint64_t count) const noexcept {
        return offset <= Size() && count <= Size() - offset;
    }
};

}  // namespace vrp::viewersim
