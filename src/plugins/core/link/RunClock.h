#pragma once

#include "core_global.h"

#include "SystemState.h"

#include <QtGlobal>

// How long the instrument's current run has gone, on a monotonic clock of the PC (`nowMs`).
//
// The run's start is the latest instant that everything the instrument said allows: it began no
// later than the answer or report that told of it, and no later than each count it gave minus
// that count (its counts are whole seconds, cut). So a start answered seconds late catches up
// with the first count the instrument gives, a count that lags or carries nothing moves nothing,
// and the time shown only ever runs on: never ahead of the instrument, never backwards.
class CORE_EXPORT RunClock
{
public:
    // A run is seen at `nowMs`, having gone `seconds` already (0 for one just confirmed).
    void begin(qint64 nowMs, quint32 seconds);
    // The instrument said at `nowMs` that the run has gone `seconds`; true when that moved the
    // start earlier.
    bool follow(qint64 nowMs, quint32 seconds);
    // The run ended at `nowMs`; its length stays.
    void end(qint64 nowMs);
    bool running() const { return m_running; }
    // Whole seconds, rounded: a tick a little early or late shows the second it stands for, and
    // a run that ends shows the length the instrument gives its record.
    quint32 seconds(qint64 nowMs) const;
    // How long until `seconds` shows the next second.
    int msToNextSecond(qint64 nowMs) const;

    // What a progress reply (progress, times) says of the run of `state`: a collection's seconds,
    // or a playback's position while in its first loop (later loops start the position again).
    static bool progressSeconds(SystemState state, quint32 progress, quint32 times, quint32* seconds);

private:
    qint64 m_startMs = 0;
    quint32 m_endedSeconds = 0;
    bool m_running = false;
};
