#include "tests/support/UiRobot.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <stdexcept>
#include <utility>

namespace vrp::test {
namespace {

thread_local UiRobot* t_robot = nullptr;

constexpr UINT kTickMilliseconds = 10;
// A dialog that is created but not yet visible is still being built; past this it never will be.
constexpr DWORD kShowTimeoutMilliseconds = 3000;
constexpr int kMessageTextId = 0xFFFF;

std::wstring WindowText(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    ::GetClassNameW(window, name, 256);
    return name;
}

bool IsClass(const std::wstring& class_name, const wchar_t* expected) { return ::_wcsicmp(class_name.c_str(), expected) == 0; }

// Wine reports the activation of other processes' windows to a thread's hook as well: only
// this thread's own dialogs are the robot's to answer.
bool IsTopLevelDialog(HWND window, LONG style) {
    return window && ::GetWindowThreadProcessId(window, nullptr) == ::GetCurrentThreadId() && !(style & WS_CHILD) &&
           IsClass(ClassOf(window), L"#32770");
}

SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP info = {};
    if (!bitmap || !::GetObjectW(bitmap, sizeof(info), &info)) return {};
    return {info.bmWidth, info.bmHeight};
}

SIZE IconSize(HICON icon) {
    ICONINFO info = {};
    if (!icon || !::GetIconInfo(icon, &info)) return {};
    SIZE size = BitmapSize(info.hbmColor);
    if (!info.hbmColor) {
        // A monochrome icon keeps its AND and XOR masks one above the other.
        size = BitmapSize(info.hbmMask);
        size.cy /= 2;
    }
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
    return size;
}

BoxIcon IconKind(HICON icon) {
    if (!icon) return BoxIcon::None;
    // The system's icons are shared: a message box shows the very handles LoadIcon hands out.
    const std::pair<LPCWSTR, BoxIcon> kinds[] = {{IDI_HAND, BoxIcon::Error},
                                                 {IDI_EXCLAMATION, BoxIcon::Warning},
                                                 {IDI_ASTERISK, BoxIcon::Information},
                                                 {IDI_QUESTION, BoxIcon::Question}};
    for (const auto& [id, kind] : kinds)
        if (::LoadIconW(nullptr, id) == icon) return kind;
    return BoxIcon::Other;
}

LONG StyleOf(HWND window) { return ::GetWindowLongW(window, GWL_STYLE); }

bool IsPushButton(const BoxControl& control) {
    const LONG type = control.style & BS_TYPEMASK;
    return IsClass(control.class_name, L"Button") && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

bool IsIconStatic(const BoxControl& control) {
    return IsClass(control.class_name, L"Static") && (control.style & SS_TYPEMASK) == SS_ICON;
}

BoxControl Describe(HWND child) {
    BoxControl control;
    control.id = ::GetDlgCtrlID(child);
    control.class_name = ClassOf(child);
    control.text = WindowText(child);
    control.style = StyleOf(child);
    control.visible = (control.style & WS_VISIBLE) != 0;
    control.enabled = (control.style & WS_DISABLED) == 0;
    if (IsClass(control.class_name, L"Button")) {
        control.check = static_cast<int>(::SendMessageW(child, BM_GETCHECK, 0, 0));
        if (auto icon = reinterpret_cast<HICON>(::SendMessageW(child, BM_GETIMAGE, IMAGE_ICON, 0)))
            control.image_size = IconSize(icon), control.has_image = true;
        else if (auto bitmap = reinterpret_cast<HBITMAP>(::SendMessageW(child, BM_GETIMAGE, IMAGE_BITMAP, 0)))
            control.image_size = BitmapSize(bitmap), control.has_image = true;
    } else if (IsClass(control.class_name, L"Static")) {
        // A static control answers only for the kind of image its style shows.
        if (auto icon = reinterpret_cast<HICON>(::SendMessageW(child, STM_GETIMAGE, IMAGE_ICON, 0)))
            control.image_size = IconSize(icon), control.has_image = true;
        else if (auto cursor = reinterpret_cast<HICON>(::SendMessageW(child, STM_GETIMAGE, IMAGE_CURSOR, 0)))
            control.image_size = IconSize(cursor), control.has_image = true;
        else if (auto bitmap = reinterpret_cast<HBITMAP>(::SendMessageW(child, STM_GETIMAGE, IMAGE_BITMAP, 0)))
            control.image_size = BitmapSize(bitmap), control.has_image = true;
        else if (::SendMessageW(child, STM_GETIMAGE, IMAGE_ENHMETAFILE, 0))
            control.has_image = true;
    }
    return control;
}

// The direct children in z-order, which is the tab order of a dialog.
std::vector<BoxControl> Controls(HWND window) {
    std::vector<BoxControl> controls;
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        controls.push_back(Describe(child));
    return controls;
}

Box Snapshot(HWND window) {
    Box box;
    box.window = window;
    box.title = WindowText(window);
    box.owner = ::GetWindow(window, GW_OWNER);
    box.owner_enabled = box.owner && ::IsWindowEnabled(box.owner);
    box.controls = Controls(window);
    for (const auto& control : box.controls) {
        if (IsPushButton(control) && control.visible) box.buttons.push_back({control.id, control.text});
        if (control.id == kMessageTextId && IsClass(control.class_name, L"Static")) {
            box.message_box = true;
            box.text = control.text;
        }
    }
    // Windows numbers a message box's icon control 0x14, Wine 0x440: take the one icon static.
    if (box.message_box)
        for (const auto& control : box.controls)
            if (IsIconStatic(control)) {
                HWND icon_control = ::GetDlgItem(window, control.id);
                box.icon = IconKind(reinterpret_cast<HICON>(::SendMessageW(icon_control, STM_GETICON, 0, 0)));
                break;
            }
    return box;
}

const BoxControl* Find(const std::vector<BoxControl>& controls, int id) {
    for (const auto& control : controls)
        if (control.id == id) return &control;
    return nullptr;
}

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

void PrintTo(BoxIcon icon, std::ostream* out) {
    static const char* const kNames[] = {"None", "Error", "Warning", "Information", "Question", "Other"};
    *out << kNames[static_cast<int>(icon)];
}

void PrintTo(const BoxButton& button, std::ostream* out) {
    *out << "{" << button.id << ", " << testing::PrintToString(button.caption) << "}";
}

const BoxControl* Box::Control(int id) const { return Find(controls, id); }
const BoxControl* Box::ClosingControl(int id) const { return Find(closing_controls, id); }
std::wstring Box::ControlText(int id) const {
    const BoxControl* control = Control(id);
    return control ? control->text : std::wstring();
}

UiRobot::UiRobot() {
    if (t_robot) throw std::logic_error("UiRobot: one per thread at a time");
    hook_ = ::SetWindowsHookExW(WH_CBT, &UiRobot::CbtHook, nullptr, ::GetCurrentThreadId());
    if (!hook_) throw std::runtime_error("UiRobot: cannot install the window hook");
    // A thread timer: the modal loop of whichever box is up dispatches it.
    timer_ = ::SetTimer(nullptr, 0, kTickMilliseconds, &UiRobot::Tick);
    if (!timer_) {
        ::UnhookWindowsHookEx(hook_);
        throw std::runtime_error("UiRobot: cannot start its timer");
    }
    t_robot = this;
}

UiRobot::~UiRobot() {
    t_robot = nullptr;
    ::KillTimer(nullptr, timer_);
    ::UnhookWindowsHookEx(hook_);
    for (const auto& box : boxes_)
        for (const auto& problem : box.problems)
            ADD_FAILURE() << "box \"" << box.title << "\" "
                          << (box.message_box ? L"saying \"" + box.text + L"\"" : std::wstring()) << ": " << problem;
    if (!answers_.empty())
        ADD_FAILURE() << answers_.size() << " scripted answer(s) never used: no box asked for them";
}

void UiRobot::Answer(int button_id) { answers_.push_back({{Press, button_id}}); }

void UiRobot::AnswerDialog(std::vector<Step> steps) { answers_.push_back(std::move(steps)); }

UiRobot::Step UiRobot::Inspect(std::function<void(HWND)> look) { return {Run, 0, {}, std::move(look)}; }

LRESULT CALLBACK UiRobot::CbtHook(int code, WPARAM wparam, LPARAM lparam) noexcept {
    if (code >= 0 && t_robot) {
        try {
            HWND window = reinterpret_cast<HWND>(wparam);
            if (code == HCBT_CREATEWND) {
                // The creation parameters carry the style the window is being made with.
                const LONG style = reinterpret_cast<CBT_CREATEWNDW*>(lparam)->lpcs->style;
                if (IsTopLevelDialog(window, style)) t_robot->Track(window);
            } else if (code == HCBT_ACTIVATE) {
                if (IsTopLevelDialog(window, StyleOf(window))) t_robot->Track(window);
            } else if (code == HCBT_DESTROYWND) {
                t_robot->Closing(window);
            }
        } catch (...) {
            // Out of memory while recording: the box goes unrecorded and the test shows it.
        }
    }
    return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

void CALLBACK UiRobot::Tick(HWND, UINT, UINT_PTR, DWORD) noexcept {
    if (!t_robot) return;
    try {
        t_robot->Serve();
    } catch (...) {
    }
}

void UiRobot::Track(HWND window) {
    for (const auto& tracked : tracked_)
        if (tracked.window == window) return;
    tracked_.push_back({window, ::GetTickCount()});
}

void UiRobot::Closing(HWND window) {
    for (auto it = tracked_.begin(); it != tracked_.end(); ++it) {
        if (it->window != window) continue;
        if (it->shown) boxes_[it->box].closing_controls = Controls(window);
        tracked_.erase(it);
        return;
    }
}

// The newest box decides: while it is being built nothing is answered, and an older box is
// answered only once every newer one has gone away or was hidden by its EndDialog.
void UiRobot::Serve() {
    for (size_t i = tracked_.size(); i-- > 0;) {
        Tracked& tracked = tracked_[i];
        HWND window = tracked.window;
        if (!::IsWindow(window)) {
            tracked_.erase(tracked_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (!::IsWindowVisible(window)) {
            if (!tracked.shown && ::GetTickCount() - tracked.created_at < kShowTimeoutMilliseconds) return;
            continue;
        }
        if (!::IsWindowEnabled(window)) return;  // something we do not drive is open over it
        if (!tracked.shown) {
            // What the user sees is the box once it is active: hooks of the code under test act on
            // its activation. One that is up without having been activated is activated here, as
            // the user's click would; the activation hooks have run when SetActiveWindow returns.
            if (::GetActiveWindow() != window) ::SetActiveWindow(window);
            tracked.shown = true;
            boxes_.push_back(Snapshot(window));
            tracked.box = boxes_.size() - 1;
        }
        if (answers_.empty()) {
            DeliverDefault(window, tracked);
        } else {
            std::vector<Step> steps = std::move(answers_.front());
            answers_.pop_front();
            Deliver(window, tracked.box, std::move(steps));
        }
        return;
    }
}

// The button a careful user takes when unsure: Cancel, No, OK, else the first there is.
int UiRobot::CautiousButton(HWND window, const Box& box) {
    for (int candidate : {IDCANCEL, IDNO, IDOK})
        if (HWND button = ::GetDlgItem(window, candidate); button && ::IsWindowVisible(button)) return candidate;
    return box.buttons.empty() ? IDCANCEL : box.buttons.front().id;
}

void UiRobot::PressButton(HWND window, Box& box, int id) {
    box.pressed.push_back(id);
    // Posted, so the dialog handles it from its own loop once this tick is over.
    ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(window, id)));
}

// Why button id cannot be pressed on the box, or empty when it can. Wine's boxes end with any id
// they are sent, so a press of a button the box lacks would hand back an answer no user could give.
std::wstring UiRobot::Unpressable(HWND window, const Box& box, int id) {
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

void UiRobot::Deliver(HWND window, size_t box, std::vector<Step> steps) {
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
                    const int cautious = CautiousButton(window, boxes_[box]);
                    problem(why + L"; the robot pressed " + std::to_wstring(cautious) + L" instead");
                    PressButton(window, boxes_[box], cautious);
                    return;
                }
                PressButton(window, boxes_[box], step.id);
                break;
        }
    }
}

void UiRobot::DeliverDefault(HWND window, Tracked& tracked) {
    Box& box = boxes_[tracked.box];
    box.answered = false;
    if (tracked.defaults++ > 0) {
        box.problems.push_back(L"still open after the robot's default answer; ended with IDCANCEL");
        ::EndDialog(window, IDCANCEL);
        return;
    }
    const int id = CautiousButton(window, box);
    box.problems.push_back(L"no answer was scripted for it; the robot pressed " + std::to_wstring(id));
    PressButton(window, box, id);
}

}  // namespace vrp::test
