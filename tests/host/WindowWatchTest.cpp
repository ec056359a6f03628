/*
 * Tests how window watchers on one thread share what happens to a dialog, and whether a watcher's
 * timer tick may run inside itself. A real message box supplies the events for the first test, and
 * a hand-written message loop drives the timer in the second. Both depend on messages being pumped
 * on the test's own thread.
 */
#include "sim/ui/DialogWindows.h"
#include "sim/ui/WindowWatch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vrp {
namespace {

using sim::TickNesting;
using sim::WindowWatch;
using testing::Contains;
using testing::Not;

// Runs this thread's messages for a while, as a modal loop would.
void PumpMessages(DWORD milliseconds) {
    const DWORD start = ::GetTickCount();
    // Unsigned subtraction gives the right elapsed time even when the tick count wraps to 0 in
    // between.
    while (::GetTickCount() - start < milliseconds) {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        ::Sleep(1);
    }
}

// Writes down what it hears; the one that keeps activations also closes the box it sees.
class Listener final : public sim::WindowWatcher {
public:
    // The watch is the last member, so it starts after the log and the name are ready and stops
    // before they go.
    Listener(std::vector<std::wstring>& heard, std::wstring name, bool keeps)
        : heard_(heard), name_(std::move(name)), keeps_(keeps), watch_(*this, 10, TickNesting::Refused) {}

    void DialogCreated(HWND) override { heard_.push_back(name_ + L" created"); }
    bool DialogActivated(HWND box) override {
        heard_.push_back(name_ + L" activated");
        if (keeps_) sim::PostClick(box, IDOK);
        return keeps_;
    }
    void Tick() override {
        // A second way to close the box, should its activation go unheard; without it the test
        // could hang in MessageBoxW.
        if (!keeps_) return;
        ::EnumThreadWindows(
            ::GetCurrentThreadId(),
            [](HWND window, LPARAM) -> BOOL {
                if (sim::IsOwnTopLevelDialog(window, ::GetWindowLongW(window, GWL_STYLE))) sim::PostClick(window, IDOK);
                return TRUE;
            },
            0);
    }

private:
    std::vector<std::wstring>& heard_;
    std::wstring name_;
    bool keeps_;
    WindowWatch watch_;
};

TEST(WindowWatch, TheNewestWatcherHearsFirstAndMayKeepAnActivationFromTheOlder) {
    std::vector<std::wstring> heard;
    Listener older(heard, L"older", false);
    Listener newer(heard, L"newer", true);
    EXPECT_EQ(IDOK, ::MessageBoxW(nullptr, L"Watched", L"Watch", MB_OKCANCEL));
    // Stops the test before heard[0] and heard[1] are read from a shorter list.
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[0], L"newer created");
    EXPECT_EQ(heard[1], L"older created");
    EXPECT_THAT(heard, Contains(L"newer activated"));
    EXPECT_THAT(heard, Not(Contains(L"older activated")));
}

// Counts how deep its ticks run inside each other; the first one runs a modal loop of its own.
class NestingProbe final : public sim::WindowWatcher {
public:
    explicit NestingProbe(TickNesting nesting) : watch_(*this, 10, nesting) {}
    void Tick() override {
        ++ticks;
        ++depth_;
        deepest = std::max(deepest, depth_);
        // Just the first tick pumps messages. If nesting is allowed, the timer fires within it and
        // depth reaches 2; that inner tick returns at once, so it goes no deeper.
        if (ticks == 1) PumpMessages(200);
        --depth_;
    }
    int ticks = 0;
    int deepest = 0;

private:
    int depth_ = 0;
    WindowWatch watch_;
};

TEST(WindowWatch, ATickRunsAgainFromInsideItselfOnlyWhenNestingIsAllowed) {
    const struct {
        TickNesting nesting;
        int deepest;
    } cases[] = {{TickNesting::Refused, 1}, {TickNesting::Allowed, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nesting == TickNesting::Refused ? "refused" : "allowed");
        NestingProbe probe(c.nesting);
        // Longer than the 200 ms the first tick spends pumping, so even with nesting refused there
        // is time for a second tick.
        PumpMessages(400);
        ASSERT_GT(probe.ticks, 1) << "the timer ran";
        EXPECT_EQ(c.deepest, probe.deepest);
    }
}

}  // namespace
}  // namespace vrp
