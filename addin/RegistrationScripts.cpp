/*
 * Builds the registry scripts for the add-in class and its five helper classes as trees of keys
 * and values. ClassesRoot makes the part they share: two ProgID keys and a CLSID key that refer to
 * each other. The add-in's own script adds an AppID branch and a second root with one entry per
 * host year. Each public function builds its script on the first call and returns the same object
 * afterwards; the texts between percent signs are left in place as placeholders.
 */
#include "addin/RegistrationScripts.h"

#include "com/GuidText.h"
#include "VerranoPublisher.h"

#include <string>

namespace vrp {
namespace {

using reg::DefaultNumber;
using reg::DefaultString;
using reg::Key;
using reg::KeyRule;
using reg::Script;
using reg::String;

// The CLSID\{class} key every class of the add-in carries.
Key ClassKey(const CLSID& clsid, const std::wstring& display_name, const std::wstring& prog_id,
             const std::wstring& version_independent_prog_id) {
    // ForceRemove marks keys that belong to this class alone, while shared parents such as CLSID
    // carry NoRemove. Keep that split when adding keys, since other software registers below the
    // same parents. ThreadingModel Both lets COM create the object directly in either kind of
    // apartment.
    return {.name = GuidText(clsid),
            .rule = KeyRule::ForceRemove,
            .values = {DefaultString(display_name), String(L"AppID", L"%APPID%")},
            .subkeys = {
                {.name = L"ProgID", .values = {DefaultString(prog_id)}},
                {.name = L"VersionIndependentProgID", .values = {DefaultString(version_independent_prog_id)}},
                {.name = L"Programmable", .rule = KeyRule::ForceRemove},
                {.name = L"InprocServer32",
                 .values = {DefaultString(L"%MODULE%"), String(L"ThreadingModel", L"Both")}},
                {.name = L"TypeLib", .values = {DefaultString(GuidText(LIBID_VerranoPublisher))}},
            }};
}

// The two ProgID keys and the class key, below the classes root.
reg::Root ClassesRoot(const CLSID& clsid, const std::wstring& display_name, const std::wstring& prog_id,
                      const std::wstring& version_independent_prog_id) {
    // Both ProgIDs lead to the same class id, and CurVer points from the name without a version to
    // the one with it.
    const std::wstring clsid_text = GuidText(clsid);
    return {HKEY_CLASSES_ROOT,
            {
                {.name = prog_id,
                 .values = {DefaultString(display_name)},
                 .subkeys = {{.name = L"CLSID", .values = {DefaultString(clsid_text)}}}},
                {.name = version_independent_prog_id,
                 .values = {DefaultString(display_name)},
                 .subkeys = {{.name = L"CLSID", .values = {DefaultString(clsid_text)}},
                             {.name = L"CurVer", .values = {DefaultString(prog_id)}}}},
                {.name = L"CLSID",
                 .rule = KeyRule::NoRemove,
                 .subkeys = {ClassKey(clsid, display_name, prog_id, version_independent_prog_id)}},
            }};
}

// For DocView this gives the display name "DocView Class", the ProgID
// "VerranoPublisherAddin.DocView.1" and the same name without ".1" as the version-independent one.
// There is no machine root, because the host lists only the add-in class.
Script HelperClassScript(const CLSID& clsid, const std::wstring& class_name) {
    const std::wstring prog_id = L"VerranoPublisherAddin." + class_name;
    return {ClassesRoot(clsid, class_name + L" Class", prog_id + L".1", prog_id)};
}

Script MakeAddinScript() {
    reg::Root classes = ClassesRoot(CLSID_VerranoPublisherAddin, L"SwAddin Class", L"VerranoPublisher.SwAddin.1",
                                    L"VerranoPublisher.SwAddin");
    // Put in front of the ProgID and CLSID keys. One subkey names the application and the other
    // leads from the DLL's name back to the identifier, the same one ClassKey writes as the AppID
    // value.
    classes.keys.insert(classes.keys.begin(),
                        {.name = L"AppID",
                         .rule = KeyRule::NoRemove,
                         .subkeys = {
                             {.name = L"%APPID%", .values = {DefaultString(L"VerranoPublisher")}},
                             {.name = L"VerranoPublisher.DLL", .values = {String(L"AppID", L"%APPID%")}},
                         }});

    Key solidworks{.name = L"SolidWorks", .rule = KeyRule::NoRemove};
    // For 2022 the path is SOFTWARE\SolidWorks\SolidWorks 2022\AddIns\{class id}. Only the last
    // key is ForceRemove; the levels above it also hold the host's data and other add-ins.
    // Supporting another year takes only a change to kHostYears.
    for (const int year : kHostYears) {
        solidworks.subkeys.push_back(
            {.name = L"SolidWorks " + std::to_wstring(year),
             .rule = KeyRule::NoRemove,
             .subkeys = {{.name = L"AddIns",
                          .rule = KeyRule::NoRemove,
                          .subkeys = {{.name = GuidText(CLSID_VerranoPublisherAddin),
                                       .rule = KeyRule::ForceRemove,
                                       .values = {DefaultNumber(0),
                                                  String(L"Description", L"Verrano Publisher AddIn for QUARROW CAM"),
                                                  String(L"Title", L"Verrano Publisher for QRCAM")}}}}}});
    }
    reg::Root machine{HKEY_LOCAL_MACHINE,
                      {{.name = L"SOFTWARE", .rule = KeyRule::NoRemove, .subkeys = {std::move(solidworks)}}}};
    return {std::move(classes), std::move(machine)};
}

}  // namespace

// The local static is initialised once, even with several threads calling, and the reference stays
// valid until the program's statics are destroyed. If building throws, the next call tries again.
const reg::Script& AddinRegistrationScript() {
    static const Script script = MakeAddinScript();
    return script;
}

// TrackDocument creates this class directly with Make, so tracking does not depend on these keys.
const reg::Script& SwDocumentRegistrationScript() {
    static const Script script = HelperClassScript(CLSID_SwDocument, L"SwDocument");
    return script;
}

const reg::Script& PMPageHandlerRegistrationScript() {
    static const Script script = HelperClassScript(CLSID_PMPageHandler, L"PMPageHandler");
    return script;
}

const reg::Script& DocViewRegistrationScript() {
    static const Script script = HelperClassScript(CLSID_DocView, L"DocView");
    return script;
}

// CommandSet::Register likewise makes its handler without going through the registry.
const reg::Script& BitmapHandlerRegistrationScript() {
    static const Script script = HelperClassScript(CLSID_BitmapHandler, L"BitmapHandler");
    return script;
}

const reg::Script& UserPropertyManagerPageRegistrationScript() {
    static const Script script = HelperClassScript(CLSID_UserPropertyManagerPage, L"UserPropertyManagerPage");
    return script;
}

}  // namespace vrp
