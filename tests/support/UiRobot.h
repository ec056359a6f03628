#pragma once
// Sees every message box and dialog that the code under test opens on this thread, records what
// it showed and answers it from a script, the way a user would, while the modal loop runs.
//
//   UiRobot robot;
//   robot.Answer(IDNO);                                         // the next box: press No
//   robot.AnswerDialog({{UiRobot::SetText, 297, L"C:\\x.txt"},  // the box after: fill an edit,
//                       {UiRobot::Check, 295},                  //   tick a button,
//                       {UiRobot::Press, IDOK}});               //   press OK
//   ... code that shows the boxes ...
//   EXPECT_EQ(robot.Boxes()[0].text, L"...");
//
// The steps of an answer run at once, in order; a Press is posted, so the dialog handles it from
// its own loop after the steps (write it last). Answers are used in the order boxes ask for
// them; a dialog that stays open after its answer (a press it refused, a box of its own that
// came and went) takes the next one. A box with no answer left is not left hanging: the robot
// presses the most cautious button there is (Cancel, No, OK) and the test fails, naming the
// box. A press of a button the box does not have (or has hidden or disabled) is refused: the
// test fails, naming the box and its buttons, and the robot presses the cautious button instead.
// Answers never used fail the test too. A box is read once it is active, as the user would first
// see it; one that comes up without being activated the robot activates, as a click would.
//
// One robot per thread at a time; it must be made on the thread that shows the boxes.
#include <windows.h>

#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace vrp::test {

enum class BoxIcon { None, Error, Warning, Information, Question, Other };
void PrintTo(BoxIcon icon, std::ostream* out);

struct BoxButton {
    int id;
    std::wstring caption;
    friend bool operator==(const BoxButton&, const BoxButton&) = default;
};
void PrintTo(const BoxButton& button, std::ostream* out);

// One child control of a box, as it was when recorded.
struct BoxControl {
    int id = 0;
    std::wstring class_name;
    std::wstring text;
    LONG style = 0;
    bool visible = false;  // its own WS_VISIBLE, whatever its parent's state
    bool enabled = false;
    int check = 0;  // BM_GETCHECK of a button, 0 for other controls
    bool has_image = false;
    SIZE image_size = {};  // of the icon or bitmap a static control or button shows
};

struct Box {
    HWND window = nullptr;  // valid while the box is open; afterwards only for comparing
    std::wstring title;
    std::wstring text;         // a message box's message; empty for a dialog
    bool message_box = false;  // it has the message text control (0xFFFF)
    BoxIcon icon = BoxIcon::None;  // a message box's icon
    std::vector<BoxButton> buttons;  // the visible push buttons, in tab order
    HWND owner = nullptr;
    bool owner_enabled = false;  // while the box was shown
    std::vector<BoxControl> controls;          // as first shown
    std::vector<BoxControl> closing_controls;  // as the box closed
    std::vector<int> pressed;    // every button the robot pressed on it
    bool answered = true;        // false: it had to take a default answer
    std::vector<std::wstring> problems;

    const BoxControl* Control(int id) const;         // as first shown; null when missing
    const BoxControl* ClosingControl(int id) const;  // as it closed; null when missing
    std::wstring ControlText(int id) const;          // as first shown
};

class UiRobot {
public:
    enum Action { SetText, Check, Uncheck, Press, Run };
    struct Step {
        Action action;
        int id = 0;
        std::wstring text = {};                 // SetText
        std::function<void(HWND)> run = {};     // Run: called with the box while it is shown
    };

    UiRobot();
    ~UiRobot();
    UiRobot(const UiRobot&) = delete;
    UiRobot& operator=(const UiRobot&) = delete;

    // The next box that needs an answer gets this button pressed.
    void Answer(int button_id);
    // The next box that needs an answer gets these steps, in order.
    void AnswerDialog(std::vector<Step> steps);
    // A step that looks at the box while it is shown (its owner, the process state then).
    static Step Inspect(std::function<void(HWND)> look);

    const std::vector<Box>& Boxes() const noexcept { return boxes_; }
    size_t UnusedAnswers() const noexcept { return answers_.size(); }

private:
    struct Tracked {
        HWND window;
        DWORD created_at;
        bool shown = false;     // recorded: visible and active
        size_t box = 0;         // index in boxes_, valid once shown
        int defaults = 0;       // default answers given to it
    };

    static LRESULT CALLBACK CbtHook(int code, WPARAM wparam, LPARAM lparam) noexcept;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) noexcept;
    void Track(HWND window);
    void Closing(HWND window);
    void Serve();
    void Deliver(HWND window, size_t box, std::vector<Step> steps);
    void DeliverDefault(HWND window, Tracked& tracked);
    static int CautiousButton(HWND window, const Box& box);
    static std::wstring Unpressable(HWND window, const Box& box, int id);
    static void PressButton(HWND window, Box& box, int id);

    HHOOK hook_ = nullptr;
    UINT_PTR timer_ = 0;
    std::vector<Tracked> tracked_;
    std::deque<std::vector<Step>> answers_;
    std::vector<Box> boxes_;
};

}  // namespace vrp::test
