// The message filter that gives a busy or silent server a patience time, and the scope that
// registers it and puts back the one before.
#include "com/MessageFilter.h"
#include "tests/support/RefCount.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <vector>

namespace vrp {
namespace {

constexpr DWORD kPatience = 1000;

TEST(PatientMessageFilter, ABusyServerIsRetriedForThePatienceTimeOnly) {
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
    ComPtr<PatientMessageFilter> filter = Make<PatientMessageFilter>(kPatience, [] { return true; });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.elapsed);
        EXPECT_EQ(filter->RetryRejectedCall(nullptr, row.elapsed, row.reject_type), row.expected);
    }
}

// One waiting call as COM reports it: the time it has waited at each message that came in, and
// the answers the owner gives when asked.
TEST(PatientMessageFilter, AsksAfterThePatienceTimeWaitStartsItAgainCancelEndsEveryLaterCall) {
    std::vector<bool> answers = {true, false};  // Wait, then Cancel
    int asked = 0;
    ComPtr<PatientMessageFilter> filter = Make<PatientMessageFilter>(kPatience, [&] {
        // A call made inside the question's own message loop gets no second question.
        EXPECT_EQ(filter->MessagePending(nullptr, 5 * kPatience, PENDINGTYPE_NESTED), PENDINGMSG_WAITDEFPROCESS);
        return answers[asked++];
    });
    struct Step {
        DWORD elapsed;
        DWORD expected;
        int asked_after;
    } steps[] = {
        {0, PENDINGMSG_WAITDEFPROCESS, 0},
        {kPatience - 1, PENDINGMSG_WAITDEFPROCESS, 0},
        {kPatience, PENDINGMSG_WAITDEFPROCESS, 1},          // asked: Wait
        {2 * kPatience - 10, PENDINGMSG_WAITDEFPROCESS, 1},  // the patience runs again from there
        {2 * kPatience + 50, PENDINGMSG_CANCELCALL, 2},      // asked: Cancel
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.elapsed);
        EXPECT_EQ(filter->MessagePending(nullptr, step.elapsed, PENDINGTYPE_TOPLEVEL), step.expected);
        EXPECT_EQ(asked, step.asked_after);
    }
    EXPECT_TRUE(filter->GaveUp());
    // Given up: a new call is cancelled at its first message, and a busy server is not retried.
    EXPECT_EQ(filter->MessagePending(nullptr, 0, PENDINGTYPE_TOPLEVEL), PENDINGMSG_CANCELCALL);
    EXPECT_EQ(filter->RetryRejectedCall(nullptr, 0, SERVERCALL_RETRYLATER), static_cast<DWORD>(-1));
    EXPECT_EQ(asked, 2);
}

TEST(PatientMessageFilter, ANewCallGetsAFullPatienceTime) {
    int asked = 0;
    ComPtr<PatientMessageFilter> filter = Make<PatientMessageFilter>(kPatience, [&] { return ++asked, true; });
    EXPECT_EQ(filter->MessagePending(nullptr, kPatience + 10, PENDINGTYPE_TOPLEVEL), PENDINGMSG_WAITDEFPROCESS);
    EXPECT_EQ(asked, 1);
    // The next call starts again at 0: it waits its own patience time before the question.
    EXPECT_EQ(filter->MessagePending(nullptr, 10, PENDINGTYPE_TOPLEVEL), PENDINGMSG_WAITDEFPROCESS);
    EXPECT_EQ(filter->MessagePending(nullptr, kPatience - 1, PENDINGTYPE_TOPLEVEL), PENDINGMSG_WAITDEFPROCESS);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(filter->MessagePending(nullptr, kPatience, PENDINGTYPE_TOPLEVEL), PENDINGMSG_WAITDEFPROCESS);
    EXPECT_EQ(asked, 2);
}

class MessageFilterScopeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    void TearDown() override { ::CoUninitialize(); }

    // The filter registered now, put straight back.
    static IMessageFilter* Current() {
        IMessageFilter* current = nullptr;
        EXPECT_EQ(::CoRegisterMessageFilter(nullptr, &current), S_OK);
        IMessageFilter* none = nullptr;
        EXPECT_EQ(::CoRegisterMessageFilter(current, &none), S_OK);
        EXPECT_EQ(none, nullptr);
        if (current) current->Release();  // the apartment holds its own reference
        return current;
    }
};

TEST_F(MessageFilterScopeTest, RegistersItsFilterAndPutsBackTheHostsOrNone) {
    ComPtr<PatientMessageFilter> host = Make<PatientMessageFilter>(kPatience, [] { return true; });
    ComPtr<PatientMessageFilter> ours = Make<PatientMessageFilter>(kPatience, [] { return true; });
    for (IMessageFilter* before : {static_cast<IMessageFilter*>(nullptr), static_cast<IMessageFilter*>(host.get())}) {
        SCOPED_TRACE(before ? "the host has a filter" : "no filter before");
        IMessageFilter* none = nullptr;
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
        IMessageFilter* registered = nullptr;
        ASSERT_EQ(::CoRegisterMessageFilter(nullptr, &registered), S_OK);
        if (registered) registered->Release();
        test::ExpectRef(host.get(), 1);
    }
}

TEST(MessageFilterScopeOutsideAnApartment, DoesNothing) {
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    {
        ComPtr<PatientMessageFilter> ours = Make<PatientMessageFilter>(kPatience, [] { return true; });
        MessageFilterScope scope(ours.get());
        EXPECT_FALSE(scope.Registered());
        test::ExpectRef(ours.get(), 1);
    }
    ::CoUninitialize();
}

}  // namespace
}  // namespace vrp
