// The CAM calls made on the CAM thread while the host's thread waits: the question after the
// patience time, the host given back at once on Cancel, the give-up of a command, and a call
// left hanging that keeps the module and is let go where it ran once it ends. The calls here are
// stand-ins that block on an event, as a hung CAM application blocks its caller.
#include "bridge/CamCallScope.h"
#include "com/ModuleLock.h"
#include "com/UniqueAny.h"
#include "tests/cam/CamServerFixture.h"
#include "tests/cam/CamSimOnCamThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace vrp {
namespace {

// An event a hung call waits on; set, the call returns.
struct Hang {
    std::shared_ptr<UniqueHandle> released =
        std::make_shared<UniqueHandle>(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::function<void()> Call() const {
        return [released = released] { ::WaitForSingleObject(released->get(), INFINITE); };
    }
    void Release() const { ::SetEvent(released->get()); }
};

// Notes the thread that let go of it.
struct Capture {
    std::shared_ptr<std::atomic<DWORD>> released_on = std::make_shared<std::atomic<DWORD>>(0);
    struct Held {
        explicit Held(std::shared_ptr<std::atomic<DWORD>> on) : released_on(std::move(on)) {}
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        ~Held() { *released_on = ::GetCurrentThreadId(); }
        std::shared_ptr<std::atomic<DWORD>> released_on;
    };
};

class CamCallScopeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    void TearDown() override {
        camtest::OnCamThread([] {});  // whatever a test left hanging has ended
        ::CoUninitialize();
    }
    const camtest::ShortPatience patience_{200};
};

TEST_F(CamCallScopeTest, CancelGivesTheCallerBackWhileTheCallHangsAndTheCallIsLetGoOnItsThreadWhenItEnds) {
    const Hang hang;
    const Capture capture;
    const long locks_before = ModuleLock::Count();
    DWORD cam_thread = 0;
    camtest::OnCamThread([&] { cam_thread = ::GetCurrentThreadId(); });
    int asked = 0;
    {
        CamCallScope calls([&] { return ++asked, false; });
        auto held = std::make_shared<Capture::Held>(capture.released_on);
        const std::optional<int> answer = calls.Get([call = hang.Call(), held] {
            call();
            return 42;
        });
        held.reset();
        EXPECT_FALSE(answer);
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(calls.GaveUpHere());
    }
    EXPECT_EQ(*capture.released_on, 0u) << "the hung call still holds what it was given";
    EXPECT_GT(ModuleLock::Count(), locks_before) << "a call under way keeps the module loaded";
    hang.Release();
    camtest::OnCamThread([] {});
    EXPECT_EQ(*capture.released_on, cam_thread);
    EXPECT_EQ(ModuleLock::Count(), locks_before);
}

// The question comes again a whole patience time after it was answered, however long the user
// took to answer: the call here ends soon after a slow Wait, and nobody is asked twice.
TEST_F(CamCallScopeTest, ThePatienceStartsAgainWhenTheQuestionIsAnswered) {
    const camtest::ShortPatience patience(1500);
    const Hang hang;
    int asked = 0;
    UniqueQueueTimer timer;
    CamCallScope calls([&] {
        ++asked;
        ::Sleep(1800);  // a user who takes longer than the patience time to answer
        ::CreateTimerQueueTimer(
            timer.put(), nullptr, [](void* event, BOOLEAN) { ::SetEvent(static_cast<HANDLE>(event)); },
            hang.released->get(), 200, 0, WT_EXECUTEONLYONCE);
        return true;
    });
    EXPECT_TRUE(calls.Run(hang.Call()));
    EXPECT_EQ(asked, 1);
}

// After the user gave up in a command, a later scope of the same command makes no call and
// asks nothing; a command started inside it may wait again, and the outer one's give-up is
// back when it ends.
TEST_F(CamCallScopeTest, AGiveUpHoldsForTheRestOfTheCommandAndANestedCommandStartsClean) {
    const Hang hang;
    int asked = 0;
    const auto ask = [&] { return ++asked, false; };
    bool later_call_made = false;
    {
        CamCommandScope command;
        {
            CamCallScope calls(ask);
            EXPECT_FALSE(calls.Run(hang.Call()));
        }
        EXPECT_TRUE(CamCallScope::GaveUp());
        {
            CamCallScope later(ask);
            EXPECT_FALSE(later.Run([&] { later_call_made = true; }));
            EXPECT_TRUE(later.GaveUpHere());
        }
        hang.Release();
        camtest::OnCamThread([] {});
        {
            CamCommandScope nested;
            EXPECT_FALSE(CamCallScope::GaveUp());
            CamCallScope calls(ask);
            bool made = false;
            EXPECT_TRUE(calls.Run([&] { made = true; }));
            EXPECT_TRUE(made) << "a nested command waits for the CAM application again";
        }
        EXPECT_TRUE(CamCallScope::GaveUp()) << "the enclosing command's answer is back";
    }
    EXPECT_FALSE(CamCallScope::GaveUp());
    EXPECT_FALSE(later_call_made);
    EXPECT_EQ(asked, 1);
}

// A scope open around the one whose call was given up (the page fill's around its steps) makes
// no further call either.
TEST_F(CamCallScopeTest, AScopeOpenAroundTheOneThatGaveUpMakesNoFurtherCall) {
    const Hang hang;
    int asked = 0;
    const auto ask = [&] { return ++asked, false; };
    auto made = std::make_shared<std::atomic<bool>>(false);
    {
        CamCommandScope command;
        CamCallScope outer(ask);
        {
            CamCallScope inner(ask);
            EXPECT_FALSE(inner.Run(hang.Call()));
        }
        EXPECT_FALSE(outer.Run([made] { *made = true; }));
        EXPECT_EQ(asked, 1) << "nobody is asked about a call that is not made";
    }
    hang.Release();
    camtest::OnCamThread([] {});
    EXPECT_FALSE(*made);
}

}  // namespace
}  // namespace vrp
