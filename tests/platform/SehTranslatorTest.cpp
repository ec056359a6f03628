// Hardware faults inside guarded code that no nearer handler took become SE_Exception at the guard,
// while destructors on the way out run.
#include "com/SehTranslator.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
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

// A frame-based handler of the test's own, as a runtime or the CAM application would have one:
// CatchingOwnFaults(body) runs body and returns 1 when an access violation in it was caught by the
// handler below (which unwinds back into this frame), else 0.
extern "C" int CatchingOwnFaults(void (*body)());
extern "C" EXCEPTION_DISPOSITION CatchOwnAccessViolation(EXCEPTION_RECORD* record, void* frame, CONTEXT* context,
                                                         DISPATCHER_CONTEXT* dispatch);
asm(R"(
    .text
    .globl CatchingOwnFaults
    .def CatchingOwnFaults; .scl 2; .type 32; .endef
    .seh_proc CatchingOwnFaults
CatchingOwnFaults:
    .seh_handler CatchOwnAccessViolation, @except
    subq $40, %rsp
    .seh_stackalloc 40
    .seh_endprologue
    callq *%rcx
    xorl %eax, %eax
    .globl CatchingOwnFaultsCaught
CatchingOwnFaultsCaught:
    addq $40, %rsp
    ret
    .seh_endproc
)");
extern "C" char CatchingOwnFaultsCaught[];

extern "C" EXCEPTION_DISPOSITION CatchOwnAccessViolation(EXCEPTION_RECORD* record, void* frame, CONTEXT* context,
                                                         DISPATCHER_CONTEXT* dispatch) {
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) return ExceptionContinueSearch;
    if (record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION) return ExceptionContinueSearch;
    ::RtlUnwindEx(frame, CatchingOwnFaultsCaught, record, reinterpret_cast<void*>(1), context, dispatch->HistoryTable);
    return ExceptionContinueSearch;  // not reached
}

// Leaf functions: the compiler gives them no stack frame of their own.
int* volatile g_bad_pointer = reinterpret_cast<int*>(16);
volatile int g_sink = 0;
__attribute__((noinline)) void ReadBadPointer() { g_sink = *g_bad_pointer; }

volatile int g_zero = 0, g_seven = 7;
__attribute__((noinline)) void DivideByZero() { g_sink = g_seven / g_zero; }

// A frameless function faults with the stack 8 bytes off a call's alignment: the throw from there
// must not fault again (which would come out as an access violation, not the fault's own code).
TEST(SehTranslator, FaultsBecomeSeExceptionsWithTheirCode) {
    struct Case {
        const char* name;
        int (*fault)(int& destroyed);
        std::uint32_t code;
    } cases[] = {
        {"null read", [](int& destroyed) { return ReadThrough(nullptr, destroyed); }, EXCEPTION_ACCESS_VIOLATION},
        {"call through null", [](int& destroyed) { return CallThrough(nullptr, destroyed); },
         EXCEPTION_ACCESS_VIOLATION},
        {"divide by zero in a frameless function",
         [](int& destroyed) {
             Counted inner(destroyed);
             DivideByZero();
             return 0;
         },
         EXCEPTION_INT_DIVIDE_BY_ZERO},
    };
    for (const Case& c : cases) {
        int destroyed = 0;
        std::uint32_t code = 0;
        try {
            FaultGuarded([&] {
                Counted outer(destroyed);
                return c.fault(destroyed);
            });
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const SE_Exception& e) {
            code = e.code;
        }
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(destroyed, 2) << c.name << ": the locals between the fault and the guard must have been destroyed";
    }
}

