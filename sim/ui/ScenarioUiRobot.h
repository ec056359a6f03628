#pragma once
// The UI robot as a sandbox scenario drives it: every message box and dialog that comes up on
// this thread while it lives is answered the way the scenario says and printed. The file and
// reference-file dialogs are played from the answers each page step hands over (Dialogs()); every
// other box gets its button from the scenario's answers by language string, or its default.
// With TakePictures, each box is also saved as a picture when the robot presses its button
// (printed as "  picture <path>" after the box's own line). With CheckWindows, each is looked at
// then as well (sim/ui/WindowCheck.h), printed as
//   looked at <kind> "<title>": no fault          or
//   looked at <kind> "<title>": <n> fault(s)      and one "    fault: ..." line for each.
#include "sim/ui/DialogAnswerer.h"
#include "sim/ui/DialogWindows.h"
#include "sim/ui/HostBoxAnswerer.h"
#include "sim/ui/PictureFolder.h"
#include "sim/ui/PressLook.h"
#include "sim/ui/WindowCheck.h"

#include <memory>

namespace vrp::sim {

class ScenarioUiRobot {
public:
    using Print = std::function<void(const std::wstring&)>;

    ScenarioUiRobot(const std::vector<BoxAnswer>& answers, std::optional<int> default_answer,
                    const std::wstring& language_library, Print print)
        : print_(print), boxes_(answers, default_answer, language_library, print), dialogs_(print) {}

    HostBoxAnswerer& Boxes() noexcept { return boxes_; }
    DialogAnswerer& Dialogs() noexcept { return dialogs_; }

    void TakePictures(const std::wstring& folder) {
        pictures_ = std::make_unique<PictureFolder>(folder);
        picture_look_ = std::make_unique<PressLook>([this](HWND box, int) { SavePicture(box); });
    }

    void CheckWindows(WindowCheckSettings settings) {
        check_settings_ = std::move(settings);
        check_look_ = std::make_unique<PressLook>([this](HWND box, int) { Check(box); });
    }
    // The faults the looks found, all windows together.
    int WindowFaults() const noexcept { return window_faults_; }

private:
    void Check(HWND box) {
        const std::vector<std::wstring> faults = CheckWindow(box, check_settings_);
        window_faults_ += static_cast<int>(faults.size());
        if (!print_) return;
        const std::wstring seen = L"  looked at " + WindowKind(box) + L" \"" + WindowText(box) + L"\": ";
        print_(seen + (faults.empty() ? L"no fault" : std::to_wstring(faults.size()) + L" fault(s)"));
        for (const std::wstring& fault : faults) print_(L"    fault: " + fault);
    }

    void SavePicture(HWND box) {
        std::wstring error;
        const std::wstring path = pictures_->Save(box, error);
        if (print_) print_(path.empty() ? L"  no picture of \"" + WindowText(box) + L"\": " + error : L"  picture " + path);
    }

    Print print_;
    HostBoxAnswerer boxes_;
    DialogAnswerer dialogs_;  // made second, it hears of a dialog first and keeps those it plays
    std::unique_ptr<PictureFolder> pictures_;
    std::unique_ptr<PressLook> picture_look_;
    WindowCheckSettings check_settings_;
    std::unique_ptr<PressLook> check_look_;
    int window_faults_ = 0;
};

}  // namespace vrp::sim
