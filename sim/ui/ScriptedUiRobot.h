#pragma once
// The UI robot as a test drives it: sees every message box and dialog that the code under test
// opens on this thread, records what it showed and answers it from a script, the way a user would,
// while the modal loop runs.
//
// The steps of an answer run at once, in order; a Press is posted, so the dialog handles it from
// its own loop after the steps (write it last). Answers are used in the order boxes ask for
// them; a dialog that stays open after its answer (a press it refused, a box of its own that
// came and went) takes the next one. A box with no answer left is not left hanging: the robot
// presses the most cautious button there is (Cancel, No, OK) and records a problem on the box.
// A press of a button the box does not have (or has hidden or disabled) is refused: a problem
// naming the box's buttons, and the robot presses the cautious button instead. A box is read
// once it is active, as the user would first see it; one that comes up without being activated
// the robot activates, as a click would.
//
// One per thread at a time; it must be made on the thread that shows the boxes.
#include "sim/ui/BoxSnapshot.h"
#include "sim/ui/DialogStack.h"
#include "sim/ui/PictureFolder.h"
#include "sim/ui/PressLook.h"
#include "sim/ui/WindowWatch.h"

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vrp::sim {

class ScriptedUiRobot : private WindowWatcher {
public:
    enum Action { SetText, Check, Uncheck, Press, Run };
    struct Step {
        Action action;
        int id = 0;
        std::wstring text = {};              // SetText
        std::function<void(HWND)> run = {};  // Run: called with the box while it is shown
    };

    // Throws when another robot watches this thread, or when it cannot watch it.
    ScriptedUiRobot();
    ~ScriptedUiRobot() override;
    ScriptedUiRobot(const ScriptedUiRobot&) = delete;
    ScriptedUiRobot& operator=(const ScriptedUiRobot&) = delete;

    // The next box that needs an answer gets this button pressed.
    void Answer(int button_id);
    // The next box that needs an answer gets these steps, in order.
    void AnswerDialog(std::vector<Step> steps);
    // A step that looks at the box while it is shown (its owner, the process state then).
    static Step Inspect(std::function<void(HWND)> look);

    // From now on every box is saved as a picture into folder when the robot presses one of its
    // buttons (Box::picture; a picture that could not be taken is a problem of the box).
    void TakePictures(const std::wstring& folder);

    const std::vector<Box>& Boxes() const noexcept { return boxes_; }
    size_t UnusedAnswers() const noexcept { return answers_.size(); }

private:
    struct Serving {
        bool recorded = false;  // visible and active, and in boxes_
        size_t box = 0;         // index in boxes_, once recorded
        int defaults = 0;       // default answers given to it
    };
    using Tracked = DialogStack<Serving>::Entry;

    void DialogCreated(HWND window) override { dialogs_.Track(window); }
    bool DialogActivated(HWND window) override;
    void WindowDestroyed(HWND window) override;
    void Tick() override;
    void Record(Tracked& tracked);
    void Deliver(HWND window, size_t box, std::vector<Step> steps);
    void DeliverDefault(HWND window, Tracked& tracked);
    static std::wstring Unpressable(HWND window, const Box& box, int id);
    static void PressButton(HWND window, Box& box, int id);
    void SavePicture(HWND window);

    DialogStack<Serving> dialogs_;
    std::deque<std::vector<Step>> answers_;
    std::vector<Box> boxes_;
    std::unique_ptr<PictureFolder> pictures_;
    std::unique_ptr<PressLook> picture_look_;
    WindowWatch watch_;  // last: it calls into the members above until it goes
};

}  // namespace vrp::sim
