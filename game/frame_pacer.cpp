#include "game/frame_pacer.h"

double CFramePacer::Wait(double now) {
    if (!m_blStarted) {
        // The first frame starts the schedule.
        m_blStarted = true;
        m_fDue = now;
        return 0.0;
    }
    m_fDue += m_fInterval;
    if (now < m_fDue)
        return m_fDue - now;
    if (now - m_fDue >= m_fInterval)
        m_fDue = now;  // too late to make up: start again
    return 0.0;
}
