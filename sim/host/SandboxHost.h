#pragma once
// One run of an add-in inside the host stand-in, as the sandbox host program does it: create the
// add-in (through COM from its class id, or through a class factory), connect it, show what it
// registered, call the enable methods and the scenario's commands by name through the callbacks
// it gave the host (playing the scenario's [page] steps on the publish page a command shows),
// disconnect, let go of it and report every host and CAM stand-in object it did not release.
#include "sim/host/HostModel.h"
#include "sim/host/HostScenario.h"

#include <unknwn.h>

#include <functional>
#include <string>

namespace vrp::sim {

class PublishRoad;

class SandboxHost {
public:
    using Print = std::function<void(const std::wstring&)>;

    // Exit codes of a run.
    static constexpr int kSucceeded = 0;
    static constexpr int kFailed = 1;
    static constexpr int kLeaked = 3;

    // addin_folder: where lang\<language>\VRPRes.dll lies (for answering boxes by string id).
    SandboxHost(HostModel& model, std::wstring addin_folder, Print print);

    void PrintJournal(bool print) noexcept { print_journal_ = print; }
    // A picture of every box and dialog the robot answers, saved into folder (sim/ui/PictureFolder.h).
    void TakePictures(std::wstring folder) { pictures_ = std::move(folder); }
    // Every box and dialog the robot answers is looked at as it is drawn (sim/ui/WindowCheck.h);
    // a fault found fails the run.
    void CheckWindows(bool check) noexcept { check_windows_ = check; }

    // Makes the add-in object (an IUnknown reference for the out parameter).
    using CreateAddin = std::function<HRESULT(IUnknown** object)>;

    int Run(const CreateAddin& create, const HostScenario& scenario);
    int Run(IClassFactory* factory, const HostScenario& scenario);

    // Shows what the add-in registered with the host: command groups, tabs and the page.
    void PrintRegistration();
    void PrintPage();

    // GetIDsOfNames + Invoke on the callbacks the add-in gave to HostSetAddinCallbacks. A method
    // that failed answers its own HRESULT (from the EXCEPINFO), not DISP_E_EXCEPTION.
    HRESULT CallByName(const std::wstring& name, VARIANT* result);

private:
    void Line(const wchar_t* format, ...);
    bool RunCommand(const std::wstring& command, PublishRoad& road);

    HostModel& model_;
    std::wstring addin_folder_;
    Print print_;
    bool print_journal_ = false;
    std::wstring pictures_;
    bool check_windows_ = false;
};

}  // namespace vrp::sim
