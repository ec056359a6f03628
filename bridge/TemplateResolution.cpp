#include "bridge/TemplateResolution.h"

#include "bridge/CamDispatchIds.h"
#include "bridge/CamDocument.h"
#include "bridge/DispatchByName.h"
#include "bridge/RegistryValues.h"
#include "bridge/TemplateSettings.h"
#include "com/Strings.h"
#include "com/Variant.h"
#include "support/DiagnosticLog.h"
#include "support/DiagnosticLogDetails.h"
#include "support/NVFileAndFolderUtilities.h"

#include <windows.h>
#include <vector>

namespace vrp {
namespace {

// Null for any other machine type makes the caller skip the registry and go on to the folder
// search.
const wchar_t* TemplateValueName(long machine_type) {
    switch (machine_type) {
    case kMillMachine: return L"MillTemplateBeingUsed";
    case kTurnMachine: return L"TurnTemplateBeingUsed";
    case kMillTurnMachine: return L"MillTurnTemplateBeingUsed";
    default: return nullptr;
    }
}

}  // namespace

CamAnswer<CamTemplate> AskTemplateUsingApi(ITXApp* application) {
    if (!application) return CamFailed{DISP_E_MEMBERNOTFOUND};
    // The three out values are owned here from the start, so they are freed on every way out.
    UniqueBstr template_name, template_path;
    UniqueVariant details;
    VARIANT arguments[3];
    V_VT(&arguments[0]) = VT_BSTR | VT_BYREF;
    V_BSTRREF(&arguments[0]) = template_name.put();
    V_VT(&arguments[1]) = VT_BSTR | VT_BYREF;
    V_BSTRREF(&arguments[1]) = template_path.put();
    V_VT(&arguments[2]) = VT_VARIANT | VT_BYREF;
    V_VARIANTREF(&arguments[2]) = details.get();
    // The application's own dispatch interface answers the newer interface's method as well, so
    // no query for ITXApp4 is made. One whose dispatch serves ITXApp alone is asked through
    // ITXApp4; a release without the method does not know the id either way.
    HRESULT hr = InvokeMethod(application, cam_dispid::kGetStyleSheetNameAndPath, arguments, nullptr);
    if (IsMissingMember(hr)) {
        if (ComPtr<ITXApp4> newer = TryQuery<ITXApp4>(application))
            hr = InvokeMethod(newer.get(), cam_dispid::kGetStyleSheetNameAndPath, arguments, nullptr);
    }
    if (IsMissingMember(hr)) return CamFailed{hr};
    LogMessage(L"Got GetStyleSheetNameAndPath API");
    if (FAILED(hr)) {
        LogCallResult(L"GetStyleSheetNameAndPath", hr);
        return CamFailed{hr};
    }
    // A success that hands back neither string is no answer. An empty name is an answer: the
    // page shows it as "no template".
    if (!template_name.get() && !template_path.get()) {
        LogMessage(L"GetStyleSheetNameAndPath API gave no template name or path");
        return CamFailed{};
    }

    LogMessage(L"Successfully called GetStyleSheetNameAndPath API");
    return CamTemplate{ToWstring(template_path.get()), ToWstring(template_name.get())};
}

// "Plain(xslt)old" gives "Plain.xslt" and "Plain" gives "Plain.xsl". A marker at position 0 would
// leave an empty stem, so "(xslt)" becomes "(xslt).xsl".
std::wstring TemplateFileName(const std::wstring& stored_name) {
    const size_t marker = stored_name.find(L"(xslt)");
    if (marker != std::wstring::npos && marker >= 1) return stored_name.substr(0, marker) + L".xslt";
    return stored_name + L".xsl";
}

CamAnswer<CamTemplate> GetCurrentTemplateUsingRegsitry(CamSession& cam) {
    LogMessage(L"GetCurrentTemplateUsingRegsitry");
    if (!cam.Document().has_value()) return CamFailed{};
    const CamAnswer<long> machine_type = cam.DocumentMachine().MachineType();
    if (!machine_type.has_value()) return CamFailed{machine_type.failure()};
    const CamRelease& release = cam.release;

    std::wstring path, name;
    if (const wchar_t* value_name = TemplateValueName(*machine_type))
        GetRegistryValue(HKEY_CURRENT_USER, release.edition->template_names_key, value_name, name);
    const std::wstring folder = GetTemplateDirName(static_cast<int>(*machine_type), release);
    LogMessage(L"Template Name:" + name);

    bool found = false;
    if (!name.empty()) {
        name = TemplateFileName(name);
        path = folder + name;
        found = PathExists(path);
    }
    LogMessage(L"Template Path:" + folder);

    if (!found) {
        LogMessage(L"Selecting default template");
        std::vector<std::wstring> templates;
        NVFileAndFolderUtilities().FindFiles(folder, L"*.xsl", templates, true);
        if (!templates.empty()) name = templates.front();
        path = folder + name;
        LogMessage(L"Default template:" + path);
    }
    return CamTemplate{path, name};
}

}  // namespace vrp
