#pragma once
// The table of contents of a ZIP archive, read the way the format means it to be read: the end
// record found from the back of the file, then the central directory it points at. Local headers
// are looked at only when an entry's bytes are wanted. Single-disk archives without ZIP64 only,
// which is what packages are; anything else is refused with a reason, never guessed at.
#include "sim/viewer/ByteSource.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vrp::viewersim {

struct ZipEntry {
    std::wstring name;
    std::uint64_t size = 0;  // uncompressed
    std::uint64_t compressed_size = 0;
    std::uint16_t method = 0;  // 0: stored
    std::uint16_t flags = 0;
    std::uint32_t crc = 0;
    std::uint64_t local_header_offset = 0;
};

class ZipDirectory {
public:
    // Reads the end record and the central directory. false with a one-line reason when the
    // source is not a ZIP archive this reader takes, or is damaged.
    bool Read(const ByteSource& source, std::wstring& error);

    const std::vector<ZipEntry>& Entries() const noexcept { return entries_; }
    // The first entry of that exact name, or null.
    const ZipEntry* Find(std::wstring_view name) const noexcept;

    // The bytes of a stored, unencrypted entry, found through its local header and checked
    // against the directory's CRC.
    bool ReadStored(const ByteSource& source, const ZipEntry& entry, std::string& data, std::wstring& error) const;

private:
    std::vector<ZipEntry> entries_;
    std::uint64_t directory_offset_ = 0;
};

// CRC-32 as ZIP uses it.
std::uint32_t ZipCrc32(std::string_view data) noexcept;

}  // namespace vrp::viewersim
