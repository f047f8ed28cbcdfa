/*
 * Measures frame steps on the performance counter for the one global timer all loops share. Tick
 * and SecondsUntilDue both measure from m_nLastCount. Only Init, Restart and a due Tick move it,
 * so a loop can ask how long to sleep and then tick without losing time.
 */
#include "game/frame_timer.h"

#include "platform/time.h"

CFrameTimer g_FrameTimer;

namespace {

int64_t ReadCounter() {
    qxplat::LARGE_INTEGER count;
    qxplat::QueryPerformanceCounter(&count);
    return count.QuadPart;
}

} // namespace

// Static initialisation readies the timer before any loop runs.
[[maybe_unused]] const bool g_blFrameTimerReady = (g_FrameTimer.Init(), true);

void CFrameTimer::Init() {
    qxplat::LARGE_INTEGER frequency;
    qxplat::QueryPerformanceFrequency(&frequency);
    // A counter without a frequency would divide by zero.
    m_dFrequency = frequency.QuadPart > 0 ? static_cast<double>(frequency.QuadPart) : 1.0;
    m_dMinInterval = kMinInterval;
    m_nLastCount = ReadCounter();
}

bool CFrameTimer::Tick(float* elapsed) {
    const int64_t now = ReadCounter();
    const uint64_t passed = static_cast<uint64_t>(now) - static_cast<uint64_t>(m_nLastCount);
    // With frequency 10,000,000 and 150,000 counts passed, this gives 0.015 s, due against the
    // 0.01 s minimum.
    const double seconds = static_cast<double>(passed) / m_dFrequency;
    if (seconds < m_dMinInterval)
        return false;
    if (elapsed)
        *elapsed = static_cast<float>(seconds);
    m_nLastCount = now;
    return true;
}

double CFrameTimer::SecondsUntilDue() const {
    const uint64_t passed = static_cast<uint64_t>(ReadCounter()) - static_cast<uint64_t>(m_nLastCount);
    const double left = m_dMinInterval - static_cast<double>(passed) / m_dFrequency;
    return left > 0.0 ? left : 0.0;
}

void CFrameTimer::Restart() { m_nLastCount = ReadCounter(); }

double GetTimeSeconds() {
    qxplat::LARGE_INTEGER frequency;
    qxplat::QueryPerformanceFrequency(&frequency);
    if (frequency.QuadPart <= 0)
        return 0.0;
    // The counter's origin is its own, so only differences of these values mean anything.
    return static_cast<double>(ReadCounter()) / static_cast<double>(frequency.QuadPart);
}
