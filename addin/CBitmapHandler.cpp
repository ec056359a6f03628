#include "addin/CBitmapHandler.h"

#include "com/ComErrors.h"
#include "com/Strings.h"
#include "com/UniqueAny.h"
#include "ui/ResourceModule.h"

#include <cstring>
#include <new>
#include <optional>
#include <span>

namespace vrp {
namespace {

// Deletes a reserved temp file when it goes, unless told to keep it.
struct ReservedFile {
    const std::wstring& path;
    bool keep = false;
    ~ReservedFile() {
        if (!keep) ::DeleteFileW(path.c_str());
    }
};

template <class T>
void Append(std::vector<BYTE>& bytes, const T& value) {
    const auto* raw = reinterpret_cast<const BYTE*>(&value);
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

// The bytes of a bitmap resource; empty when there is none.
std::span<const BYTE> BitmapResource(HMODULE module, UINT id) {
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), reinterpret_cast<LPCWSTR>(RT_BITMAP));
    const DWORD size = found ? ::SizeofResource(module, found) : 0;
    const auto* dib = size ? static_cast<const BYTE*>(::LockResource(::LoadResource(module, found))) : nullptr;
    if (!dib) return {};
    return {dib, size};
}

// What a DIB's header says of the bytes that follow it.
struct DibHeader {
    DWORD size = 0;
    LONG width = 0, height = 0;
    WORD bits = 0;
    DWORD compression = BI_RGB, colors = 0, image_size = 0, color_size = sizeof(RGBQUAD), masks = 0;
};

// A core header or an information header of any version, all of it within the bytes.
std::optional<DibHeader> ReadDibHeader(std::span<const BYTE> dib) {
    DibHeader header;
    if (dib.size() < sizeof header.size) return std::nullopt;
    std::memcpy(&header.size, dib.data(), sizeof header.size);
    if (dib.size() < header.size) return std::nullopt;
    if (header.size == sizeof(BITMAPCOREHEADER)) {
        BITMAPCOREHEADER core;
        std::memcpy(&core, dib.data(), sizeof core);
        header.width = core.bcWidth;
        header.height = core.bcHeight;
        header.bits = core.bcBitCount;
        header.color_size = sizeof(RGBTRIPLE);
    } else if (header.size >= sizeof(BITMAPINFOHEADER)) {
        BITMAPINFOHEADER info;
        std::memcpy(&info, dib.data(), sizeof info);
        header.width = info.biWidth;
        header.height = info.biHeight;
        header.bits = info.biBitCount;
        header.compression = info.biCompression;
        header.colors = info.biClrUsed;
        header.image_size = info.biSizeImage;
        // A plain information header is followed by its masks; the later headers hold them.
        if (header.size == sizeof(BITMAPINFOHEADER) && header.compression == BI_BITFIELDS)
            header.masks = 3 * sizeof(DWORD);
    } else {
        return std::nullopt;
    }
    return header;
}

// Where the rows start after the header and how many bytes they take; none for a header a BMP
// file cannot hold.
struct DibExtent {
    ULONGLONG offset = 0;
    ULONGLONG pixel_bytes = 0;
};

std::optional<DibExtent> ExtentOf(const DibHeader& header) {
    const WORD bits = header.bits;
    if (header.width <= 0 || header.height == 0 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return std::nullopt;
    DWORD colors = header.colors;
    if (colors == 0 && bits <= 8) colors = 1u << bits;
    if (colors > 256 && bits <= 8) return std::nullopt;

    const LONG height = header.height;
    const ULONGLONG rows = static_cast<ULONGLONG>(height < 0 ? -static_cast<LONGLONG>(height) : height);
    const ULONGLONG stride = ((static_cast<ULONGLONG>(header.width) * bits + 31) / 32) * 4;
    const bool packed = header.compression == BI_RLE8 || header.compression == BI_RLE4;
    if (!packed && header.compression != BI_RGB && header.compression != BI_BITFIELDS) return std::nullopt;
    DibExtent extent;
    extent.pixel_bytes = packed ? header.image_size : stride * rows;
    extent.offset = static_cast<ULONGLONG>(header.size) + header.masks + static_cast<ULONGLONG>(colors) * header.color_size;
    if (extent.pixel_bytes == 0) return std::nullopt;
    return extent;
}

// The DIB's bytes behind a file header whose pixel offset is pixels_at.
std::vector<BYTE> WithFileHeader(std::span<const BYTE> dib, ULONGLONG pixels_at) {
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = static_cast<DWORD>(sizeof file + pixels_at);
    file.bfSize = static_cast<DWORD>(sizeof file + dib.size());
    std::vector<BYTE> bytes;
    bytes.reserve(file.bfSize);
    Append(bytes, file);
    bytes.insert(bytes.end(), dib.begin(), dib.end());
    return bytes;
}

// A bitmap resource is a BMP file without its 14-byte file header: the DIB's information
// header, its colour masks or palette, and its rows. Writing those bytes behind a file header
// gives the bitmap exactly as it was drawn, with no GDI object in between. Empty when the
// resource is missing or its header does not describe the bytes there are.
std::vector<BYTE> BitmapFileBytes(HMODULE module, UINT id) {
    const std::span<const BYTE> dib = BitmapResource(module, id);
    const std::optional<DibHeader> header = ReadDibHeader(dib);
    if (!header) return {};
    const std::optional<DibExtent> extent = ExtentOf(*header);
    if (!extent || extent->offset + extent->pixel_bytes > dib.size()) return {};
    return WithFileHeader(dib.first(static_cast<size_t>(extent->offset + extent->pixel_bytes)), extent->offset);
}

}  // namespace

HRESULT CBitmapHandler::CreateBitmapFileFromResource(ULONG resID, BSTR* retval) noexcept try {
    if (!retval) return E_POINTER;
    *retval = nullptr;
    // Resource ids are 16 bits; a wider value would silently load another bitmap.
    if (resID == 0 || resID > 0xFFFF) return E_FAIL;

    // Read before a temp name is reserved, so an unknown id leaves no empty file behind.
    const std::vector<BYTE> bytes = BitmapFileBytes(ui::CurrentResourceModule(), resID);
    if (bytes.empty()) return E_FAIL;

    std::wstring path = CreateTempBitmapPath();
    if (path.empty()) return E_FAIL;
    // The reserved file is not in the list until the end, so Dispose would never find it:
    // every way out before that, exceptions included, removes it here.
    ReservedFile reserved{path};
    UniqueBstr result = MakeBstr(path);
    if (!result) return E_OUTOFMEMORY;
    files_.reserve(files_.size() + 1);
    if (!SaveBitmapToFile(path, bytes)) return E_FAIL;
    files_.push_back(std::move(path));  // capacity reserved above: cannot throw
    reserved.keep = true;
    *retval = result.release();
    return S_OK;
} catch (...) {
    return HResultFromCurrentException();
}

HRESULT CBitmapHandler::Dispose() noexcept try {
    DeleteFiles();
    return S_OK;
} catch (...) {
    return HResultFromCurrentException();
}

void CBitmapHandler::DeleteFiles() noexcept {
    for (const std::wstring& path : files_) ::DeleteFileW(path.c_str());
    files_.clear();
}

std::wstring CBitmapHandler::CreateTempBitmapPath() const {
    // GetTempPathW answers at most MAX_PATH characters plus the terminator. GetTempFileNameW
    // writes up to MAX_PATH characters and takes a folder of at most MAX_PATH - 14 (room for
    // "swtXXXX.tmp" and the terminator): a longer one made it cut the name short or write
    // past the buffer, so such a folder gives no file at all.
    constexpr DWORD kLongestFolder = MAX_PATH - 14;
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > kLongestFolder) return {};
    wchar_t path[MAX_PATH] = {};
    if (::GetTempFileNameW(folder, L"swt", 0, path) == 0) return {};
    return path;
}

bool CBitmapHandler::SaveBitmapToFile(const std::wstring& path, const std::vector<BYTE>& bytes) const {
    UniqueFileHandle out(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out) return false;
    DWORD written = 0;
    const BOOL ok = ::WriteFile(out.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    return ok && written == bytes.size();
}

}  // namespace vrp
