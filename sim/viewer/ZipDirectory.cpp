/*
 * Works from the back of the file forward: the end record is located and vetted, then the central
 * directory it points at is loaded whole and walked entry by entry. Read has to succeed before
 * ReadStored is called, which limits an entry's data by the directory offset Read saved. Find
 * returns pointers into the list Read fills, so another Read invalidates them. A failed step
 * returns false with its reason in error.
 */
#include "sim/viewer/ZipDirectory.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

// Exported by ntdll on every Windows and by Wine; the same polynomial and conditioning as ZIP.
extern "C" DWORD WINAPI RtlComputeCrc32(DWORD initial, const BYTE* data, INT length);

namespace vrp::viewersim {
namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;
// The end record is followed only by its comment, whose length is a 16-bit field.
constexpr std::size_t kEndSearch = kEndSize + 0xFFFF;
constexpr std::uint16_t kEncrypted = 0x0001;
constexpr std::uint16_t kUtf8Names = 0x0800;

// Little-endian: the bytes 50 4B give 0x4B50. The unsigned char casts keep bytes from 0x80 up from
// sign-extending over the other half. The caller makes sure that at + 1 is in range.
std::uint16_t Get16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// The cast comes before the shift because a 16-bit value promotes to signed int, where moving
// 0x8000 or more up by 16 bits would overflow.
std::uint32_t Get32(std::string_view bytes, std::size_t at) {
    return Get16(bytes, at) | static_cast<std::uint32_t>(Get16(bytes, at + 2)) << 16;
}

std::wstring Format(const wchar_t* format, auto... args) {
    wchar_t text[512];
    std::swprintf(text, std::size(text), format, args...);
    return text;
}

// Names without the UTF-8 flag are in the original IBM PC code page, as the format says.
std::wstring DecodeName(std::string_view bytes, std::uint16_t flags) {
    // MultiByteToWideChar treats a zero-length input as an error, so an empty name is answered
    // here.
    if (bytes.empty()) return {};
    const UINT code_page = (flags & kUtf8Names) ? CP_UTF8 : 437;
    // The first call only measures, the second fills. A failed measurement returns 0 and ends in
    // an empty name.
    const int length = ::MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring name(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    ::MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), name.data(), length);
    return name;
}

struct EndRecord {
    std::uint64_t position = 0;
    std::uint16_t disk = 0;
    std::uint16_t directory_disk = 0;
    std::uint16_t disk_entries = 0;
    std::uint16_t entries = 0;
    std::uint32_t directory_size = 0;
    std::uint32_t directory_offset = 0;
};

// The last end record whose comment ends exactly at the end of the file: a signature found
// earlier than that is part of some comment or entry data.
bool FindEndRecord(const ByteSource& source, EndRecord& end, std::wstring& error) {
    const std::uint64_t size = source.Size();
    if (size == 0) {
        error = L"the file is empty";
        return false;
    }
    if (size < kEndSize) {
        error = Format(L"the file is too short for a ZIP archive (%llu bytes)", static_cast<unsigned long long>(size));
        return false;
    }
    // At most 22 + 65535 = 65557 bytes; a shorter file is taken whole.
    const std::size_t tail_size = static_cast<std::size_t>(std::min<std::uint64_t>(size, kEndSearch));
    std::string tail;
    if (!source.ReadAt(size - tail_size, tail_size, tail)) {
        error = L"the end of the file cannot be read";
        return false;
    }
    bool signature_seen = false;
    // Starts at the last offset where a whole end record fits and goes down to 0; the decrement
    // sits in the condition so the unsigned counter never wraps inside the body. With a tail of
    // 100 bytes the first offset tried is 78.
    for (std::size_t at = tail_size - kEndSize + 1; at-- > 0;) {
        if (Get32(tail, at) != kEndSignature) continue;
        signature_seen = true;
        // Offset 20 holds the comment length. In a 100-byte tail, a signature at 70 with an 8-byte
        // comment fits, as 70 + 22 + 8 = 100; with any other length the search goes on towards the
        // front.
        if (at + kEndSize + Get16(tail, at + 20) != tail_size) continue;
        end.position = size - tail_size + at;
        end.disk = Get16(tail, at + 4);
        end.directory_disk = Get16(tail, at + 6);
        end.disk_entries = Get16(tail, at + 8);
        end.entries = Get16(tail, at + 10);
        end.directory_size = Get32(tail, at + 12);
        end.directory_offset = Get32(tail, at + 16);
        return true;
    }
    error = signature_seen ? L"the ZIP end record's comment does not end with the file"
                           : L"no ZIP end record (not a ZIP archive)";
    return false;
}

