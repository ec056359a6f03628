/*
 * Builds the registry contents that the tests compare with what the DLL really wrote. One table of
 * classes and one list of host years feed the functions here, so a new row or year changes the
 * expected entries everywhere at once. The state after registration is built on top of the state
 * after unregistration, because the containers are present in both. Two further lists name the
 * subtrees and type library keys that belong to the add-in.
 */
#include "tests/registration/ExpectedRegistration.h"

#include "com/GuidText.h"
#include "VerranoPublisher.h"

namespace vrp::test {
namespace {

// Fixed for good: installed systems carry it.
constexpr wchar_t kAppId[] = L"{C63D2C3E-EBF8-423E-B57A-7CA6936ACDBD}";
constexpr int kYears[] = {2022, 2023, 2024, 2025, 2026};

struct RegisteredClass {
    const CLSID& clsid;
    const wchar_t* display_name;
    const wchar_t* prog_id;
    const wchar_t* version_independent_prog_id;
};

// The add-in class has ProgIDs that begin with VerranoPublisher, while the other five begin with
// VerranoPublisherAddin; the comparison is exact, so the difference matters.
const RegisteredClass kClasses[] = {
    {CLSID_VerranoPublisherAddin, L"SwAddin Class", L"VerranoPublisher.SwAddin.1", L"VerranoPublisher.SwAddin"},
    {CLSID_SwDocument, L"SwDocument Class", L"VerranoPublisherAddin.SwDocument.1", L"VerranoPublisherAddin.SwDocument"},
    {CLSID_PMPageHandler, L"PMPageHandler Class", L"VerranoPublisherAddin.PMPageHandler.1",
     L"VerranoPublisherAddin.PMPageHandler"},
    {CLSID_DocView, L"DocView Class", L"VerranoPublisherAddin.DocView.1", L"VerranoPublisherAddin.DocView"},
    {CLSID_BitmapHandler, L"BitmapHandler Class", L"VerranoPublisherAddin.BitmapHandler.1",
     L"VerranoPublisherAddin.BitmapHandler"},
    {CLSID_UserPropertyManagerPage, L"UserPropertyManagerPage Class", L"VerranoPublisherAddin.UserPropertyManagerPage.1",
     L"VerranoPublisherAddin.UserPropertyManagerPage"},
};

// Tags a value as a string the way the snapshots do: Both becomes s:Both.
std::wstring S(const std::wstring& text) { return L"s:" + text; }

std::wstring YearKey(int year) { return L"HKLM\\SOFTWARE\\SolidWorks\\SolidWorks " + std::to_wstring(year); }

}  // namespace

RegistrySnapshot ExpectedRegistration(const std::wstring& module_path) {
    // Starts from 14 container keys; the code below adds 2 AppID keys, 11 keys for each of 6
    // classes and 5 host entries, 87 in all.
    RegistrySnapshot expected = ExpectedAfterUnregistration();
    const std::wstring libid = GuidText(LIBID_VerranoPublisher);
    expected[L"HKCR\\AppID\\" + std::wstring(kAppId)] = {{L"", S(L"VerranoPublisher")}};
    expected[L"HKCR\\AppID\\VerranoPublisher.DLL"] = {{L"AppID", S(kAppId)}};
    for (const RegisteredClass& c : kClasses) {
        const std::wstring clsid = GuidText(c.clsid);
        const std::wstring prog_id = L"HKCR\\" + std::wstring(c.prog_id);
        const std::wstring independent = L"HKCR\\" + std::wstring(c.version_independent_prog_id);
        expected[prog_id] = {{L"", S(c.display_name)}};
        expected[prog_id + L"\\CLSID"] = {{L"", S(clsid)}};
        expected[independent] = {{L"", S(c.display_name)}};
        expected[independent + L"\\CLSID"] = {{L"", S(clsid)}};
        expected[independent + L"\\CurVer"] = {{L"", S(c.prog_id)}};
        const std::wstring key = L"HKCR\\CLSID\\" + clsid;
        expected[key] = {{L"", S(c.display_name)}, {L"AppID", S(kAppId)}};
        expected[key + L"\\ProgID"] = {{L"", S(c.prog_id)}};
        expected[key + L"\\VersionIndependentProgID"] = {{L"", S(c.version_independent_prog_id)}};
        // The key must exist but hold no values; an empty set still demands the key itself.
        expected[key + L"\\Programmable"] = {};
        expected[key + L"\\InprocServer32"] = {{L"", S(module_path)}, {L"ThreadingModel", S(L"Both")}};
        expected[key + L"\\TypeLib"] = {{L"", S(libid)}};
    }
    for (const int year : kYears) {
        // The default value carries the tag d: and not s:, so a string "0" in its place would
        // count as a difference.
        expected[YearKey(year) + L"\\AddIns\\" + GuidText(CLSID_VerranoPublisherAddin)] = {
            {L"", L"d:0"},
            {L"Description", S(L"Verrano Publisher AddIn for QUARROW CAM")},
            {L"Title", S(L"Verrano Publisher for QRCAM")},
        };
    }
    return expected;
}

RegistrySnapshot ExpectedAfterUnregistration() {
    RegistrySnapshot expected = {
        {L"HKCR\\AppID", {}},
        {L"HKCR\\CLSID", {}},
        {L"HKLM\\SOFTWARE", {}},
        {L"HKLM\\SOFTWARE\\SolidWorks", {}},
    };
    // Each level is an entry of its own, so 2024 gives both the key SolidWorks 2024 and the AddIns
    // key below it.
    for (const int year : kYears) {
        expected[YearKey(year)] = {};
        expected[YearKey(year) + L"\\AddIns"] = {};
    }
    return expected;
}

// The AppID and CLSID containers are shared with other software, so only the add-in's own keys
// below them are listed, whereas SOFTWARE\SolidWorks is taken whole. That makes 3 fixed subtrees
// and 3 for each class, 21 in all.
std::vector<Subtree> AddinSubtrees() {
    std::vector<Subtree> subtrees = {
        {HKEY_CLASSES_ROOT, L"HKCR", L"AppID\\" + std::wstring(kAppId)},
        {HKEY_CLASSES_ROOT, L"HKCR", L"AppID\\VerranoPublisher.DLL"},
        {HKEY_LOCAL_MACHINE, L"HKLM", L"SOFTWARE\\SolidWorks"},
    };
    for (const RegisteredClass& c : kClasses) {
        subtrees.push_back({HKEY_CLASSES_ROOT, L"HKCR", c.prog_id});
        subtrees.push_back({HKEY_CLASSES_ROOT, L"HKCR", c.version_independent_prog_id});
        subtrees.push_back({HKEY_CLASSES_ROOT, L"HKCR", L"CLSID\\" + GuidText(c.clsid)});
    }
    return subtrees;
}

// The paths carry no HKCR prefix, so callers put it in front themselves. The library's key comes
// first, then the six interfaces.
std::vector<std::wstring> TypeLibraryKeys() {
    std::vector<std::wstring> keys = {L"TypeLib\\" + GuidText(LIBID_VerranoPublisher)};
    for (const IID* iid : {&IID_IVerranoPublisherAddin, &IID_ISwDocument, &IID_IDocView, &IID_IBitmapHandler,
                           &IID_IPMPageHandler, &IID_IUserPropertyManagerPage})
        keys.push_back(L"Interface\\" + GuidText(*iid));
    return keys;
}

}  // namespace vrp::test
