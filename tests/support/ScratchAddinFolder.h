#pragma once
// A scratch folder that the add-in code takes for its own folder while it lives
// (GetAddinFolder() answers it), and everything below it (lang\<language>\VRPRes.dll, the
// tutorials, the help file) is what the test puts there. Tests that change those files can so
// run in parallel without touching the build's output folder. It comes with a context of its
// own (see ReplacedContext), whose language libraries are unmapped before the folder goes.
#include "tests/support/ReplacedContext.h"
#include "tests/support/ScratchFolder.h"

#include <string>

namespace vrp::test {

class ScratchAddinFolder {
public:
    ScratchAddinFolder();
    ScratchAddinFolder(const ScratchAddinFolder&) = delete;
    ScratchAddinFolder& operator=(const ScratchAddinFolder&) = delete;

    // The folder, with a trailing backslash: what GetAddinFolder() now answers.
    const std::wstring& Path() const noexcept { return folder_.Path(); }
    ScratchFolder& Folder() noexcept { return folder_; }

    // Copies the language library lang\<from>\VRPRes.dll beside the test program to
    // lang\<language>\VRPRes.dll here; from defaults to language.
    bool InstallLanguageLibrary(const std::wstring& language, const std::wstring& from = {});

    // The folder of the test program (build\bin), where the built language libraries are.
    static std::wstring ProgramFolder();

private:
    ScratchFolder folder_;
    // After the folder: its libraries are unmapped first, or the folder could not be deleted.
    ReplacedContext context_;
};

}  // namespace vrp::test