// The ZIP64 test comes first: its 0xFFFF disk numbers would otherwise be reported as a split
// archive.
bool CheckEndRecord(const EndRecord& end, std::wstring& error) {
    // ZIP64 puts these all-ones values where the real numbers do not fit.
    if (end.disk == 0xFFFF || end.directory_disk == 0xFFFF || end.disk_entries == 0xFFFF ||
        end.entries == 0xFFFF || end.directory_size == 0xFFFFFFFFu || end.directory_offset == 0xFFFFFFFFu) {
        error = L"ZIP64 archives are not supported";
        return false;
    }
    if (end.disk != 0 || end.directory_disk != 0 || end.disk_entries != end.entries) {
        error = L"split (multi-disk) ZIP archives are not supported";
        return false;
    }
    // Comparing the offset first keeps the subtraction from wrapping. For an end record at 1000
    // and a directory at 900, a size of 100 passes and 101 fails; a gap before the end record is
    // accepted.
    if (end.directory_offset > end.position || end.directory_size > end.position - end.directory_offset) {
        error = Format(L"the central directory (offset %lu, %lu bytes) does not end before the end record at %llu",
                       static_cast<unsigned long>(end.directory_offset), static_cast<unsigned long>(end.directory_size),
                       static_cast<unsigned long long>(end.position));
        return false;
    }
    // Each entry takes at least its fixed 46 bytes, so 3 entries need 138. This also keeps the
    // count in proportion to the directory before Read reserves room for it.
    if (static_cast<std::uint64_t>(end.entries) * kCentralSize > end.directory_size) {
        error = Format(L"the end record counts %u entries, more than a central directory of %lu bytes holds",
                       static_cast<unsigned>(end.entries), static_cast<unsigned long>(end.directory_size));
        return false;
    }
    return true;
}

}  // namespace

// RtlComputeCrc32 takes a signed 32-bit length, hence pieces of at most 1 GiB. Each piece's result
// seeds the next, which gives the same CRC as one pass; empty data gives 0.
std::uint32_t ZipCrc32(std::string_view data) noexcept {
    DWORD crc = 0;
    for (std::size_t done = 0; done < data.size();) {
        const std::size_t chunk = std::min<std::size_t>(data.size() - done, 1u << 30);
        crc = ::RtlComputeCrc32(crc, reinterpret_cast<const BYTE*>(data.data() + done), static_cast<INT>(chunk));
        done += chunk;
    }
    return crc;
}

