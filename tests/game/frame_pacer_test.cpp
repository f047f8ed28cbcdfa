// The loop's own pace: at most one frame per interval, a slightly late frame
// keeps the cadence, a very late one restarts it instead of being caught up.

#include <gtest/gtest.h>

#include <vector>

#include "game/frame_pacer.h"

namespace {

// Frames that take `work` seconds each, the loop waiting as told in between:
// the times the frames start.
std::vector<double> Starts(const std::vector<double>& work)
{
    CFramePacer pacer(0.010);
    std::vector<double> starts;
    double now = 0.0;
    for (double w : work) {
        starts.push_back(now);
        now += w;
        const double wait = pacer.Wait(now);
        EXPECT_GE(wait, 0.0);
        EXPECT_LE(wait, 0.010 + 1e-12);
        now += wait;
    }
    return starts;
}

TEST(FramePacer, QuickFramesStartOneIntervalApart)
{
    const std::vector<double> starts = Starts({0.002, 0.001, 0.004, 0.0, 0.009, 0.003});
    // The schedule counts from the end of the first frame.
    EXPECT_NEAR(starts[1], 0.002, 1e-9);
    for (size_t i = 2; i < starts.size(); ++i)
        EXPECT_NEAR(starts[i] - starts[i - 1], 0.010, 1e-9) << i;
}

TEST(FramePacer, LateFramesAreNotCaughtUpWithFramesBackToBack)
{
    // One frame a little late keeps the cadence: the next one comes sooner.
    std::vector<double> starts = Starts({0.002, 0.002, 0.013, 0.002, 0.002});
    EXPECT_NEAR(starts[2], 0.012, 1e-9);
    EXPECT_NEAR(starts[3], 0.025, 1e-9);  // at once
    EXPECT_NEAR(starts[4], 0.032, 1e-9);  // on the old cadence

    // A stall of several intervals: the loop goes on from there at the same pace.
    starts = Starts({0.002, 0.002, 0.050, 0.002, 0.002, 0.002});
    EXPECT_NEAR(starts[3], 0.062, 1e-9);
    EXPECT_NEAR(starts[4] - starts[3], 0.010, 1e-9);
    EXPECT_NEAR(starts[5] - starts[4], 0.010, 1e-9);

    // Frames that always take longer than the interval never wait.
    CFramePacer slow(0.010);
    double now = 0.0;
    for (int i = 0; i < 20; ++i) {
        now += 0.015;
        EXPECT_LT(slow.Wait(now), 1e-9) << i;
    }
}

} // namespace
