#pragma once
// A fresh, empty folder of the test's own below the temp folder (<temp>\<tag>-<pid>-<n>\),
// removed with everything in it when the ScratchFolder goes. Modules that the code under test
// loaded from inside it and never freed (language libraries) are unloaded first, since a loaded
// DLL cannot be deleted.
#include <string>
#include <string_view>

namespace vrp::test {

class ScratchFolder {
public:
    explicit ScratchFolder(std::wstring_view tag = L"vrp");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder, with a trailing backslash.
    const std::wstring& Path() const noexcept { return path_; }
    // Path() + relative; nothing is created.
    std::wstring PathOf(std::wstring_view relative) const { return path_ + std::wstring(relative); }

    // Creates the folder (and those above it) below Path(); its path with a trailing backslash.
    std::wstring CreateFolder(std::wstring_view relative) const;
    // Writes a file below Path(), creating its folders; its full path.
    std::wstring WriteFile(std::wstring_view relative, std::string_view bytes = {}) const;
    // Copies a file to relative below Path(), creating its folders; its full path, empty on failure.
    std::wstring CopyFileHere(const std::wstring& source, std::wstring_view relative) const;
    bool Exists(std::wstring_view relative) const;
    // Removes a file or a folder tree below Path().
    void Remove(std::wstring_view relative) const;

private:
    std::wstring Folder() const;  // Path() without its trailing backslash

    std::wstring path_;
};

}  // namespace vrp::test
