#include "sim/host/CamStandIn.h"

#include "com/Strings.h"
#include "com/UniqueAny.h"
#include "sim/cam/CamClassIds.h"
#include "sim/cam/CamJournal.h"
#include "sim/cam/CamScenario.h"
#include "sim/cam/CamSimProcesses.h"
#include "sim/cam/CamSimRegistration.h"
#include "sim/cam/CamSimServerRegistration.h"
#include "sim/host/PageView.h"
#include "sim/host/ScenarioText.h"

#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace vrp::sim {
namespace {

constexpr DWORD kServerEndMilliseconds = 15000;

std::optional<std::wstring> ReadUtf8File(const std::wstring& path) {
    UniqueFile file(::_wfopen(path.c_str(), L"rb"));
    if (!file) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) bytes.append(buffer, got);
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
    return FromUtf8(bytes);
}

bool WriteUtf8File(const std::wstring& path, const std::wstring& text) {
    UniqueFile file(::_wfopen(path.c_str(), L"wb"));
    const std::string bytes = ToUtf8(text);
    return file && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

std::wstring RunFolder() {
    // Keeps several runs of one process apart: process 1234 gets vrp-host-cam-1234-1, then
    // vrp-host-cam-1234-2.
    static int runs = 0;
    wchar_t temp[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH + 1, temp);
    return std::wstring(temp) + L"vrp-host-cam-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
           std::to_wstring(++runs) + L"\\";
}

// The files the CAM application puts into a package may be named relative to the scenario, like
// the host's own sample files; the CAM stand-in itself takes every path as it stands.
std::wstring WithFilesFrom(const std::wstring& folder, const std::wstring& text) {
    std::wstring out;
    for (std::wstring line : SplitTrimmedLines(text)) {
        const size_t equals = line.find(L'=');
        if (equals != std::wstring::npos) {
            const std::wstring key = TrimBlanks(std::wstring_view(line).substr(0, equals));
            const std::wstring value = TrimBlanks(std::wstring_view(line).substr(equals + 1));
            // An empty value is left alone instead of going through PathFrom. The line "template
            // path=a.tpl" becomes "template path = " followed by the path PathFrom makes of a.tpl.
            if ((key == L"controller" || key == L"template path") && !value.empty())
                line = key + L" = " + PathFrom(folder, value);
        }
        out += line + L"\n";
    }
    return out;
}

}  // namespace

CamStandIn::CamStandIn(const CamChoice& choice, const std::wstring& scenario_folder,
                       const std::wstring& program_folder, Print print)
    : in_process_(choice.in_process),
      print_(std::move(print)),
      lock_(camsim::CamSimRegistrationLock::kWaitMilliseconds, [this] {
          print_(L"CAM stand-in: another run of this Wine prefix holds the CAM classes; waiting for it to end (at most " +
                 std::to_wstring(camsim::CamSimRegistrationLock::kWaitMilliseconds / 1000) + L" s)");
      }) {
    if (!lock_.Held()) {
        print_(L"CAM stand-in: " + lock_.FailureText());
        return;
    }
    if (lock_.Waited()) print_(L"CAM stand-in: the other run has let go of the CAM classes");
    if (lock_.TookOverAbandoned())
        print_(L"CAM stand-in: the run before ended without letting go of the CAM classes; taken over");
    std::wstring text;
    if (!choice.scenario_file.empty()) {
        const std::wstring path = PathFrom(scenario_folder, choice.scenario_file);
        const auto file_text = ReadUtf8File(path);
        if (!file_text) {
            print_(L"CAM stand-in: cannot read its scenario " + path);
            return;
        }
        text = *file_text + L"\n";
    }
    text += WithFilesFrom(scenario_folder, choice.text);

    GUID run_class{};
    if (FAILED(::CoCreateGuid(&run_class))) {
        print_(L"CAM stand-in: no class id for the run");
        return;
    }
    const std::wstring clsid = camsim::GuidText(run_class);
    std::wstring lines = L"class = " + clsid + L"\n";
    for (const std::wstring& prog_id : choice.prog_ids) lines += L"progid " + prog_id + L" = " + clsid + L"\n";
    if (!in_process_) {
        run_folder_ = RunFolder();
        std::error_code error;
        std::filesystem::create_directories(run_folder_, error);
        journal_file_ = run_folder_ + L"cam-journal.txt";
        lines += L"journal = " + journal_file_ + L"\n";
    }
    ready_ = Register(lines + text, program_folder);
    if (!ready_) return;

    std::wstring absent;
    for (const CamEdition& product : camsim::CamProducts())
        if (std::find(choice.prog_ids.begin(), choice.prog_ids.end(), product.prog_id) == choice.prog_ids.end())
            absent += (absent.empty() ? L"" : L", ") + std::wstring(product.prog_id);
    print_(std::wstring(L"CAM stand-in: ") +
           (in_process_ ? L"in this process" : L"TXCamSim.exe as a local server") + L", class " + clsid + L" behind " +
           (choice.prog_ids.empty() ? L"no ProgID" : JoinedList(choice.prog_ids)) +
           (absent.empty() ? L"" : L" (" + absent + L" absent)") + L", version \"" + version_text_ + L"\"");
    if (!journal_file_.empty()) print_(L"  its journal: " + journal_file_);
}

