/*
 * Reads two string blocks and the bitmaps of a library into memory, alters those copies and writes
 * them back over the originals in the file. Reading and marking happen while the library is mapped
 * as data; it is released before the resource update opens the file for writing. The altered
 * resources wait in one list between the two stages and go into a single update, so a failure
 * before the final commit leaves the file as it was.
 */
#include "tests/support/MarkedLanguageLibrary.h"

#include "ResourceIds.h"
#include "com/UniqueAny.h"

#include <cstring>
#include <vector>

namespace vrp::test {
namespace {

// Type, id and language together name the entry to replace. The bytes are a copy of its own, so
// they outlive the library handle they were read through.
struct Resource {
    LPCWSTR type;
    WORD id;
    WORD language;
    std::vector<BYTE> bytes;
};

BOOL CALLBACK TakeLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR found) {
    *reinterpret_cast<WORD*>(found) = language;
    return FALSE;  // the first one
}

BOOL CALLBACK TakeBitmapId(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR ids) {
    // A resource name is either a small integer or a pointer to text. Bitmaps named by text are
    // passed over, as the list holds integer ids.
    if (IS_INTRESOURCE(name)) reinterpret_cast<std::vector<WORD>*>(ids)->push_back(LOWORD(name));
    return TRUE;
}

bool Read(HMODULE library, LPCWSTR type, WORD id, Resource& out) {
    // Stays 0, the neutral language, when the enumeration reports none. The language found is kept
    // in out because the update must name the same one: another language would add a second entry
    // beside the old one.
    WORD language = 0;
    ::EnumResourceLanguagesW(library, type, MAKEINTRESOURCEW(id), TakeLanguage, reinterpret_cast<LONG_PTR>(&language));
    HRSRC found = ::FindResourceExW(library, type, MAKEINTRESOURCEW(id), language);
    HGLOBAL loaded = found ? ::LoadResource(library, found) : nullptr;
    const auto* data = loaded ? static_cast<const BYTE*>(::LockResource(loaded)) : nullptr;
    if (!data) return false;
    // LockResource points into the mapped library, so the bytes are copied before the caller
    // releases it.
    out = {type, id, language, std::vector<BYTE>(data, data + ::SizeofResource(library, found))};
    return true;
}

// A string block holds sixteen counted strings: the block of id is id / 16 + 1.
bool MarkString(std::vector<BYTE>& block, UINT id) {
    // The strings lie back to back, each after its length, so one cannot grow in place: all
    // sixteen are unpacked and the block is built anew.
    std::vector<std::wstring> texts;
    size_t at = 0;
    for (int i = 0; i < 16; ++i) {
        WORD length = 0;
        // Both the length word and the text it announces must fit in what is left of the block; a
        // cut-off block is refused before it is changed.
        if (at + sizeof length > block.size()) return false;
        std::memcpy(&length, block.data() + at, sizeof length);
        at += sizeof length;
        if (at + length * sizeof(wchar_t) > block.size()) return false;
        std::wstring text(length, L'\0');
        std::memcpy(text.data(), block.data() + at, length * sizeof(wchar_t));
        at += length * sizeof(wchar_t);
        texts.push_back(std::move(text));
    }
    // Id 102 is slot 6 of block 7, and id 228 is slot 4 of block 15.
    std::wstring& text = texts[id % 16];
    // An unused slot has length 0, so an empty text means the library has no such string.
    if (text.empty()) return false;
    text = MarkedText(id, text);
    block.clear();
    for (const std::wstring& entry : texts) {
        const WORD length = static_cast<WORD>(entry.size());
        block.insert(block.end(), reinterpret_cast<const BYTE*>(&length), reinterpret_cast<const BYTE*>(&length + 1));
        block.insert(block.end(), reinterpret_cast<const BYTE*>(entry.data()),
                     reinterpret_cast<const BYTE*>(entry.data() + entry.size()));
    }
    return true;
}

// Inverts the colours of a packed DIB: the palette of one with 8 bits or fewer, else its pixels.
bool InvertBitmap(std::vector<BYTE>& dib) {
    BITMAPINFOHEADER header{};
    if (dib.size() < sizeof header) return false;
    std::memcpy(&header, dib.data(), sizeof header);
    // A header size below that of BITMAPINFOHEADER means an older layout, whose fields would be
    // misread here.
    if (header.biCompression != BI_RGB || header.biSize < sizeof header) return false;
    // With biClrUsed 0 a palette has its full size: 8 bits give 256 entries of 4 bytes, so after a
    // 40-byte header the pixels start at 1064. A 24-bit bitmap without a palette has them at 40.
    const size_t colours = header.biClrUsed ? header.biClrUsed : header.biBitCount <= 8 ? 1u << header.biBitCount : 0;
    const size_t palette = header.biSize;
    const size_t bits = palette + colours * sizeof(RGBQUAD);
    if (bits > dib.size()) return false;
    if (header.biBitCount <= 8) {
        for (size_t i = 0; i < colours; ++i)
            for (size_t c = 0; c < 3; ++c) dib[palette + i * sizeof(RGBQUAD) + c] ^= 0xFF;
        return true;
    }
    if (header.biBitCount != 24 && header.biBitCount != 32) return false;
    const size_t pixel = header.biBitCount / 8;
    // The fourth byte of a 32-bit pixel is left alone. With 24 bits the steps run straight through
    // any row padding, which is inverted too and is not shown.
    for (size_t at = bits; at + pixel <= dib.size(); at += pixel)
        for (size_t c = 0; c < 3; ++c) dib[at + c] ^= 0xFF;
    return true;
}

}  // namespace

