// When the local CAM server may end on its own: never under a living client that holds
// something, after its idle time once nothing is held or the client is gone, and sooner when
// nobody ever called.
#include "sim/cam/CamSimLifetime.h"

#include <gtest/gtest.h>

namespace vrp::test {
namespace {

using camsim::CamSimActivity;

TEST(CamSimLifetime, AServerEndsWhenIdleOnlyIfNobodyLivingHoldsAnything) {
    const camsim::CamSimQuietLimits limits{30000, 300000};
    const struct {
        const char* label;
        CamSimActivity activity;
        bool ends;
    } cases[] = {
        {"held by a living client, quiet for an hour", {3600000, true, 2, true}, false},
        {"a lock is a hold too", {3600000, true, 1, true}, false},
        {"held by a client that is gone, idle", {300000, true, 2, false}, true},
        {"held by a client that is gone, not yet idle", {299999, true, 2, false}, false},
        {"nothing held, idle", {300000, true, 0, true}, true},
        {"nothing held, not yet idle", {299999, true, 0, true}, false},
        {"never called, past the start wait", {30000, false, 0, true}, true},
        {"never called, within the start wait", {29999, false, 0, true}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.ends, camsim::CamSimMayEndIdle(c.activity, limits));
    }
}

TEST(CamSimLifetime, AClientNotStartedByComCountsAsAlive) { EXPECT_TRUE(camsim::CamSimClient().Alive()); }

}  // namespace
}  // namespace vrp::test
