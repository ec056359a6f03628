#include "addin/CBitmapHandler.h"

#include "com/ComErrors.h"
#include "com/Strings.h"
#include "com/UniqueAny.h"
#include "ui/ResourceModule.h"

#include <new>

namespace vrp {
namespace {

inline void DeleteMemoryDc(HDC dc) noexcept { ::DeleteDC(dc); }
using UniqueMemoryDc = UniqueAny<HDC, DeleteMemoryDc, 0>;

// Palette of a DIB section of 8 bits or fewer; the system hands it out only through a DC the
// bitmap is selected into.
bool ReadColorTable(HBITMAP bitmap, UINT count, std::vector<RGBQUAD>& colors) {
    UniqueMemoryDc dc(::CreateCompatibleDC(nullptr));
    if (!dc) return false;
    const HGDIOBJ previous = ::SelectObject(dc.get(), bitmap);
    if (!previous || previous == HGDI_ERROR) return false;
    colors.assign(count, RGBQUAD{});
    const UINT read = ::GetDIBColorTable(dc.get(), 0, count, colors.data());
    ::SelectObject(dc.get(), previous);
    return read == count;
}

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

}  // namespace

std::span<const InterfaceEntry<CBitmapHandler>> CBitmapHandler::InterfaceTable() noexcept {
    static const InterfaceEntry<CBitmapHandler> table[] = {
        Interface<CBitmapHandler, IBitmapHandler>(),
        Interface<CBitmapHandler, IDispatch, IBitmapHandler>(),
    };
    return table;
}

HRESULT CBitmapHandler::CreateBitmapFileFromResource(ULONG resID, BSTR* retval) noexcept try {
    if (!retval) return E_POINTER;
    *retval = nullptr;
    // Resource ids are 16 bits; a wider value would silently load another bitmap.
    if (resID == 0 || resID > 0xFFFF) return E_FAIL;

    // Loaded before a temp name is reserved, so an unknown id leaves no empty file behind.
    UniqueHbitmap bitmap(static_cast<HBITMAP>(::LoadImageW(ui::CurrentResourceModule(), MAKEINTRESOURCEW(resID),
                                                           IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    if (!bitmap) return E_FAIL;

    std::wstring path = CreateTempBitmapPath();
    if (path.empty()) return E_FAIL;
    // The reserved file is not in the list until the end, so Dispose would never find it:
    // every way out before that, exceptions included, removes it here.
    ReservedFile reserved{path};
    UniqueBstr result = MakeBstr(path);
    if (!result) return E_OUTOFMEMORY;
    files_.reserve(files_.size() + 1);
    if (!SaveBitmapToFile(path, bitmap.get())) return E_FAIL;
    files_.push_back(std::move(path));  // capacity reserved above: cannot throw
    reserved.keep = true;
    *retval = result.release();
    return S_OK;
} catch (...) {
    return HResultFromCurrentException();
}

HRESULT CBitmapHandler::Dispose() noexcept {
    DeleteFiles();
    return S_OK;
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

bool CBitmapHandler::SaveBitmapToFile(const std::wstring& path, HBITMAP bitmap) const {
    // A BMP file is the file header, the DIB's information header, its colour masks or
    // palette, and its rows exactly as they are in memory (bottom-up for a positive height).
    DIBSECTION dib{};
    if (::GetObjectW(bitmap, sizeof(dib), &dib) != sizeof(dib) || !dib.dsBm.bmBits) return false;

    BITMAPINFOHEADER info = dib.dsBmih;
    info.biSize = sizeof(BITMAPINFOHEADER);
    const DWORD stride = ((static_cast<DWORD>(info.biWidth) * info.biBitCount + 31) / 32) * 4;
    const DWORD rows = static_cast<DWORD>(info.biHeight < 0 ? -info.biHeight : info.biHeight);
    const DWORD pixel_bytes = stride * rows;
    info.biSizeImage = pixel_bytes;

    std::vector<RGBQUAD> colors;
    if (info.biBitCount <= 8) {
        const UINT count = info.biClrUsed ? info.biClrUsed : (1u << info.biBitCount);
        if (!ReadColorTable(bitmap, count, colors)) return false;
        info.biClrUsed = count;
    }
    const bool masks = info.biCompression == BI_BITFIELDS;

    const DWORD offset = static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) +
                                            (masks ? sizeof(dib.dsBitfields) : 0) +
                                            colors.size() * sizeof(RGBQUAD));
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = offset;
    file.bfSize = offset + pixel_bytes;

    std::vector<BYTE> bytes;
    bytes.reserve(file.bfSize);
    Append(bytes, file);
    Append(bytes, info);
    if (masks) Append(bytes, dib.dsBitfields);
    for (const RGBQUAD& color : colors) Append(bytes, color);
    const auto* pixels = static_cast<const BYTE*>(dib.dsBm.bmBits);
    bytes.insert(bytes.end(), pixels, pixels + pixel_bytes);

    UniqueFileHandle out(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out) return false;
    DWORD written = 0;
    const BOOL ok = ::WriteFile(out.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    return ok && written == bytes.size();
}

}  // namespace vrp
