// The message filter that gives a busy or silent server a patience time, and the scope that
// registers it and puts back the one before.
#include "com/MessageFilter.h"
#include "tests/support/RefCount.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <vector>

namespace vrp {
namespace {

// Drives the message filter directly with made-up elapsed times, then through COM's own
// registration calls. The first tests need no apartment, because they call the filter's methods
// themselves and compare the returned codes. The scope tests run in a single-threaded apartment
// that the fixture opens and closes around each test, and they read the registered filter by
// swapping it out and in again. Reference counts taken after a scope has ended show that neither
// the apartment nor the scope still holds a filter.
constexpr DWORD kPatience = 1000;

TEST(PatientMessageFilter, ABusyServerIsRetriedForThePatienceTimeOnly) {
    // The limit itself is already too late: with a patience of 1000, an elapsed time of 999 is
    // retried and 1000 gives -1, the value that tells COM to cancel the call.
    struct Row {
        DWORD elapsed;
        DWORD reject_type;
        DWORD expected;
    } rows[] = {
        {0, SERVERCALL_RETRYLATER, PatientMessageFilter::kRetryDelayMilliseconds},
        {kPatience - 1, SERVERCALL_RETRYLATER, PatientMessageFilter::kRetryDelayMilliseconds},
        {kPatience, SERVERCALL_RETRYLATER, static_cast<DWORD>(-1)},
        {0, SERVERCALL_REJECTED, static_cast<DWORD>(-1)},  // refused for good: no retry
    };
    ComPtr<PatientMessageFilter> filter = Make<PatientMessageFilter>(kPatience, [] { return false; });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.elapsed);
        EXPECT_EQ(filter->RetryRejectedCall(nullptr, row.elapsed, row.reject_type), row.expected);
    }
}

// The filter never asks anybody: it waits while its owner waits, and cancels every call, and
// every retry of a busy server, from the moment its owner gave up.
TEST(PatientMessageFilter, WaitsUntilItsOwnerGivesUpThenCancelsEveryCall) {
    bool given_up = false;
    // Captured by reference, so setting the local later changes what the filter sees without
    // building a new one.
    ComPtr<PatientMessageFilter> filter = Make<PatientMessageFilter>(kPatience, [&] { return given_up; });
    // Even 100000 ms, a hundred times the patience, keeps waiting: the patience bounds retries of
    // a rejected call, not a call already pending.
    for (DWORD elapsed : {DWORD{0}, kPatience, DWORD{100 * kPatience}})
        EXPECT_EQ(filter->MessagePending(nullptr, elapsed, PENDINGTYPE_TOPLEVEL), PENDINGMSG_WAITDEFPROCESS);
    given_up = true;
    EXPECT_EQ(filter->MessagePending(nullptr, 0, PENDINGTYPE_TOPLEVEL), PENDINGMSG_CANCELCALL);
    EXPECT_EQ(filter->MessagePending(nullptr, 0, PENDINGTYPE_NESTED), PENDINGMSG_CANCELCALL);
    // The same arguments earn a retry while the owner still waits, so the -1 here comes from the
    // owner alone.
    EXPECT_EQ(filter->RetryRejectedCall(nullptr, 0, SERVERCALL_RETRYLATER), static_cast<DWORD>(-1));
}

class MessageFilterScopeTest : public ::testing::Test {
protected:
    // COM keeps message filters per single-threaded apartment, so registration fails without one.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    void TearDown() override { ::CoUninitialize(); }

    // The filter registered now, put straight back.
    static IMessageFilter* Current() {
        // COM has no call that just reads the filter. Registering null hands back the current one,
        // and the second call restores it; its null out value confirms that the slot was empty in
        // between.
        IMessageFilter* current = nullptr;
        EXPECT_EQ(::CoRegisterMessageFilter(nullptr, &current), S_OK);
        IMessageFilter* none = nullptr;
        EXPECT_EQ(::CoRegisterMessageFilter(current, &none), S_OK);
        EXPECT_EQ(none, nullptr);
        // The returned pointer is therefore borrowed: good for comparing, and valid only while
        // somebody else holds the filter.
        if (current) current->Release();  // the apartment holds its own reference
        return current;
    }
};

TEST_F(MessageFilterScopeTest, RegistersItsFilterAndPutsBackTheHostsOrNone) {
    ComPtr<PatientMessageFilter> host = Make<PatientMessageFilter>(kPatience, [] { return false; });
    ComPtr<PatientMessageFilter> ours = Make<PatientMessageFilter>(kPatience, [] { return false; });
    for (IMessageFilter* before : {static_cast<IMessageFilter*>(nullptr), static_cast<IMessageFilter*>(host.get())}) {
        SCOPED_TRACE(before ? "the host has a filter" : "no filter before");
        IMessageFilter* none = nullptr;
        // Each round must start with an empty slot, which the cleanup at the end of the loop body
        // provides for the second one.
        ASSERT_EQ(::CoRegisterMessageFilter(before, &none), S_OK);
        {
            MessageFilterScope scope(ours.get());
            EXPECT_TRUE(scope.Registered());
            EXPECT_EQ(Current(), ours.get());
            {
                MessageFilterScope nested(host.get());
                EXPECT_EQ(Current(), host.get());
            }
            EXPECT_EQ(Current(), ours.get()) << "a nested scope puts back the outer one";
        }
        EXPECT_EQ(Current(), before);
        test::ExpectRef(ours.get(), 1);
        // Takes the round's starting filter out again and releases the reference handed over.
        // Without this the host's count would stay above 1 in the second round.
        IMessageFilter* registered = nullptr;
        ASSERT_EQ(::CoRegisterMessageFilter(nullptr, &registered), S_OK);
        if (registered) registered->Release();
        test::ExpectRef(host.get(), 1);
    }
}

TEST(MessageFilterScopeOutsideAnApartment, DoesNothing) {
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    {
        // The inner block ends the scope and the filter before COM is uninitialized.
        ComPtr<PatientMessageFilter> ours = Make<PatientMessageFilter>(kPatience, [] { return false; });
        MessageFilterScope scope(ours.get());
        EXPECT_FALSE(scope.Registered());
        // A refused registration leaves no reference behind: only the local pointer counts.
        test::ExpectRef(ours.get(), 1);
    }
    ::CoUninitialize();
}

}  // namespace
}  // namespace vrp
