#include "addin/CBitmapHandler.h"

#include "com/ComErrors.h"
#include "com/Strings.h"
#include "com/UniqueAny.h"
#include "ui/ResourceModule.h"

#include <cstring>
#include <new>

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

// A bitmap resource is a BMP file without its 14-byte file header: the DIB's information
// header, its colour masks or palette, and its rows. Writing those bytes behind a file header
// gives the bitmap exactly as it was drawn, with no GDI object in between. Empty when the
// resource is missing or its header does not describe the bytes there are.
std::vector<BYTE> BitmapFileBytes(HMODULE module, UINT id) {
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), reinterpret_cast<LPCWSTR>(RT_BITMAP));
    const DWORD size = found ? ::SizeofResource(module, found) : 0;
    const auto* dib = size ? static_cast<const BYTE*>(::LockResource(::LoadResource(module, found))) : nullptr;
    if (!dib || size < sizeof(DWORD)) return {};

    DWORD header_size = 0;
    std::memcpy(&header_size, dib, sizeof header_size);
    LONG width = 0, height = 0;
    WORD bits = 0;
    DWORD compression = BI_RGB, colors = 0, image_size = 0, color_size = sizeof(RGBQUAD), masks = 0;
    if (header_size == sizeof(BITMAPCOREHEADER) && size >= header_size) {
        BITMAPCOREHEADER core;
        std::memcpy(&core, dib, sizeof core);
        width = core.bcWidth;
        height = core.bcHeight;
        bits = core.bcBitCount;
        color_size = sizeof(RGBTRIPLE);
    } else if (header_size >= sizeof(BITMAPINFOHEADER) && size >= header_size) {
        BITMAPINFOHEADER info;
        std::memcpy(&info, dib, sizeof info);
        width = info.biWidth;
        height = info.biHeight;
        bits = info.biBitCount;
        compression = info.biCompression;
        colors = info.biClrUsed;
        image_size = info.biSizeImage;
        // A plain information header is followed by its masks; the later headers hold them.
        if (header_size == sizeof(BITMAPINFOHEADER) && compression == BI_BITFIELDS) masks = 3 * sizeof(DWORD);
    } else {
        return {};
    }
    if (width <= 0 || height == 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return {};
    if (colors == 0 && bits <= 8) colors = 1u << bits;
    if (colors > 256 && bits <= 8) return {};

    const ULONGLONG rows = static_cast<ULONGLONG>(height < 0 ? -static_cast<LONGLONG>(height) : height);
    const ULONGLONG stride = ((static_cast<ULONGLONG>(width) * bits + 31) / 32) * 4;
    const bool packed = compression == BI_RLE8 || compression == BI_RLE4;
    if (!packed && compression != BI_RGB && compression != BI_BITFIELDS) return {};
    const ULONGLONG pixel_bytes = packed ? image_size : stride * rows;
    const ULONGLONG offset = static_cast<ULONGLONG>(header_size) + masks + static_cast<ULONGLONG>(colors) * color_size;
    if (pixel_bytes == 0 || offset + pixel_bytes > size) return {};

    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = static_cast<DWORD>(sizeof file + offset);
    file.bfSize = static_cast<DWORD>(sizeof file + offset + pixel_bytes);
    std::vector<BYTE> bytes;
    bytes.reserve(file.bfSize);
    Append(bytes, file);
    bytes.insert(bytes.end(), dib, dib + offset + pixel_bytes);
    return bytes;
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
