#pragma once
// The language resource libraries lang\<language>\VRPRes.dll below the add-in's folder. They
// are data, never code: each is mapped as an image resource (no DllMain, no imports, nothing of
// it runs), at most once per path, and kept for the process's life, since texts, dialogs and
// bitmaps handed out earlier may still come from it. A file that does not hold the add-in's
// texts is not taken for a library at all.
#include "com/UniqueAny.h"

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace vrp {

// True for a name that can only be one folder right below lang\: not empty, no separator or
// drive, no "..", none of the characters Windows forbids in a name, no trailing dot or space
// (Windows drops them, so "german." would be another spelling of "german"), and not a device
// name (CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$, CONOUT$, also with an extension).
bool IsLanguageFolderName(std::wstring_view name);

struct LanguageLibrary {
    HMODULE module = nullptr;  // a data-file handle; null when no library could be used
    std::wstring path;         // the file it was mapped from; empty with no module
};

// The libraries mapped from one add-in folder; they are unmapped when it goes. The add-in
// context holds the one in use.
class LanguageLibraries {
public:
    LanguageLibraries() = default;
    ~LanguageLibraries() { Forget(); }
    LanguageLibraries(const LanguageLibraries&) = delete;
    LanguageLibraries& operator=(const LanguageLibraries&) = delete;

    // See FindLanguageLibrary; folder is the add-in's, with its trailing backslash.
    const LanguageLibrary& Find(const std::wstring& folder, const std::wstring& language);
    // What the last search for language found; null when the last one was for another.
    const LanguageLibrary* Known(const std::wstring& language) const noexcept;

    // Unmaps every library and forgets what was found, so the next search looks at the files
    // afresh.
    void Forget() noexcept;

private:
    struct MappedPath {
        std::wstring path;
        UniqueHmodule module;  // none: no file there, or none that holds our texts
    };
    HMODULE MapOnce(const std::wstring& path);
    LanguageLibrary Resolve(const std::wstring& folder, const std::wstring& language);

    std::vector<MappedPath> paths_;
    bool resolved_ = false;
    std::wstring resolved_language_;
    LanguageLibrary resolved_library_;
};

// The library for the host's language name, below the add-in's folder: that language's library
// when the name is a folder name and the library is usable, else the english one, else none
// (the add-in's own texts then answer). Asking again for the same name costs a string
// comparison.
const LanguageLibrary& FindLanguageLibrary(const std::wstring& language);

// For tests that remove a library's folder, with no ResourceLibraryScope open: forgets the
// libraries of the add-in context in force.
void ForgetLanguageLibraries() noexcept;

}  // namespace vrp
