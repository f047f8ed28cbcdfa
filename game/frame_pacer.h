#pragma once
// The pace of the program's loop when nothing else sets it: at most one frame
// per interval on a steady clock. A frame that ends a little late keeps the
// cadence (the next one comes sooner); one later than a whole interval starts
// the schedule again from now, so the loop never draws frames back to back to
// catch up with time it lost.

class CFramePacer {
public:
    static constexpr double kFrameInterval = 1.0 / 60.0;

    explicit CFramePacer(double interval = kFrameInterval) : m_fInterval(interval) {}

    // The loop finished a frame at `now` (seconds): the seconds to wait before
    // the next one starts, 0 when it is due already.
    double Wait(double now);
    void SetInterval(double interval) { m_fInterval = interval; }
    double GetInterval() const { return m_fInterval; }

private:
    double m_fInterval;
    double m_fDue = 0.0;  // when the next frame may start
    bool m_blStarted = false;
};
