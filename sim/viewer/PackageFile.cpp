/*
 * Gives positioned reads of a disk file and turns system error codes into one-line text. Open
 * keeps the handle and the size measured at that moment, and ReadAt checks each range against that
 * size, so no read succeeds before Open has. SystemMessage words the reason when Open fails, and
 * the journal uses it for its own write errors.
 */
#include "sim/viewer/PackageFile.h"

#include "com/Strings.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

namespace vrp::viewersim {

std::wstring SystemMessage(DWORD code) {
    wchar_t text[512] = {};
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                          text, static_cast<DWORD>(std::size(text)), nullptr);
    std::wstring message = TrimBlanks(std::wstring_view(text, length));
    // Some system texts run over several lines; the journal keeps one line per fact.
    std::replace_if(message.begin(), message.end(), [](wchar_t c) { return c == L'\r' || c == L'\n'; }, L' ');
    wchar_t number[32];
    std::swprintf(number, std::size(number), L"(error %lu)", static_cast<unsigned long>(code));
    // A code the system has no text for still gives the bracketed number.
    return message.empty() ? number : message + L" " + number;
}

bool PackageFile::Open(const std::wstring& path, std::wstring& error) {
    file_.reset(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file_ || !::GetFileSizeEx(file_.get(), &size)) {
        // The reason is built before the reset, because closing a handle can overwrite the last
        // error.
        error = path + L": " + SystemMessage(::GetLastError());
        file_.reset();
        return false;
    }
    size_ = static_cast<std::uint64_t>(size.QuadPart);
    return true;
}

bool PackageFile::ReadAt(std::uint64_t offset, std::size_t count, std::string& out) const {
    if (!file_ || !Contains(offset, count)) return false;
    out.resize(count);
    // ReadFile takes at most a DWORD at a time; the offset goes in the OVERLAPPED, so reads do
    // not depend on a shared file position.
    constexpr std::size_t kChunk = 1u << 24;
    // 40,000,000 bytes take two reads of 16,777,216 and one of 6,445,568.
    for (std::size_t done = 0; done < count;) {
        const DWORD want = static_cast<DWORD>(std::min(kChunk, count - done));
        OVERLAPPED at{};
        const std::uint64_t position = offset + done;
        at.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        DWORD read = 0;
        // A short read, as when the file has shrunk since Open, counts as a failure.
        if (!::ReadFile(file_.get(), out.data() + done, want, &read, &at) || read != want) return false;
        done += read;
    }
    return true;
}

}  // namespace vrp::viewersim
