/*
 * Points the add-in code at a scratch folder and fills it on request with language libraries
 * copied from beside the running program, reporting a failed copy as false.
 */
#include "tests/support/ScratchAddinFolder.h"

#include <windows.h>

namespace vrp::test {

std::wstring ScratchAddinFolder::ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

ScratchAddinFolder::ScratchAddinFolder() : folder_(L"vrp-addin") {
    // Set on context_, which is built after folder_, so the override goes when that context does.
    context_.Addin().OverrideAddinFolder(folder_.Path());
}

bool ScratchAddinFolder::InstallLanguageLibrary(const std::wstring& language, const std::wstring& from) {
    const std::wstring source = ProgramFolder() + L"lang\\" + (from.empty() ? language : from) + L"\\VRPRes.dll";
    return !folder_.CopyFileHere(source, L"lang\\" + language + L"\\VRPRes.dll").empty();
}

}  // namespace vrp::test
