#pragma once
// The frame timer of the program's loops: a tick is due once at least the
// minimum interval (0.01 s) has passed since the last due tick; a tick that
// is not due leaves the last count alone, so the time keeps adding up until
// the next one is.

#include <cstdint>

class CFrameTimer {
public:
    static constexpr double kMinInterval = 0.01;

    // Reads the counter frequency, sets the minimum interval and makes now the last count.
    void Init();
    // Due: the seconds since the last due tick in `elapsed`, and now becomes
    // the last count. The difference is taken unsigned, so a counter that
    // wraps still gives the short step that passed.
    bool Tick(float* elapsed);
    // The seconds left until the next tick is due; 0 when it is due now.
    double SecondsUntilDue() const;
    // The loops start counting from now (on entry, on exit, on activation).
    void Restart();
    void SetMinInterval(double seconds) { m_dMinInterval = seconds; }

private:
    double m_dFrequency = 1.0;
    int64_t m_nLastCount = 0;
    double m_dMinInterval = kMinInterval;
};

// The one timer every frame loop shares.
extern CFrameTimer g_FrameTimer;

// The high-resolution counter in seconds, for time stamps and log timings.
double GetTimeSeconds();
