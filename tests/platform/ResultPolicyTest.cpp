// The named result policies: what each does with a success and with a failure.
#include "com/ResultPolicy.h"

#include "sim/host/DebugOutputReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vrp {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs TraceIfFailed and IgnoreResult while a DebugOutputReader collects the debug output, then
// compares the lines taken with those expected. The reader is made before the calls so that it
// catches what they write.
TEST(ResultPolicy, SuccessesPassSilently) {
    sim::DebugOutputReader debugger;
    // S_FALSE is 1, a success that is not S_OK, so comparing with S_OK alone would wrongly trace
    // it.
    for (HRESULT hr : {S_OK, S_FALSE}) {
        TraceIfFailed(hr, L"HostShowPage");
        IgnoreResult(hr, "a success");
    }
    EXPECT_THAT(debugger.Take(), IsEmpty());
}

TEST(ResultPolicy, FailuresAreTracedWithTheCallAndItsCode) {
    sim::DebugOutputReader debugger;
    TraceIfFailed(E_ACCESSDENIED, L"HostSetControlLeft");
    TraceIfFailed(RPC_E_DISCONNECTED, L"CamRefFileSetPath");
    EXPECT_THAT(debugger.Take(), ElementsAre(L"VerranoPublisher: HostSetControlLeft failed (0x80070005)",
                                             L"VerranoPublisher: CamRefFileSetPath failed (0x80010108)"));
}

TEST(ResultPolicy, AnIgnoredFailureLeavesNoTrace) {
    sim::DebugOutputReader debugger;
    IgnoreResult(E_FAIL, "the caller reads the out parameter");
    // IDCANCEL is 2, a message box answer and no HRESULT: plain int results can be ignored too.
    IgnoreResult(IDCANCEL, "a box with one button");
    EXPECT_THAT(debugger.Take(), IsEmpty());
}

}  // namespace
}  // namespace vrp
