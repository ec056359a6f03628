// Hardware faults inside guarded code become SE_Exception while destructors on the way out run.
#include "com/SehTranslator.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <stdexcept>
#include <string>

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

__attribute__((noinline)) int ThrowThrough(int& destroyed) {
    Counted guard(destroyed);
    throw std::runtime_error("plain");
}

// A software exception that a handler of its own continues, as debugger notifications are.
constexpr DWORD kContinuedCode = 0xE0564250;

LONG CALLBACK ContinueOwnCode(EXCEPTION_POINTERS* info) {
    return info->ExceptionRecord->ExceptionCode == kContinuedCode ? EXCEPTION_CONTINUE_EXECUTION
                                                                   : EXCEPTION_CONTINUE_SEARCH;
}

// Inside a guard only hardware faults are translated: a C++ exception keeps its type and text, and
// a software exception reaches the handlers after ours.
TEST_F(SehTranslator, OrdinaryExceptionsPassUntouchedInsideAGuard) {
    FaultGuardScope guard;
    int destroyed = 0;
    std::string what;
    try {
        ThrowThrough(destroyed);
    } catch (const std::runtime_error& e) {
        what = e.what();
    } catch (const SE_Exception& e) {
        ADD_FAILURE() << "translated into SE_Exception 0x" << std::hex << e.code;
    }
    EXPECT_EQ(what, "plain");
    EXPECT_EQ(destroyed, 1);

    void* later = ::AddVectoredExceptionHandler(0, ContinueOwnCode);
    ASSERT_NE(later, nullptr);
    bool returned = false;
    try {
        ::RaiseException(kContinuedCode, 0, 0, nullptr);
        returned = true;
    } catch (const SE_Exception& e) {
        ADD_FAILURE() << "translated into SE_Exception 0x" << std::hex << e.code;
    }
    ::RemoveVectoredExceptionHandler(later);
    EXPECT_TRUE(returned);
}

}  // namespace
}  // namespace vrp
