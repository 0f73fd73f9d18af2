/*
 * Keeps a run's start on the caller's millisecond clock, lets counts move it only earlier, and
 * turns the time since it into rounded whole seconds.
 */
#include "RunClock.h"

void RunClock::begin(qint64 nowMs, quint32 seconds)
{
    m_startMs = nowMs - qint64(seconds) * 1000;
    m_running = true;
}

bool RunClock::follow(qint64 nowMs, quint32 seconds)
{
    const qint64 latest = nowMs - qint64(seconds) * 1000;
    if (!m_running || latest >= m_startMs)
        return false;
    m_startMs = latest;
    return true;
}

void RunClock::end(qint64 nowMs)
{
    if (!m_running)
        return;
    m_endedSeconds = seconds(nowMs);
    m_running = false;
}

quint32 RunClock::seconds(qint64 nowMs) const
{
    if (!m_running)
        return m_endedSeconds;
    // Adding 500 rounds to the nearest second: 2499 ms gone shows 2 and 2500 shows 3; a negative
    // gap shows 0.
    return quint32(qMax<qint64>(0, nowMs - m_startMs + 500) / 1000);
}

int RunClock::msToNextSecond(qint64 nowMs) const
{
    // Example: at 2300 ms gone, (2300 + 500) % 1000 = 800, so 200 ms remain until the count turns
    // to 3 at 2500.
    return int(1000 - qMax<qint64>(0, nowMs - m_startMs + 500) % 1000);
}

bool RunClock::progressSeconds(SystemState state, quint32 progress, quint32 times, quint32* seconds)
{
    if (state != SystemState::Collecting && !(state == SystemState::Playback && times == 1))
        return false;
    *seconds = progress;
    return true;
}
