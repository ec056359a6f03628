// Hardware faults inside guarded code become SE_Exception while destructors on the way out run.
#include "com/SehTranslator.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace vrp {
namespace {

struct Counted {
    explicit Counted(int& counter) : counter_(counter) {}
    ~Counted() { ++counter_; }
    int& counter_;
};

// noinline and volatile keep the compiler from proving the faults away.
__attribute__((noinline)) int ReadThrough(volatile int* pointer, int& destroyed) {
    Counted guard(destroyed);
    return *pointer;
}

using Callback = int (*)();
__attribute__((noinline)) int CallThrough(Callback callback, int& destroyed) {
    Counted guard(destroyed);
    Callback volatile target = callback;
    return target() + 1;
}

class SehTranslator : public ::testing::Test {
protected:
    void SetUp() override { InstallSehTranslator(); }
    void TearDown() override { RemoveSehTranslatorForThread(); }
};

TEST_F(SehTranslator, NullReadAndNullCallBecomeAccessViolations) {
    struct Case {
        const char* name;
        int (*fault)(int& destroyed);
    } cases[] = {
        {"null read", [](int& destroyed) { return ReadThrough(nullptr, destroyed); }},
        {"call through null", [](int& destroyed) { return CallThrough(nullptr, destroyed); }},
    };
    for (const Case& c : cases) {
        int destroyed = 0;
        std::uint32_t code = 0;
        FaultGuardScope guard;
        try {
            Counted outer(destroyed);
            c.fault(destroyed);
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const SE_Exception& e) {
            code = e.code;
        }
        EXPECT_EQ(code, 0xC0000005u) << c.name;
        EXPECT_EQ(destroyed, 2) << c.name << ": both guards must have been destroyed";
    }
}

TEST_F(SehTranslator, TranslationIsPerThreadAndRepeatable) {
    EXPECT_TRUE(SehTranslatorInstalledForThread());
    bool other_thread_armed = true;
    HANDLE thread = ::CreateThread(
        nullptr, 0,
        [](void* flag) -> DWORD {
            *static_cast<bool*>(flag) = SehTranslatorInstalledForThread();
            return 0;
        },
        &other_thread_armed, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
    EXPECT_FALSE(other_thread_armed);

    for (int round = 0; round < 3; ++round) {
        int destroyed = 0;
        FaultGuardScope guard;
        EXPECT_THROW(ReadThrough(nullptr, destroyed), SE_Exception);
        EXPECT_EQ(destroyed, 1);
    }
}

// Outside a guard the thread's own fault handling works as before: system code that probes
// memory and handles its fault itself must not see a C++ exception instead.
TEST_F(SehTranslator, FaultsOutsideAGuardAreLeftToTheirOwnHandlers) {
    EXPECT_TRUE(::IsBadReadPtr(reinterpret_cast<void*>(16), 4));
    {
        FaultGuardScope outer;
        {
            FaultGuardScope inner;
        }
        int destroyed = 0;
        EXPECT_THROW(ReadThrough(nullptr, destroyed), SE_Exception) << "the outer guard is still open";
    }
    EXPECT_TRUE(::IsBadReadPtr(reinterpret_cast<void*>(16), 4));
}

TEST_F(SehTranslator, OrdinaryCppExceptionsPassUntouched) {
    EXPECT_THROW(throw std::runtime_error("plain"), std::runtime_error);
}

}  // namespace
}  // namespace vrp
