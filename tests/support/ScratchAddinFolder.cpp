#include "tests/support/ScratchAddinFolder.h"

#include <stdexcept>

namespace vrp::test {

std::wstring ScratchAddinFolder::ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

ScratchAddinFolder::ScratchAddinFolder() : folder_(L"vrp-addin") {
    if (::GetModuleHandleW(L"VerranoPublisherAddin.dll"))
        throw std::logic_error("scratch add-in folder: an add-in module is loaded already");
    const std::wstring stand_in =
        folder_.CopyFileHere(ProgramFolder() + L"lang\\english\\VRPRes.dll", L"VerranoPublisherAddin.dll");
    if (stand_in.empty()) throw std::runtime_error("scratch add-in folder: no lang\\english\\VRPRes.dll to copy");
    module_ = ::LoadLibraryExW(stand_in.c_str(), nullptr, 0);
    if (!module_) throw std::runtime_error("scratch add-in folder: cannot load the stand-in module");
}

ScratchAddinFolder::~ScratchAddinFolder() {
    if (module_) ::FreeLibrary(module_);
}

bool ScratchAddinFolder::InstallLanguageLibrary(const std::wstring& language, const std::wstring& from) {
    const std::wstring source = ProgramFolder() + L"lang\\" + (from.empty() ? language : from) + L"\\VRPRes.dll";
    return !folder_.CopyFileHere(source, L"lang\\" + language + L"\\VRPRes.dll").empty();
}

}  // namespace vrp::test