bool ZipDirectory::Read(const ByteSource& source, std::wstring& error) {
    entries_.clear();
    EndRecord end;
    if (!FindEndRecord(source, end, error) || !CheckEndRecord(end, error)) return false;

    std::string directory;
    if (!source.ReadAt(end.directory_offset, end.directory_size, directory)) {
        error = L"the central directory cannot be read";
        return false;
    }
    std::vector<ZipEntry> entries;
    entries.reserve(end.entries);
    // Never exceeds directory.size(), since both length checks below come before each advance;
    // their subtractions therefore cannot wrap.
    std::size_t at = 0;
    for (unsigned index = 1; index <= end.entries; ++index) {
        if (directory.size() - at < kCentralSize) {
            error = Format(L"central directory entry %u runs past the end of the directory", index);
            return false;
        }
        if (Get32(directory, at) != kCentralSignature) {
            error = Format(L"central directory entry %u has no entry signature", index);
            return false;
        }
        const std::size_t name_length = Get16(directory, at + 28);
        // Name, extra data and comment follow the fixed part in that order. An 8-byte name with
        // neither of the others moves the walk on by 46 + 8 = 54 bytes.
        const std::size_t variable_length = name_length + Get16(directory, at + 30) + Get16(directory, at + 32);
        if (directory.size() - at - kCentralSize < variable_length) {
            error = Format(L"central directory entry %u: its name, extra data or comment runs past the directory", index);
            return false;
        }
        ZipEntry entry;
        entry.flags = Get16(directory, at + 8);
        entry.method = Get16(directory, at + 10);
        entry.crc = Get32(directory, at + 16);
        const std::uint32_t compressed_size = Get32(directory, at + 20);
        const std::uint32_t size = Get32(directory, at + 24);
        const std::uint32_t local_offset = Get32(directory, at + 42);
        entry.name = DecodeName(std::string_view(directory).substr(at + kCentralSize, name_length), entry.flags);
        if (compressed_size == 0xFFFFFFFFu || size == 0xFFFFFFFFu || local_offset == 0xFFFFFFFFu) {
            error = Format(L"central directory entry %u uses ZIP64 sizes, which are not supported", index);
            return false;
        }
        // Kept in 64-bit fields so that the sum below cannot wrap, as it could in 32 bits with an
        // offset near 4 GiB. The local name and extra lengths are not known yet, so ReadStored
        // checks the limit again with them.
        entry.compressed_size = compressed_size;
        entry.size = size;
        entry.local_header_offset = local_offset;
        // Entry data comes before the directory; the local header is at least its fixed part.
        if (entry.local_header_offset + kLocalSize + entry.compressed_size > end.directory_offset) {
            error = Format(L"the data of central directory entry %u (%ls) runs into the central directory", index,
                           entry.name.c_str());
            return false;
        }
        entries.push_back(std::move(entry));
        at += kCentralSize + variable_length;
    }
    // Stored only once every entry has passed; after a failure the list stays empty instead of
    // holding part of a directory.
    entries_ = std::move(entries);
    directory_offset_ = end.directory_offset;
    return true;
}

const ZipEntry* ZipDirectory::Find(std::wstring_view name) const noexcept {
    for (const ZipEntry& entry : entries_) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

// The entry should come from the last successful Read of the same source. Use data only after a
// true result: the size and CRC checks run when it has already been filled.
bool ZipDirectory::ReadStored(const ByteSource& source, const ZipEntry& entry, std::string& data,
                              std::wstring& error) const {
    if (entry.method != 0) {
        error = Format(L"%ls is compressed (method %u); only stored entries are read", entry.name.c_str(),
                       static_cast<unsigned>(entry.method));
        return false;
    }
    if (entry.flags & kEncrypted) {
        error = entry.name + L" is encrypted";
        return false;
    }
    std::string header;
    if (!source.ReadAt(entry.local_header_offset, kLocalSize, header) || Get32(header, 0) != kLocalSignature) {
        error = Format(L"%ls has no local header at offset %llu", entry.name.c_str(),
                       static_cast<unsigned long long>(entry.local_header_offset));
        return false;
    }
    // The local header has its own name and extra lengths, which may differ from the directory's.
    // A header at 0 with an 8-byte name and 4 extra bytes puts the data at 30 + 8 + 4 = 42.
    const std::uint64_t data_offset = entry.local_header_offset + kLocalSize + Get16(header, 26) + Get16(header, 28);
    if (data_offset > directory_offset_ || entry.compressed_size > directory_offset_ - data_offset ||
        !source.ReadAt(data_offset, static_cast<std::size_t>(entry.compressed_size), data)) {
        error = entry.name + L": the data runs into the central directory";
        return false;
    }
    if (entry.compressed_size != entry.size) {
        error = Format(L"%ls is stored with %llu bytes but lists %llu", entry.name.c_str(),
                       static_cast<unsigned long long>(entry.compressed_size),
                       static_cast<unsigned long long>(entry.size));
        return false;
    }
    if (ZipCrc32(data) != entry.crc) {
        error = entry.name + L": the data does not match its CRC";
        return false;
    }
    return true;
}

}  // namespace vrp::viewersim
