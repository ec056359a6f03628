// Checks the add-in's entries in the registry of the prefix it runs in, for the end-to-end run
// around regsvr32:
//   RegistrationProbe.exe registered <module path>   every entry there, exactly as expected
//   RegistrationProbe.exe unregistered               nothing of ours left but the NoRemove keys
// Prints each difference; exit code 0 when there is none, 1 otherwise, 2 for bad arguments.
#include "com/Strings.h"
#include "com/UniqueAny.h"
#include "tests/registration/ExpectedRegistration.h"
#include "tests/registration/RegistrySnapshot.h"

#include <cstdio>
#include <string>

namespace {

using vrp::test::RegistrySnapshot;

// The add-in's subtrees only: the prefix's registry holds much else.
RegistrySnapshot OursIn(RegistrySnapshot snapshot) {
    RegistrySnapshot ours;
    for (const auto& subtree : vrp::test::AddinSubtrees())
        ours.merge(vrp::test::Extract(snapshot, std::wstring(subtree.label) + L"\\" + subtree.path));
    return ours;
}

RegistrySnapshot ReadOurs() {
    RegistrySnapshot actual;
    for (const auto& subtree : vrp::test::AddinSubtrees())
        vrp::test::AddToSnapshot(actual, subtree.root, subtree.label, subtree.path);
    return actual;
}

bool KeyExists(const std::wstring& path) {
    vrp::UniqueHkey key;
    return ::RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (!((mode == L"registered" && argc == 3) || (mode == L"unregistered" && argc == 2))) {
        std::fputs("usage: RegistrationProbe.exe registered <module path> | unregistered\n", stderr);
        return 2;
    }
    const bool registered = mode == L"registered";
    const RegistrySnapshot expected =
        OursIn(registered ? vrp::test::ExpectedRegistration(argv[2]) : vrp::test::ExpectedAfterUnregistration());
    std::string problems = vrp::test::Differences(expected, ReadOurs());
    for (const std::wstring& key : vrp::test::TypeLibraryKeys())
        if (KeyExists(key) != registered)
            problems += (registered ? "missing HKCR\\" : "left behind: HKCR\\") + vrp::ToUtf8(key) + "\n";
    std::fputs(problems.c_str(), stdout);
    std::printf("%s: %s\n", vrp::ToUtf8(mode).c_str(), problems.empty() ? "as expected" : "differences above");
    return problems.empty() ? 0 : 1;
}
