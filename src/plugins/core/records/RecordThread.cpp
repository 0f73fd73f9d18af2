/*
 * Runs a search's record queries off the GUI thread, one name at a time, re-asking each step a
 * record stays unanswered.
 */
#include "RecordThread.h"

#include <QDateTime>

RecordThread::RecordThread(std::atomic<bool>& waiting, const std::atomic<bool>& searching, const QList<uint>& names,
                           int stepMs)
    : m_waiting(waiting)
    , m_searching(searching)
    , m_names(names)
    , m_stepMs(stepMs)
{}

void RecordThread::run()
{
    for (uint name : qAsConst(m_names)) {
        m_waiting = true;
        qint64 t0 = QDateTime::currentMSecsSinceEpoch();
        emit SearchRecord(name);
        while (m_waiting && m_searching) {
            QThread::msleep(1);
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            // Resetting t0 gives each repeat a full step: with 3000 ms, the asks go out near 0, 3
            // and 6 s.
            if (now - t0 > m_stepMs) {
                t0 = now;
                emit SearchRecord(name);
            }
        }
        if (!m_searching)
            break;
    }
}
