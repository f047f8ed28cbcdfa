/*
 * Checks a switchable manual clock behind the Win32-style time calls. While it is on, the
 * performance counter, both tick counts, timeGetTime and the system time read its nanosecond
 * value, and Sleep advances it instead of waiting. The fixture turns it on at zero before each
 * test and off after, so a failing test cannot leave later tests on manual time.
 */
#include <gtest/gtest.h>

#include "platform/time.h"

using namespace qxplat;

namespace {

// Turns the manual clock on for one test and off again after it.
class ManualClock : public ::testing::Test {
protected:
    void SetUp() override { SetManualClock(true, 0); }
    void TearDown() override { SetManualClock(false); }
};

} // namespace

TEST_F(ManualClock, EveryClockFollowsItAndSleepMovesItWithoutWaiting) {
    SetManualClock(true, 1500000000);  // 1.5 s
    LARGE_INTEGER freq, count;
    ASSERT_TRUE(QueryPerformanceFrequency(&freq));
    ASSERT_TRUE(QueryPerformanceCounter(&count));
    EXPECT_EQ(count.QuadPart * 1000 / freq.QuadPart, 1500);
    EXPECT_EQ(GetTickCount64(), 1500u);
    EXPECT_EQ(GetTickCount(), 1500u);
    EXPECT_EQ(timeGetTime(), 1500u);

    // An hour of sleep would stall the run if it waited.
    Sleep(3600u * 1000u);
    EXPECT_EQ(GetTickCount64(), 3601500u);
    AdvanceManualClock(5000000);  // 5 ms
    ASSERT_TRUE(QueryPerformanceCounter(&count));
    // 3601.505 s reads as 3601505000000 counts, so the counter runs at 10^9 per second, one count
    // per nanosecond.
    EXPECT_EQ(count.QuadPart, 3601505000000);

    SYSTEMTIME utc;
    GetSystemTime(&utc);
    EXPECT_EQ(utc.wYear, 2026);
    EXPECT_EQ(utc.wMonth, 1);
    EXPECT_EQ(utc.wDay, 1);
    EXPECT_EQ(utc.wHour, 1);
    EXPECT_EQ(utc.wMinute, 0);
    EXPECT_EQ(utc.wSecond, 1);
    EXPECT_EQ(utc.wMilliseconds, 505);
}

TEST_F(ManualClock, AFakedTimeGetTimeWinsAndTurningOffGoesBackToTheRealClock) {
    SetManualClock(true, 7000000000);
    // A faked timeGetTime value wins over the manual clock until it is switched off, when the
    // manual 7000 ms shows again.
    SetFakeTimeGetTime(true, 42);
    EXPECT_EQ(timeGetTime(), 42u);
    SetFakeTimeGetTime(false);
    EXPECT_EQ(timeGetTime(), 7000u);

    SetManualClock(false);
    EXPECT_FALSE(IsManualClock());
    SYSTEMTIME utc;
    GetSystemTime(&utc);
    EXPECT_GE(utc.wYear, 2024);
}

TEST_F(ManualClock, TheCounterPassesItsSignBitAndTheTickCountsKeepCountingUp) {
    // Starts 999999 ns below the largest signed 64-bit value, so a 2 ms advance carries the
    // counter past its sign bit. The difference taken as unsigned is still 2000000, and the
    // millisecond tick count grows by exactly 2.
    SetManualClock(true, 0x7FFFFFFFFFFFFFFFull - 999999);
    const uint64_t ticks = GetTickCount64();
    LARGE_INTEGER before, after;
    QueryPerformanceCounter(&before);
    AdvanceManualClock(2000000);
    QueryPerformanceCounter(&after);
    EXPECT_LT(after.QuadPart, 0);
    EXPECT_EQ(static_cast<uint64_t>(after.QuadPart) - static_cast<uint64_t>(before.QuadPart), 2000000u);
    EXPECT_EQ(GetTickCount64(), ticks + 2);
}
