#pragma once
// Clocks, sleeping and the placement of the main thread on one processor.

#include <cstdint>

#include "platform/win_types.h"

namespace qxplat {

struct LARGE_INTEGER {
    int64_t QuadPart = 0;
};

struct SYSTEMTIME {
    WORD wYear = 0;
    WORD wMonth = 0;      // 1..12
    WORD wDayOfWeek = 0;  // 0 = Sunday
    WORD wDay = 0;
    WORD wHour = 0;
    WORD wMinute = 0;
    WORD wSecond = 0;
    WORD wMilliseconds = 0;
};

// Monotonic high-resolution counter; the frequency is counts per second.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
// Milliseconds of the monotonic clock, wrapping at 2^32 like the Win32 tick count.
DWORD GetTickCount();
uint64_t GetTickCount64();
DWORD timeGetTime();
// Tests: while on, timeGetTime answers the given millisecond value instead of the clock.
void SetFakeTimeGetTime(bool on, DWORD milliseconds = 0);
void Sleep(DWORD milliseconds);
// The same to the nanosecond: a frame loop waits for its next tick without
// rounding the wait down to whole milliseconds and spinning through the rest.
void SleepNanoseconds(uint64_t nanoseconds);

// Tests: a manual clock of nanoseconds. While on, the counter (frequency
// 10^9), the tick counts, timeGetTime (unless faked above) and the local and
// system time (from 2026-01-01 00:00 UTC on) all answer from it, and Sleep
// moves it on instead of waiting, so a frame loop runs the same turns on
// every machine. Turning it on starts it at `nanoseconds`; the counter is that
// value taken as signed, so a test can put it just before it wraps.
void SetManualClock(bool on, uint64_t nanoseconds = 0);
bool IsManualClock();
void AdvanceManualClock(uint64_t nanoseconds);

void GetLocalTime(SYSTEMTIME* time);
void GetSystemTime(SYSTEMTIME* time);  // UTC
// 1970-01-01 UTC in file-time units (100 ns since 1601-01-01 UTC).
inline constexpr uint64_t kFileTimeUnixEpoch = 11644473600ull * 10000000ull;
// The latest file time, in the year 30828: Win32 keeps file times as signed
// 64-bit counts.
inline constexpr uint64_t kMaxFileTime = 0x7FFFFFFFFFFFFFFFull;
// A file's time (100 ns units since 1601-01-01 UTC, as GetFileLastWriteTime
// gives it) in the local calendar; false for a time before 1970, past
// kMaxFileTime, or that the calendar cannot hold. The manual clock plays no
// part: the time is the disk's.
bool FileTimeToLocalTime(uint64_t fileTime, SYSTEMTIME* local);

// Processor masks cover the first 64 processors. GetProcessAffinityMask gives
// the set the process may run on and the set the system has; FALSE when the
// set cannot be read. SetThreadAffinityMask restricts the calling thread and
// returns its previous mask, 0 on failure (an empty mask fails).
//
// Threads start with their creator's set, and the main thread's set is the
// one the system reports for the process; so the first change of the main
// thread's set keeps the set from before it, which GetProcessAffinityMask
// answers from then on, and every platform worker thread enters that set
// first (EnterProcessAffinity), not the pinned main thread's one processor.
BOOL GetProcessAffinityMask(uint64_t* processMask, uint64_t* systemMask);
uint64_t SetThreadAffinityMask(uint64_t mask);
void EnterProcessAffinity();
// The calling thread's set; 0 when it cannot be read.
uint64_t GetThreadAffinityMask();

} // namespace qxplat
