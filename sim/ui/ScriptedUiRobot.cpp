#include "sim/ui/ScriptedUiRobot.h"

#include "sim/ui/DialogWindows.h"

#include <stdexcept>
#include <utility>

namespace vrp::sim {
namespace {

constexpr UINT kTickMilliseconds = 10;

thread_local bool t_robot_watching = false;

LONG StyleOf(HWND window) { return ::GetWindowLongW(window, GWL_STYLE); }

// Ticks or unticks a check box or radio button the way a click does: the dialog hears BN_CLICKED,
// and a radio button takes the check away from the others of its group.
void SetCheck(HWND dialog, HWND button, bool on) {
    const bool is_on = ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (is_on == on) return;
    const LONG type = StyleOf(button) & BS_TYPEMASK;
    const bool automatic = type == BS_AUTOCHECKBOX || type == BS_AUTORADIOBUTTON || type == BS_AUTO3STATE;
    if (automatic) {
        if (type == BS_AUTORADIOBUTTON && on)
            for (HWND other = ::GetNextDlgGroupItem(dialog, button, FALSE); other && other != button;
                 other = ::GetNextDlgGroupItem(dialog, other, FALSE))
                if ((StyleOf(other) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                    ::SendMessageW(other, BM_SETCHECK, BST_UNCHECKED, 0);
        ::SendMessageW(button, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    // A manual button is ticked by the dialog itself when it hears the click.
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

}  // namespace

ScriptedUiRobot::ScriptedUiRobot() : watch_(*this, kTickMilliseconds, TickNesting::Allowed) {
    if (t_robot_watching) throw std::logic_error("UiRobot: one per thread at a time");
    if (!watch_.Watching()) throw std::runtime_error("UiRobot: cannot watch this thread's windows");
    t_robot_watching = true;
}

ScriptedUiRobot::~ScriptedUiRobot() { t_robot_watching = false; }

void ScriptedUiRobot::TakePictures(const std::wstring& folder) {
    pictures_ = std::make_unique<PictureFolder>(folder);
    picture_look_ = std::make_unique<PressLook>([this](HWND window, int) { SavePicture(window); });
}

void ScriptedUiRobot::SavePicture(HWND window) {
    Tracked* tracked = dialogs_.Find(window);
    if (!tracked || !tracked->state.recorded) return;  // a box of some other robot's
    Box& box = boxes_[tracked->state.box];
    std::wstring error;
    box.picture = pictures_->Save(window, error);
    if (box.picture.empty()) box.problems.push_back(L"no picture: " + error);
}

void ScriptedUiRobot::Answer(int button_id) { answers_.push_back({{Press, button_id}}); }

void ScriptedUiRobot::AnswerDialog(std::vector<Step> steps) { answers_.push_back(std::move(steps)); }

ScriptedUiRobot::Step ScriptedUiRobot::Inspect(std::function<void(HWND)> look) { return {Run, 0, {}, std::move(look)}; }

bool ScriptedUiRobot::DialogActivated(HWND window) {
    dialogs_.Track(window);
    return false;
}

void ScriptedUiRobot::WindowDestroyed(HWND window) {
    Tracked* tracked = dialogs_.Find(window);
    if (!tracked) return;
    if (tracked->state.recorded) boxes_[tracked->state.box].closing_controls = Controls(window);
    dialogs_.Forget(window);
}

void ScriptedUiRobot::Tick() {
    Tracked* tracked = dialogs_.Newest();
    if (!tracked) return;
    HWND window = tracked->window;
    if (!::IsWindowEnabled(window)) return;  // something we do not drive is open over it
    if (!tracked->state.recorded) Record(*tracked);
    if (answers_.empty()) {
        DeliverDefault(window, *tracked);
        return;
    }
    std::vector<Step> steps = std::move(answers_.front());
    answers_.pop_front();
    Deliver(window, tracked->state.box, std::move(steps));
}

// What the user sees is the box once it is active: hooks of the code under test act on its
// activation. One that is up without having been activated is activated here, as the user's click
// would; the activation hooks have run when SetActiveWindow returns.
void ScriptedUiRobot::Record(Tracked& tracked) {
    if (::GetActiveWindow() != tracked.window) ::SetActiveWindow(tracked.window);
    tracked.state.recorded = true;
    boxes_.push_back(Snapshot(tracked.window));
    tracked.state.box = boxes_.size() - 1;
}

void ScriptedUiRobot::PressButton(HWND window, Box& box, int id) {
    box.pressed.push_back(id);
    PostClick(window, id);
}

// Why button id cannot be pressed on the box, or empty when it can. Wine's boxes end with any id
// they are sent, so a press of a button the box lacks would hand back an answer no user could give.
std::wstring ScriptedUiRobot::Unpressable(HWND window, const Box& box, int id) {
    HWND control = ::GetDlgItem(window, id);
    // A dialog hears IDCANCEL (Escape) and IDOK (the dialog manager's accept) whether it has
    // buttons of those ids or not.
    if (!control && !box.message_box && (id == IDCANCEL || id == IDOK)) return {};
    if (control && ::IsWindowVisible(control)) {
        if (::IsWindowEnabled(control)) return {};
        return L"button " + std::to_wstring(id) + L" is disabled and cannot be pressed";
    }
    std::wstring buttons;
    for (const BoxButton& button : box.buttons)
        buttons += (buttons.empty() ? L"" : L", ") + std::to_wstring(button.id) + L" \"" + button.caption + L"\"";
    return L"has no button " + std::to_wstring(id) + L" to press (its buttons: " +
           (buttons.empty() ? L"none" : buttons) + L")";
}

void ScriptedUiRobot::Deliver(HWND window, size_t box, std::vector<Step> steps) {
    // By index: a step may show a box of the dialog's own, which the robot records too.
    auto problem = [&](std::wstring text) { boxes_[box].problems.push_back(std::move(text)); };
    for (auto& step : steps) {
        HWND control = step.id ? ::GetDlgItem(window, step.id) : nullptr;
        switch (step.action) {
            case SetText:
                if (!control) problem(L"no control " + std::to_wstring(step.id) + L" to write into");
                else ::SetWindowTextW(control, step.text.c_str());
                break;
            case Check:
            case Uncheck:
                if (!control) problem(L"no button " + std::to_wstring(step.id) + L" to tick");
                else SetCheck(window, control, step.action == Check);
                break;
            case Run:
                if (step.run) step.run(window);
                break;
            case Press:
                if (std::wstring why = Unpressable(window, boxes_[box], step.id); !why.empty()) {
                    // Closed the careful way, so the answers after this one still meet their boxes.
                    const int cautious = CautiousButton(window);
                    problem(why + L"; the robot pressed " + std::to_wstring(cautious) + L" instead");
                    PressButton(window, boxes_[box], cautious);
                    return;
                }
                PressButton(window, boxes_[box], step.id);
                break;
        }
    }
}

void ScriptedUiRobot::DeliverDefault(HWND window, Tracked& tracked) {
    Box& box = boxes_[tracked.state.box];
    box.answered = false;
    if (tracked.state.defaults++ > 0) {
        box.problems.push_back(L"still open after the robot's default answer; ended with IDCANCEL");
        ::EndDialog(window, IDCANCEL);
        return;
    }
    const int id = CautiousButton(window);
    box.problems.push_back(L"no answer was scripted for it; the robot pressed " + std::to_wstring(id));
    PressButton(window, box, id);
}

}  // namespace vrp::sim
