/*
 * Implements Win32-style clocks, sleeping and affinity calls over POSIX. A manual nanosecond clock
 * can be switched on for tests. While on, it replaces the monotonic and wall clocks and turns
 * sleeps into advances. timeGetTime can additionally be pinned to a fixed value. Calendar results
 * all go through FillSystemTime. The affinity calls record the main thread's set from before its
 * first change, so the wider set is still reported and restored after the main thread is pinned.
 */
#include "platform/time.h"

#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace qxplat {

namespace {

std::atomic<bool> g_manualClockOn{false};
std::atomic<uint64_t> g_manualClock{0};
// 2026-01-01 00:00:00 UTC: the manual clock's system time starts there.
constexpr time_t kManualEpoch = 1767225600;

// Example: a monotonic reading of 2 s and 5 ns gives 2000000005; the manual clock's unsigned value
// is reinterpreted as signed.
int64_t MonotonicNanoseconds() {
    if (g_manualClockOn)
        return static_cast<int64_t>(g_manualClock.load());
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// False, *out untouched, for a time the calendar or a SYSTEMTIME cannot hold.
bool FillSystemTime(const timespec& ts, bool local, SYSTEMTIME* out) {
    tm parts{};
    const time_t seconds = ts.tv_sec;
    // tm_year counts from 1900, so this keeps wYear within 0..65535 instead of letting it wrap.
    if (!(local ? localtime_r(&seconds, &parts) : gmtime_r(&seconds, &parts)) || parts.tm_year < -1900 ||
        parts.tm_year > 0xFFFF - 1900)
        return false;
    out->wYear = static_cast<WORD>(parts.tm_year + 1900);
    out->wMonth = static_cast<WORD>(parts.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(parts.tm_wday);
    out->wDay = static_cast<WORD>(parts.tm_mday);
    out->wHour = static_cast<WORD>(parts.tm_hour);
    out->wMinute = static_cast<WORD>(parts.tm_min);
    // A leap second reads as 59, as Windows never shows 60.
    out->wSecond = static_cast<WORD>(parts.tm_sec > 59 ? 59 : parts.tm_sec);
    // Truncates: 999999999 ns gives 999 ms.
    out->wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1000000);
    return true;
}

void SystemTime(bool local, SYSTEMTIME* out) {
    if (!out)
        return;
    timespec ts{};
    if (g_manualClockOn) {
        const uint64_t ns = g_manualClock.load();
        // Example: a manual clock at 1500000000 ns gives kManualEpoch plus 1 s and 500000000 ns.
        ts.tv_sec = kManualEpoch + static_cast<time_t>(ns / 1000000000);
        ts.tv_nsec = static_cast<long>(ns % 1000000000);
    } else {
        clock_gettime(CLOCK_REALTIME, &ts);
    }
    FillSystemTime(ts, local, out);
}

} // namespace

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count)
        return FALSE_;
    count->QuadPart = MonotonicNanoseconds();
    return TRUE_;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency)
        return FALSE_;
    // Matches the nanosecond counter, so count divided by frequency is seconds.
    frequency->QuadPart = 1000000000;
    return TRUE_;
}

uint64_t GetTickCount64() {
    // The manual clock counts unsigned, so a counter past its sign bit keeps counting up.
    if (g_manualClockOn)
        return g_manualClock.load() / 1000000;
    // Truncates to whole milliseconds. GetTickCount keeps only the low 32 bits, so it wraps after
    // 2^32 ms, about 49.7 days.
    return static_cast<uint64_t>(MonotonicNanoseconds() / 1000000);
}

DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

namespace {
std::atomic<bool> g_fakeTimeOn{false};
std::atomic<DWORD> g_fakeTime{0};
} // namespace

// The fake value takes precedence over both the manual and the real clock.
DWORD timeGetTime() { return g_fakeTimeOn ? g_fakeTime.load() : static_cast<DWORD>(GetTickCount64()); }

void SetFakeTimeGetTime(bool on, DWORD milliseconds) {
    // The value is stored before the flag, so a reader that sees the flag on never reads the
    // previous value.
    g_fakeTime = milliseconds;
    g_fakeTimeOn = on;
}

void SetManualClock(bool on, uint64_t nanoseconds) {
    // Same order as above: the value lands before the flag turns on.
    g_manualClock = nanoseconds;
    g_manualClockOn = on;
}

bool IsManualClock() { return g_manualClockOn; }

void AdvanceManualClock(uint64_t nanoseconds) { g_manualClock += nanoseconds; }

