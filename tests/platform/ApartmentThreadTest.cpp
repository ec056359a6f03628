// The thread of the module's own that runs work in an apartment of its own, and the wait that
// keeps the waiting thread's windows alive while the user's input waits out.
#include "com/ApartmentThread.h"
#include "com/ModuleLock.h"
#include "com/PumpedWait.h"
#include "com/UniqueAny.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace vrp {
namespace {

APTTYPE ApartmentOfThisThread() {
    APTTYPE type = APTTYPE_CURRENT;
    APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
    return SUCCEEDED(::CoGetApartmentType(&type, &qualifier)) ? type : APTTYPE_CURRENT;
}

TEST(ApartmentThread, RunsItsWorkInOrderInAnApartmentOfItsOwnAndHandsBackWhatItThrew) {
    std::vector<int> order;
    DWORD worker = 0;
    APTTYPE apartment = APTTYPE_CURRENT;
    bool started = false, ended = false;
    {
        ApartmentThread thread([&] { started = true; }, [&] { ended = true; });
        ASSERT_TRUE(thread.Running());
        EXPECT_NE(thread.ThreadId(), ::GetCurrentThreadId());
        auto first = thread.Post([&] {
            worker = ::GetCurrentThreadId();
            apartment = ApartmentOfThisThread();
            order.push_back(1);
        });
        auto second = thread.Post([&] {
            order.push_back(2);
            throw std::runtime_error("in the work");
        });
        ASSERT_TRUE(first && second);
        ASSERT_TRUE(WaitWithMessagesPumped(second->Finished(), 10000));
        EXPECT_TRUE(first->IsFinished());
        EXPECT_NO_THROW(first->RethrowFailure());
        EXPECT_THROW(second->RethrowFailure(), std::runtime_error);
        EXPECT_EQ(worker, thread.ThreadId());
        EXPECT_TRUE(apartment == APTTYPE_STA || apartment == APTTYPE_MAINSTA) << apartment;
        EXPECT_TRUE(started);
    }
    EXPECT_TRUE(ended) << "an idle thread is joined";
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(ApartmentThread::InFlight(), 0);
}

// Items are kept and posted again once nobody holds them: one posted again starts unfinished
// and without what the earlier work threw, and one still held is never handed out twice.
TEST(ApartmentThread, AnItemPostedAgainStartsCleanAndAHeldOneIsNotReused) {
    ApartmentThread thread;
    ASSERT_TRUE(thread.Running());
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        auto thrown = thread.Post([] { throw std::runtime_error("earlier work"); });
        ASSERT_TRUE(thrown && WaitWithMessagesPumped(thrown->Finished(), 10000));
        thrown.reset();
        auto held = thread.Post([] {});
        ASSERT_TRUE(held && WaitWithMessagesPumped(held->Finished(), 10000));
        EXPECT_NO_THROW(held->RethrowFailure());

        UniqueHandle release(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        auto blocked = thread.Post([gate = release.get()] { ::WaitForSingleObject(gate, 10000); });
        ASSERT_TRUE(blocked);
        EXPECT_NE(blocked.get(), held.get());
        EXPECT_FALSE(blocked->IsFinished());
        ::SetEvent(release.get());
        ASSERT_TRUE(WaitWithMessagesPumped(blocked->Finished(), 10000));
        EXPECT_NO_THROW(blocked->RethrowFailure());
    }
}

// Work that never comes back while its owner goes: the owner does not wait for it, the module
// stays loaded while it runs, and what was posted after it still runs, after it.
TEST(ApartmentThread, WorkThatHangsKeepsTheModuleAndLetsItsOwnerGo) {
    UniqueHandle release(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    UniqueHandle later_ran(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::atomic<bool> captured_alive{false};
    const long locks_before = ModuleLock::Count();
    {
        ApartmentThread thread;
        ASSERT_TRUE(thread.Running());
        auto hung = thread.Post([&] { ::WaitForSingleObject(release.get(), INFINITE); });
        struct Capture {
            std::atomic<bool>* alive;
            ~Capture() {
                if (alive) *alive = false;
            }
        };
        auto capture = std::make_shared<Capture>(Capture{&captured_alive});
        captured_alive = true;
        auto later = thread.Post([capture, &later_ran] { ::SetEvent(later_ran.get()); });
        capture.reset();
        EXPECT_FALSE(WaitWithMessagesPumped(hung->Finished(), 200));
        EXPECT_EQ(ModuleLock::Count(), locks_before + 2);
        EXPECT_EQ(ApartmentThread::InFlight(), 2);
    }
    EXPECT_TRUE(captured_alive) << "the later work still holds what it captured";
    ::SetEvent(release.get());
    ASSERT_EQ(::WaitForSingleObject(later_ran.get(), 10000), WAIT_OBJECT_0);
    for (int i = 0; i < 1000 && ApartmentThread::InFlight() != 0; ++i) ::Sleep(10);
    EXPECT_EQ(ApartmentThread::InFlight(), 0);
    EXPECT_EQ(ModuleLock::Count(), locks_before);
    EXPECT_FALSE(captured_alive) << "released on the thread once the work ran";
}

// A window of the waiting thread: what reached it during the wait.
struct WindowLog {
    std::vector<UINT> messages;
};

LRESULT CALLBACK LoggingProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* log = reinterpret_cast<WindowLog*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (log && (message == WM_TIMER || message == WM_APP || message == WM_APP + 1 || message == WM_KEYDOWN ||
                message == WM_LBUTTONDOWN || message == WM_CHAR))
        log->messages.push_back(message);
    if (message == WM_TIMER) ::KillTimer(window, wparam);
    return ::DefWindowProcW(window, message, wparam, lparam);
}

TEST(WaitWithMessagesPumped, SentPostedAndTimerMessagesGoOnInputIsDroppedAQuitIsKept) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = LoggingProc;
    window_class.hInstance = ::GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"VrpPumpedWaitTest";
    ::RegisterClassW(&window_class);
    HWND window = ::CreateWindowExW(0, window_class.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                    window_class.hInstance, nullptr);
    ASSERT_TRUE(window);
    WindowLog log;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&log));

    UniqueHandle done(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ::PostMessageW(window, WM_KEYDOWN, 'A', 0);
    ::PostMessageW(window, WM_LBUTTONDOWN, 0, 0);
    ::PostMessageW(window, WM_APP, 0, 0);
    ::SetTimer(window, 1, 10, nullptr);
    ::PostQuitMessage(7);
    ApartmentThread sender;
    ASSERT_TRUE(sender.Running());
    auto sent = sender.Post([&] {
        ::SendMessageW(window, WM_APP + 1, 0, 0);  // comes back only once the waiting thread took it
        ::Sleep(100);
        ::SetEvent(done.get());
    });
    EXPECT_TRUE(WaitWithMessagesPumped(done.get(), 10000));
    EXPECT_TRUE(WaitWithMessagesPumped(sent->Finished(), 10000));
    std::sort(log.messages.begin(), log.messages.end());
    EXPECT_EQ(log.messages, (std::vector<UINT>{WM_TIMER, WM_APP, WM_APP + 1})) << "no input reached the window";

    MSG message;
    EXPECT_TRUE(::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 7u);
    ::DestroyWindow(window);
    ::UnregisterClassW(window_class.lpszClassName, window_class.hInstance);
}

TEST(WaitWithMessagesPumped, EndsAfterItsTimeWhenNothingIsSignalled) {
    UniqueHandle never(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    EXPECT_FALSE(WaitWithMessagesPumped(never.get(), 50));
    EXPECT_FALSE(WaitWithMessagesPumped(never.get(), 0));
}

}  // namespace
}  // namespace vrp
