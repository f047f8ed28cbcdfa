// The loops' frame timer on the manual clock: a tick is due only after the
// minimum interval, short steps add up, and a wrapping counter still gives
// the step that passed.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/frame_timer.h"
#include "platform/time.h"

namespace {

struct FrameTimerStep {
    uint64_t advanceNs;
    bool due;
    float elapsed;  // when due
};

struct FrameTimerCase {
    const char* name;
    uint64_t startNs;
    std::vector<FrameTimerStep> steps;
};

constexpr uint64_t kFrameTimerMs = 1000000;

class FrameTimerTable : public ::testing::TestWithParam<FrameTimerCase> {
protected:
    void TearDown() override { qxplat::SetManualClock(false); }
};

TEST_P(FrameTimerTable, TicksAreDueAfterTheMinimumIntervalWithTheTimeThatPassed) {
    const FrameTimerCase& c = GetParam();
    qxplat::SetManualClock(true, c.startNs);
    CFrameTimer timer;
    timer.Init();
    int index = 0;
    for (const FrameTimerStep& step : c.steps) {
        SCOPED_TRACE(index++);
        qxplat::AdvanceManualClock(step.advanceNs);
        float elapsed = -1.0f;
        EXPECT_EQ(timer.Tick(&elapsed), step.due);
        if (step.due)
            EXPECT_NEAR(elapsed, step.elapsed, 1e-6f);
        else
            EXPECT_EQ(elapsed, -1.0f);  // untouched
    }
}

INSTANTIATE_TEST_SUITE_P(
    FrameTimer, FrameTimerTable,
    ::testing::Values(
        // Two half steps: the first is not due, the second brings both.
        FrameTimerCase{"TwoHalfSteps", 0, {{5 * kFrameTimerMs, false, 0}, {5 * kFrameTimerMs, true, 0.010f}}},
        // A long gap (a dragged window) arrives whole, and the next step starts from it.
        FrameTimerCase{"LongGap", 0,
                       {{500 * kFrameTimerMs, true, 0.5f}, {9 * kFrameTimerMs, false, 0}, {1 * kFrameTimerMs, true, 0.010f}}},
        // The counter passes its sign bit between two ticks.
        FrameTimerCase{"WrappingCounter", 0x7FFFFFFFFFFFFFFFull - 3 * kFrameTimerMs,
                       {{5 * kFrameTimerMs, false, 0}, {12 * kFrameTimerMs, true, 0.017f}, {10 * kFrameTimerMs, true, 0.010f}}},
        // Exactly the minimum interval is due.
        FrameTimerCase{"ExactInterval", 123456789, {{10 * kFrameTimerMs, true, 0.010f}}}),
    [](const ::testing::TestParamInfo<FrameTimerCase>& info) { return std::string(info.param.name); });

TEST(FrameTimer, RestartDropsTheTimeBeforeIt) {
    qxplat::SetManualClock(true, 0);
    CFrameTimer timer;
    timer.Init();
    qxplat::AdvanceManualClock(300 * kFrameTimerMs);
    timer.Restart();
    qxplat::AdvanceManualClock(20 * kFrameTimerMs);
    float elapsed = 0;
    EXPECT_TRUE(timer.Tick(&elapsed));
    EXPECT_NEAR(elapsed, 0.020f, 1e-6f);
    EXPECT_NEAR(GetTimeSeconds(), 0.320, 1e-9);
    qxplat::SetManualClock(false);
}

} // namespace