// The id goes into the text, so two titles that read alike differ afterwards: "Title" becomes
// "Title [102]" for one and "Title [228]" for the other.
std::wstring MarkedText(UINT id, const std::wstring& original) {
    return original + L" [" + std::to_wstring(id) + L"]";
}

bool MarkLanguageLibrary(const std::wstring& path, std::wstring& error) {
    std::vector<Resource> changed;
    {
        UniqueHmodule library(
            ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
        if (!library) return error = L"cannot load " + path, false;
        // Each id's block is read from the unchanged library. That works because the two ids lie
        // in different blocks; in a shared one, the second replacement would undo the first mark.
        for (UINT id : {IDS_GROUP_TITLE, IDS_TITLE}) {
            Resource block;
            if (!Read(library.get(), RT_STRING, static_cast<WORD>(id / 16 + 1), block) || !MarkString(block.bytes, id))
                return error = L"no string " + std::to_wstring(id) + L" to mark", false;
            changed.push_back(std::move(block));
        }
        std::vector<WORD> bitmaps;
        ::EnumResourceNamesW(library.get(), RT_BITMAP, TakeBitmapId, reinterpret_cast<LONG_PTR>(&bitmaps));
        // A library without bitmaps counts as a failure, or a test would go on with nothing to
        // tell apart.
        if (bitmaps.empty()) return error = L"no bitmaps to mark", false;
        for (WORD id : bitmaps) {
            Resource bitmap;
            if (!Read(library.get(), RT_BITMAP, id, bitmap) || !InvertBitmap(bitmap.bytes))
                return error = L"bitmap " + std::to_wstring(id) + L" cannot be marked", false;
            changed.push_back(std::move(bitmap));
        }
    }
    // FALSE keeps the resources already in the file, so those not in the list survive.
    HANDLE update = ::BeginUpdateResourceW(path.c_str(), FALSE);
    if (!update) return error = L"cannot update " + path, false;
    for (Resource& resource : changed) {
        if (!::UpdateResourceW(update, resource.type, MAKEINTRESOURCEW(resource.id), resource.language,
                               resource.bytes.data(), static_cast<DWORD>(resource.bytes.size()))) {
            ::EndUpdateResourceW(update, TRUE);
            return error = L"cannot replace resource " + std::to_wstring(resource.id), false;
        }
    }
    if (!::EndUpdateResourceW(update, FALSE)) return error = L"cannot write " + path, false;
    return true;
}

}  // namespace vrp::test