CamStandIn::~CamStandIn() {
    // A server that stopped answering is not left behind in the prefix.
    if (!in_process_ && ready_) {
        // Servers are ended first, then the registration goes and the folder last, because a
        // running server may still have its journal open there.
        if (const int ended = camsim::EndCamSimServersStartedHere())
            print_(L"CAM stand-in: ended " + std::to_wstring(ended) + L" TXCamSim.exe still running");
    }
    in_process_registration_.reset();
    server_registration_.reset();
    if (!run_folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(run_folder_, ignored);
    }
}

bool CamStandIn::Register(const std::wstring& text, const std::wstring& program_folder) {
    camsim::CamScenario scenario;
    std::wstring error;
    // Parsed here for both cases, so a scenario that does not parse is reported before anything is
    // registered.
    if (!camsim::ParseCamScenario(text, scenario, error)) {
        print_(L"CAM stand-in: its scenario: " + error);
        return false;
    }
    // Copied now because both branches move the scenario away.
    version_text_ = scenario.version_text;
    HRESULT status = S_OK;
    if (in_process_) {
        in_process_registration_ = std::make_unique<camsim::CamSimRegistration>(std::move(scenario));
        status = in_process_registration_->status();
    } else {
        // The server process gets the same text through this file, so it is written before the
        // server is registered.
        const std::wstring scenario_file = run_folder_ + L"cam-scenario.txt";
        if (!WriteUtf8File(scenario_file, text)) {
            print_(L"CAM stand-in: cannot write " + scenario_file);
            return false;
        }
        server_registration_ = std::make_unique<camsim::CamSimServerRegistration>(
            std::move(scenario), program_folder + L"TXCamSim.exe", scenario_file, program_folder + L"CamApi.tlb");
        status = server_registration_->status();
    }
    if (FAILED(status)) print_(L"CAM stand-in: cannot be registered: " + HresultText(status));
    return SUCCEEDED(status);
}

JournalEntries CamStandIn::Journal() const {
    if (in_process_registration_) return in_process_registration_->Journal();
    // Read from the file on each call, so a later call sees lines the server has added since.
    return camsim::ReadCamJournalFile(journal_file_);
}

bool CamStandIn::CheckReleased() {
    if (!ready_) return true;
    if (in_process_registration_) {
        const size_t alive = in_process_registration_->LiveObjectCount();
        if (alive == 0) {
            print_(L"every CAM object is released");
            return true;
        }
        for (const auto& object : in_process_registration_->LiveObjects())
            print_(L"leaked: a CAM " + object.kind + L" keeps " + std::to_wstring(object.references) +
                   L" reference(s)");
        return false;
    }
    // An empty journal is taken to mean that no server started. Returning here also means back()
    // below has an entry to give.
    if (Journal().empty()) {
        print_(L"the CAM server was never started");
        return true;
    }
    // Each connection had a server process of its own. A server ends when its last object has
    // gone, when a call it hung in has ended it, or when it crashed: only one still running
    // after that time is kept by the add-in.
    if (!ServersEnded()) {
        print_(L"leaked: the CAM server is still running: the add-in holds some of its objects");
        return false;
    }
    // How the last of them ended is the journal's last line.
    const JournalEntries journal = Journal();
    const JournalEntry& last = journal.back();
    if (last.op == L"ServerHangExit") {
        // Its objects went with it; what the add-in held of them were proxies, released or not
        // without a trace in a process that is gone.
        print_(L"the CAM server stopped answering and ended after its hang time: nothing of it is left running");
        return true;
    }
    if (last.op != L"ServerExit" && last.op != L"ServerIdleExit") {
        // Gone without its exit line: it died in the call it journaled last. What the add-in
        // still held of it are proxies of a process that no longer exists, not a leak.
        print_(L"the CAM server crashed in " + last.op + L": nothing of it is left running");
        return true;
    }
    // The exit line's first argument is the number of objects alive, as text. "0" means all were
    // released, "2" is a leak, and a missing number becomes "?" and is reported as a leak too.
    const std::wstring alive = last.args.empty() ? L"?" : last.args.front();
    if (alive == L"0") {
        print_(L"every CAM object is released: the CAM server has ended");
        return true;
    }
    print_(L"leaked: the CAM server ended with " + alive + L" object(s) alive");
    return false;
}

bool CamStandIn::ServersEnded() const {
    std::vector<UniqueHandle> servers;
    // Handles are opened before any waiting, so a process that ends meanwhile can still be waited
    // on through its handle. An id that cannot be opened is left out.
    for (DWORD id : camsim::CamSimServersStartedHere())
        if (UniqueHandle process{::OpenProcess(SYNCHRONIZE, FALSE, id)}) servers.push_back(std::move(process));
    const DWORD start = ::GetTickCount();
    for (const UniqueHandle& server : servers) {
        // All servers share one limit of 15000 ms: if the first takes 6000, the second has 9000
        // left, and once the time is used up the wait is 0 and only tests the state. The unsigned
        // difference stays right when the tick count wraps.
        const DWORD waited = ::GetTickCount() - start;
        const DWORD left = waited < kServerEndMilliseconds ? kServerEndMilliseconds - waited : 0;
        if (::WaitForSingleObject(server.get(), left) != WAIT_OBJECT_0) return false;
    }
    return true;
}

}  // namespace vrp::sim
