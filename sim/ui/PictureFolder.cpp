/*
 * Turns a window into a PNG on disk: the constructor prepares the folder once, then each save
 * captures first, names second and writes last, so a failed capture leaves no gap in the
 * numbering.
 */
#include "sim/ui/PictureFolder.h"

#include "sim/ui/DialogWindows.h"
#include "sim/ui/WindowPicture.h"

#include <cwchar>
#include <cwctype>

namespace vrp::sim {
namespace {

void MakeFolders(const std::wstring& folder) {
    // Parents come first, as CreateDirectoryW makes one level only: "C:\a\b" tries "C:", "C:\a",
    // then the whole. Results are ignored, so existing folders do no harm.
    for (size_t at = folder.find_first_of(L"\\/", 1); at != std::wstring::npos; at = folder.find_first_of(L"\\/", at + 1))
        ::CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
    ::CreateDirectoryW(folder.c_str(), nullptr);
}

}  // namespace

std::wstring PictureFileName(int number, const std::wstring& title) {
    std::wstring name;
    for (wchar_t c : title) {
        // ASCII only: the names stay the same whatever the file system's code page is.
        const bool kept = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
        // A dash is added only after a kept character, so "  A & b" gives "a-b".
        if (kept) name += static_cast<wchar_t>(std::towlower(c));
        else if (!name.empty() && name.back() != L'-') name += L'-';
    }
    while (!name.empty() && name.back() == L'-') name.pop_back();
    if (name.empty()) name = L"window";
    wchar_t prefix[16];
    std::swprintf(prefix, 16, L"%02d-", number);
    return prefix + name + L".png";
}

PictureFolder::PictureFolder(std::wstring folder) : folder_(std::move(folder)) {
    while (!folder_.empty() && (folder_.back() == L'\\' || folder_.back() == L'/')) folder_.pop_back();
    MakeFolders(folder_);
    folder_ += L'\\';
}

std::wstring PictureFolder::Save(HWND window, std::wstring& error) {
    const WindowPicture picture = TakePicture(window);
    if (!picture) {
        error = L"nothing to take a picture of";
        return {};
    }
    // The count rises before the write, so a failed SavePng still uses up its number.
    const std::wstring path = folder_ + PictureFileName(++taken_, WindowText(window));
    error = SavePng(picture, path);
    return error.empty() ? path : std::wstring();
}

}  // namespace vrp::sim
