// Finding the host's frame from inside its process, the owner a command's scope gives the boxes,
// and the dialog a box goes on when one of ours is up: real top-level windows on this thread
// and on another one, shown, hidden, owned, disabled.
#include "ui/HostWindowFinder.h"
#include "ui/MainWindow.h"
#include "ui/UiContext.h"

#include <gtest/gtest.h>

#include <thread>

namespace vrp::ui {
namespace {

enum class Show { Hidden, Active, NotActivated };

// A top-level window of the calling thread, destroyed with the object.
class TestWindow {
public:
    explicit TestWindow(Show show, HWND owner = nullptr, DWORD extended_style = 0) {
        window_ = ::CreateWindowExW(extended_style, L"STATIC", L"frame", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, owner,
                                    nullptr, nullptr, nullptr);
        if (show == Show::Active) ::ShowWindow(window_, SW_SHOWNORMAL);
        if (show == Show::NotActivated) ::ShowWindow(window_, SW_SHOWNOACTIVATE);
    }
    ~TestWindow() {
        if (window_) ::DestroyWindow(window_);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND get() const noexcept { return window_; }

private:
    HWND window_ = nullptr;
};

class OwnerWindow : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(FindHostMainWindow(), nullptr) << "a window of an earlier test is still shown"; }

    UiContext context_;
    UiContextScope context_scope_{context_};
};

TEST_F(OwnerWindow, TheFrameIsTheActiveWindowsRootOwnerElseAShownUnownedWindowOfTheThread) {
    {
        TestWindow hidden(Show::Hidden);
        EXPECT_EQ(FindHostMainWindow(), nullptr) << "a hidden window is nobody's frame";
        TestWindow hidden_after_activation(Show::Active);
        ::ShowWindow(hidden_after_activation.get(), SW_HIDE);
        EXPECT_EQ(FindHostMainWindow(), nullptr) << "not even when it was the active one";
    }
    {
        TestWindow frame(Show::Active);
        ASSERT_EQ(::GetActiveWindow(), frame.get());
        EXPECT_EQ(FindHostMainWindow(), frame.get());
        // A box or palette of the host's that has the focus: the frame owns it.
        TestWindow popup(Show::Active, frame.get(), WS_EX_TOOLWINDOW);
        ASSERT_EQ(::GetActiveWindow(), popup.get());
        EXPECT_EQ(FindHostMainWindow(), frame.get());
    }
    {
        // Nothing active (another program has the foreground): the thread's windows in z-order,
        // leaving out hidden ones, owned ones and palettes, and an enabled one before a disabled one.
        TestWindow frame(Show::NotActivated);
        TestWindow palette(Show::NotActivated, nullptr, WS_EX_TOOLWINDOW);
        TestWindow owned(Show::NotActivated, frame.get());
        TestWindow disabled(Show::NotActivated);
        TestWindow hidden(Show::Hidden);
        ::EnableWindow(disabled.get(), FALSE);
        ASSERT_EQ(::GetActiveWindow(), nullptr);
        EXPECT_EQ(FindHostMainWindow(), frame.get());
        ::EnableWindow(frame.get(), FALSE);  // under a modal window: still the frame, none better
        ::ShowWindow(palette.get(), SW_HIDE);
        EXPECT_EQ(FindHostMainWindow(), disabled.get()) << "the topmost of the disabled ones";
    }
}

TEST_F(OwnerWindow, AFrameOnAnotherThreadOfTheProcessIsFound) {
    HANDLE made = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HWND other = nullptr;
    std::thread host_thread([&] {
        TestWindow frame(Show::NotActivated);
        other = frame.get();
        ::SetEvent(made);
        ::WaitForSingleObject(done, INFINITE);
    });
    ::WaitForSingleObject(made, INFINITE);
    EXPECT_NE(other, nullptr);
    EXPECT_EQ(FindHostMainWindow(), other);
    ::SetEvent(done);
    host_thread.join();
    ::CloseHandle(made);
    ::CloseHandle(done);
    EXPECT_EQ(FindHostMainWindow(), nullptr);
}

TEST_F(OwnerWindow, EachScopeOwnsForItsCommandAndGivesTheEnclosingOwnerBack) {
    TestWindow frame(Show::Active);
    EXPECT_EQ(ApplicationMainWindow(), nullptr) << "no command runs: no owner";
    {
        OwnerWindowScope command;
        EXPECT_EQ(ApplicationMainWindow(), frame.get());
        {
            // A command run from a box's loop while another frame of the host is active.
            TestWindow second(Show::Active);
            OwnerWindowScope nested;
            EXPECT_EQ(ApplicationMainWindow(), second.get());
        }
        EXPECT_EQ(ApplicationMainWindow(), frame.get());
        {
            ::ShowWindow(frame.get(), SW_HIDE);
            OwnerWindowScope nested;  // finds nothing: the enclosing command's owner stays
            EXPECT_EQ(ApplicationMainWindow(), frame.get());
        }
        TestWindow declared(Show::Hidden);
        context_.declared_main_window = declared.get();
        EXPECT_EQ(ApplicationMainWindow(), declared.get()) << "a declared window comes first";
        context_.declared_main_window = nullptr;
    }
    EXPECT_EQ(ApplicationMainWindow(), nullptr);
    {
        OwnerWindowScope nothing_shown;
        EXPECT_EQ(ApplicationMainWindow(), nullptr);
    }
}

TEST_F(OwnerWindow, ABoxGoesOnTheDialogUpOverItsOwner) {
    EXPECT_EQ(ModalWindowOver(nullptr), nullptr);
    TestWindow frame(Show::Active);
    EXPECT_EQ(ModalWindowOver(frame.get()), frame.get());
    TestWindow dialog(Show::Active, frame.get());
    EXPECT_EQ(ModalWindowOver(frame.get()), frame.get()) << "an owned window that is not modal: the frame is enabled";
    ::EnableWindow(frame.get(), FALSE);
    EXPECT_EQ(ModalWindowOver(frame.get()), dialog.get());
    TestWindow box(Show::Active, dialog.get());
    ::EnableWindow(dialog.get(), FALSE);
    EXPECT_EQ(ModalWindowOver(frame.get()), box.get()) << "a box over the dialog: the one on top";
    ::EnableWindow(box.get(), FALSE);
    EXPECT_EQ(ModalWindowOver(frame.get()), frame.get()) << "disabled under something else";
}

}  // namespace
}  // namespace vrp::ui
