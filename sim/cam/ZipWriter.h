#pragma once
// A ZIP archive of stored (uncompressed) entries: local headers, data, central directory. Names
// are UTF-8 and flagged so. Enough for packages of a few files; no ZIP64.
#include <cstdint>
#include <string>
#include <vector>

namespace vrp::camsim {

class ZipWriter {
public:
    void Add(std::string name, std::string data);
    // The whole archive, ready to be written out.
    std::string Finish() const;

private:
    struct Entry {
        std::string name;
        std::string data;
        std::uint32_t crc = 0;
    };
    std::vector<Entry> entries_;
};

std::uint32_t Crc32(const std::string& data) noexcept;

}  // namespace vrp::camsim