// Widened before multiplying, since the largest DWORD times 10^6 does not fit in 32 bits.
void Sleep(DWORD milliseconds) { SleepNanoseconds(static_cast<uint64_t>(milliseconds) * 1000000); }

void SleepNanoseconds(uint64_t nanoseconds) {
    if (g_manualClockOn) {
        AdvanceManualClock(nanoseconds);
        return;
    }
    // The wait is split into whole seconds and nanoseconds. nanosleep writes the unslept remainder
    // back into want, so each retry after a signal sleeps only what is left.
    timespec want{static_cast<time_t>(nanoseconds / 1000000000), static_cast<long>(nanoseconds % 1000000000)};
    // Signals must not cut a frame-pacing sleep short.
    while (nanosleep(&want, &want) != 0 && errno == EINTR) {
    }
}

void GetLocalTime(SYSTEMTIME* time) { SystemTime(true, time); }

void GetSystemTime(SYSTEMTIME* time) { SystemTime(false, time); }

bool FileTimeToLocalTime(uint64_t fileTime, SYSTEMTIME* local) {
    // Times before the Unix epoch are refused, since the subtraction below is unsigned.
    if (!local || fileTime < kFileTimeUnixEpoch || fileTime > kMaxFileTime)
        return false;
    const uint64_t since = fileTime - kFileTimeUnixEpoch;
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(since / 10000000ull);
    // File-time units are 100 ns: since = 25000001 gives 2 s and 500000100 ns.
    ts.tv_nsec = static_cast<long>(since % 10000000ull) * 100;
    return FillSystemTime(ts, true, local);
}

namespace {

// The main thread's set before its first change; 0 until then.
std::atomic<uint64_t> g_processMaskBeforePin{0};

// Processors numbered 64 and above are dropped from the mask.
uint64_t MaskOf(const cpu_set_t& set) {
    uint64_t mask = 0;
    for (int cpu = 0; cpu < 64; ++cpu)
        if (CPU_ISSET(cpu, &set))
            mask |= uint64_t(1) << cpu;
    return mask;
}

// A thread argument of 0 reads the calling thread; getpid() reads the main thread.
bool ReadAffinity(pid_t thread, uint64_t* mask) {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(thread, sizeof set, &set) != 0)
        return false;
    *mask = MaskOf(set);
    return true;
}

bool SetAffinity(uint64_t mask) {
    cpu_set_t want;
    CPU_ZERO(&want);
    for (int cpu = 0; cpu < 64; ++cpu)
        if (mask & (uint64_t(1) << cpu))
            CPU_SET(cpu, &want);
    // Changes only the calling thread's set.
    return sched_setaffinity(0, sizeof want, &want) == 0;
}

// The main thread's kernel thread id equals the process id.
bool OnMainThread() { return static_cast<pid_t>(syscall(SYS_gettid)) == getpid(); }

} // namespace

BOOL GetProcessAffinityMask(uint64_t* processMask, uint64_t* systemMask) {
    if (!processMask || !systemMask)
        return FALSE_;
    // Once the main thread has changed its set, the recorded earlier set answers; before that, the
    // main thread's set is read live.
    uint64_t mask = g_processMaskBeforePin.load();
    // The main thread's set is the process's: threads start with it.
    if (mask == 0 && !ReadAffinity(getpid(), &mask))
        return FALSE_;
    // If sysconf fails with -1, system stays empty; or-ing in mask below keeps the process set
    // inside the system set either way.
    const long online = sysconf(_SC_NPROCESSORS_CONF);
    uint64_t system = 0;
    for (long cpu = 0; cpu < online && cpu < 64; ++cpu)
        system |= uint64_t(1) << cpu;
    *processMask = mask;
    *systemMask = system | mask;
    return TRUE_;
}

uint64_t SetThreadAffinityMask(uint64_t mask) {
    if (mask == 0)
        return 0;
    uint64_t previous = 0;
    if (!ReadAffinity(0, &previous))
        return 0;
    if (OnMainThread()) {
        uint64_t none = 0;
        // Exchanges only from 0, so only the first change on the main thread is recorded and later
        // pins keep the original set.
        g_processMaskBeforePin.compare_exchange_strong(none, previous);
    }
    if (!SetAffinity(mask))
        return 0;
    return previous;
}

// Does nothing until the main thread has changed its set.
void EnterProcessAffinity() {
    const uint64_t mask = g_processMaskBeforePin.load();
    if (mask != 0)
        SetAffinity(mask);
}

uint64_t GetThreadAffinityMask() {
    uint64_t mask = 0;
    return ReadAffinity(0, &mask) ? mask : 0;
}

} // namespace qxplat
