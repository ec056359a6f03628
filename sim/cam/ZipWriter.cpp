#include "sim/cam/ZipWriter.h"

#include <array>

namespace vrp::camsim {
namespace {

constexpr std::uint16_t kVersionNeeded = 10;  // stored entries only
constexpr std::uint16_t kUtf8Names = 0x0800;
// Entry times are fixed (1 January 2020, midnight): packages from the same data are then
// byte-for-byte the same, which keeps tests that compare them simple.
constexpr std::uint16_t kDosTime = 0;
constexpr std::uint16_t kDosDate = ((2020 - 1980) << 9) | (1 << 5) | 1;

void Put16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void Put32(std::string& out, std::uint32_t value) {
    Put16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(value >> 16));
}

// The fields the local header and the central directory record share, from the version needed
// to the (empty) extra field's length.
void PutEntryFields(std::string& out, const std::string& name, const std::string& data, std::uint32_t crc) {
    Put16(out, kVersionNeeded);
    Put16(out, kUtf8Names);
    Put16(out, 0);  // stored
    Put16(out, kDosTime);
    Put16(out, kDosDate);
    Put32(out, crc);
    Put32(out, static_cast<std::uint32_t>(data.size()));  // compressed: stored as it is
    Put32(out, static_cast<std::uint32_t>(data.size()));
    Put16(out, static_cast<std::uint16_t>(name.size()));
    Put16(out, 0);  // extra
}

}  // namespace

std::uint32_t Crc32(const std::string& data) noexcept {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void ZipWriter::Add(std::string name, std::string data) {
    const std::uint32_t crc = Crc32(data);
    entries_.push_back({std::move(name), std::move(data), crc});
}

std::string ZipWriter::Finish() const {
    std::string out;
    std::vector<std::uint32_t> offsets;
    for (const Entry& entry : entries_) {
        offsets.push_back(static_cast<std::uint32_t>(out.size()));
        Put32(out, 0x04034b50);
        PutEntryFields(out, entry.name, entry.data, entry.crc);
        out += entry.name;
        out += entry.data;
    }
    const std::uint32_t directory_offset = static_cast<std::uint32_t>(out.size());
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        Put32(out, 0x02014b50);
        Put16(out, kVersionNeeded);  // made by: MS-DOS attributes
        PutEntryFields(out, entry.name, entry.data, entry.crc);
        Put16(out, 0);  // comment
        Put16(out, 0);  // disk
        Put16(out, 0);  // internal attributes
        Put32(out, 0);  // external attributes
        Put32(out, offsets[i]);
        out += entry.name;
    }
    const std::uint32_t directory_size = static_cast<std::uint32_t>(out.size()) - directory_offset;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<std::uint16_t>(entries_.size()));
    Put16(out, static_cast<std::uint16_t>(entries_.size()));
    Put32(out, directory_size);
    Put32(out, directory_offset);
    Put16(out, 0);
    return out;
}

}  // namespace vrp::camsim