// Nothing is armed: a thread of its own translates from its first guard on, and keeps doing so.
TEST(SehTranslator, AnyThreadTranslatesWithoutSetUp) {
    struct Outcome {
        int translated = 0;
        int destroyed = 0;
    } outcome;
    HANDLE thread = ::CreateThread(
        nullptr, 0,
        [](void* context) -> DWORD {
            Outcome& outcome = *static_cast<Outcome*>(context);
            for (int round = 0; round < 3; ++round) {
                try {
                    FaultGuarded([&] { return ReadThrough(nullptr, outcome.destroyed); });
                } catch (const SE_Exception& e) {
                    if (e.code == 0xC0000005u) ++outcome.translated;
                }
            }
            return 0;
        },
        &outcome, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
    EXPECT_EQ(outcome.translated, 3);
    EXPECT_EQ(outcome.destroyed, 3);
}

// Guards nest: the innermost one translates, and a guard that returned leaves the outer one as it
// was. Outside every guard the thread's own fault handling works as before.
TEST(SehTranslator, NestedGuardsAndFaultsOutsideAnyGuard) {
    std::uint32_t inner_code = 0;
    int destroyed = 0;
    FaultGuarded([&] {
        try {
            FaultGuarded([&] { return ReadThrough(nullptr, destroyed); });
        } catch (const SE_Exception& e) {
            inner_code = e.code;
        }
        FaultGuarded([] {});
        EXPECT_THROW(ReadThrough(nullptr, destroyed), SE_Exception) << "the outer guard is still open";
    });
    EXPECT_EQ(inner_code, 0xC0000005u);
    EXPECT_EQ(destroyed, 2);

    EXPECT_TRUE(::IsBadReadPtr(reinterpret_cast<void*>(16), 4));
    EXPECT_EQ(CatchingOwnFaults(ReadBadPointer), 1);
}

// Ends the process with the fault's code instead of a crash report.
LONG WINAPI ExitWithTheCode(EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; }

// A fault outside every guard that nobody handles reaches the process's last-chance filter as the
// fault it is, even on a thread that used a guard before. Run in a child process: it ends it.
TEST(SehTranslator, AnUnhandledFaultOutsideEveryGuardStaysTheProcesssOwn) {
    EXPECT_EXIT(
        {
            ::SetUnhandledExceptionFilter(ExitWithTheCode);
            FaultGuarded([] {});
            ReadBadPointer();
        },
        ::testing::ExitedWithCode(int(EXCEPTION_ACCESS_VIOLATION)), "");
}

// Code under a guard that handles its own fault keeps it: system code that probes memory, and a
// frame-based handler nearer the fault than the guard. Nothing reaches the guard's caller.
TEST(SehTranslator, AFaultHandledInsideTheGuardIsKeptThere) {
    struct Case {
        const char* name;
        bool (*handled)();
    } cases[] = {
        {"IsBadReadPtr", [] { return bool(::IsBadReadPtr(reinterpret_cast<void*>(16), 4)); }},
        {"own frame handler", [] { return CatchingOwnFaults(ReadBadPointer) == 1; }},
    };
    for (const Case& c : cases) {
        bool handled = false;
        try {
            handled = FaultGuarded(c.handled);
        } catch (const SE_Exception& e) {
            ADD_FAILURE() << c.name << ": taken away as SE_Exception 0x" << std::hex << e.code;
        }
        EXPECT_TRUE(handled) << c.name;
    }
}

// A fault that an inner handler looks at and leaves is still the guard's: it arrives as
// SE_Exception with its own code, through the inner handler's frame.
TEST(SehTranslator, AFaultAnInnerHandlerLeavesIsTranslatedAtTheGuard) {
    std::uint32_t code = 0;
    try {
        FaultGuarded([] { return CatchingOwnFaults(DivideByZero); });
        ADD_FAILURE() << "no exception";
    } catch (const SE_Exception& e) {
        code = e.code;
    }
    EXPECT_EQ(code, std::uint32_t(EXCEPTION_INT_DIVIDE_BY_ZERO));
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

// Only hardware faults are translated: a C++ exception keeps its type and text on its way through
// the guard, a software exception reaches the handlers after ours, and the result comes back.
TEST(SehTranslator, OrdinaryExceptionsAndResultsPassUntouchedThroughAGuard) {
    int destroyed = 0;
    std::string what;
    try {
        FaultGuarded([&] {
            Counted outer(destroyed);
            ThrowThrough(destroyed);
        });
    } catch (const std::runtime_error& e) {
        what = e.what();
    } catch (const SE_Exception& e) {
        ADD_FAILURE() << "translated into SE_Exception 0x" << std::hex << e.code;
    }
    EXPECT_EQ(what, "plain");
    EXPECT_EQ(destroyed, 2);

    void* later = ::AddVectoredExceptionHandler(0, ContinueOwnCode);
    ASSERT_NE(later, nullptr);
    bool returned = false;
    try {
        returned = FaultGuarded([] {
            ::RaiseException(kContinuedCode, 0, 0, nullptr);
            return true;
        });
    } catch (const SE_Exception& e) {
        ADD_FAILURE() << "translated into SE_Exception 0x" << std::hex << e.code;
    }
    ::RemoveVectoredExceptionHandler(later);
    EXPECT_TRUE(returned);

    std::unique_ptr<int> moved = FaultGuarded([] { return std::make_unique<int>(7); });
    ASSERT_TRUE(moved);
    EXPECT_EQ(*moved, 7);
}

}  // namespace
}  // namespace vrp
