// Prints the captions the publish page gives its CAM labels for the answers of a sandbox
// scenario's CAM stand-in, so that the tutorial's picture of the page shows what the page shows:
//
//   PageLabels.exe <scenario.ini> <labels.json>
//
// The CAM stand-in answers in-process from the scenario's [cam] section; the add-in's own
// queries and label functions make the captions. The output is one JSON object from the page
// table's control names to their captions ({"controller label": "( ... )", ...}), UTF-8. A
// scenario without [cam], or a CAM that names no controller or template, is an error: the
// picture would show an empty label.
#include "bridge/CamDocument.h"
#include "bridge/Publishability.h"
#include "bridge/TemplateResolution.h"
#include "com/Strings.h"
#include "com/UniqueAny.h"
#include "publish/PageLabels.h"
#include "sim/cam/CamApplication.h"
#include "sim/cam/CamScenario.h"
#include "sim/cam/CamSimState.h"
#include "sim/host/HostScenario.h"

#include <windows.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace vrp;

std::string JsonString(const std::wstring& text) {
    std::string out = "\"";
    for (char c : ToUtf8(text)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

bool Fail(const std::wstring& message) {
    std::fwprintf(stderr, L"PageLabels: %ls\n", message.c_str());
    return false;
}

// The CAM stand-in's scenario as the sandbox host gives it: its file first, then the lines.
bool CamScenarioOf(const sim::HostScenario& host, camsim::CamScenario& scenario) {
    std::wstring text;
    if (!host.cam->scenario_file.empty()) {
        std::wstring path = host.cam->scenario_file;
        if (path.size() < 2 || (path[1] != L':' && path[0] != L'\\')) path = host.folder + path;
        UniqueFile file(::_wfopen(path.c_str(), L"rb"));
        if (!file) return Fail(L"cannot read " + path);
        std::string bytes;
        char buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
            bytes.append(buffer, got);
        if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
        text = FromUtf8(bytes) + L"\n";
    }
    std::wstring error;
    if (!camsim::ParseCamScenario(text + host.cam->text, scenario, error)) return Fail(error);
    return true;
}

bool WriteLabels(const std::wstring& scenario_path, const std::wstring& out_path) {
    std::wstring error;
    const std::optional<sim::HostScenario> host = sim::HostScenario::Load(scenario_path, &error);
    if (!host) return Fail(scenario_path + L": " + error);
    if (!host->cam) return Fail(scenario_path + L" has no [cam] section");
    camsim::CamScenario scenario;
    if (!CamScenarioOf(*host, scenario)) return false;

    std::vector<std::pair<const char*, std::wstring>> labels;
    {
        auto state = std::make_shared<camsim::CamSimState>(std::move(scenario), camsim::CamSimState::Mode::InProcess);
        ComPtr<camsim::CamApplication> made = Make<camsim::CamApplication>(state);
        ComPtr<ITXApp> application(static_cast<ITXApp4*>(made.get()));
        made = nullptr;

        CamSession cam(application, CamRelease{});
        const std::wstring controller =
            cam.Document().has_value() ? ReadControllerName(cam.DocumentMachine()).value_or({}) : std::wstring();
        // Without the CAM's answer the page reads the template from the registry of the machine
        // it runs on, which is nothing a picture could show.
        const CamAnswer<CamTemplate> named = AskTemplateUsingApi(application.get());
        cam.Release();
        if (!named.has_value()) return Fail(L"the scenario's CAM does not name its template through its API");
        if (controller.empty() || named->name.empty())
            return Fail(L"the scenario's CAM names no controller or no template");
        labels = {{"controller label", ControllerLabel(controller, {})},
                  {"template label", TemplateLabel(named->name, {})}};
    }

    std::string json = "{";
    for (size_t i = 0; i < labels.size(); ++i)
        json += std::string(i ? ", " : "") + "\"" + labels[i].first + "\": " + JsonString(labels[i].second);
    json += "}\n";
    const std::wstring partial = out_path + L".part";
    {
        UniqueFile file(::_wfopen(partial.c_str(), L"wb"));
        if (!file || std::fwrite(json.data(), 1, json.size(), file.get()) != json.size())
            return Fail(L"cannot write " + partial);
    }
    if (!::MoveFileExW(partial.c_str(), out_path.c_str(), MOVEFILE_REPLACE_EXISTING))
        return Fail(L"cannot write " + out_path);
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fwprintf(stderr, L"usage: PageLabels.exe <scenario.ini> <labels.json>\n");
        return 2;
    }
    if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        Fail(L"no COM apartment");
        return 1;
    }
    bool written = false;
    try {
        written = WriteLabels(argv[1], argv[2]);
    } catch (const std::exception& failure) {
        Fail(L"internal error: " + FromUtf8(failure.what()));
    }
    ::CoUninitialize();
    return written ? 0 : 1;
}
