#pragma once

#include "core_global.h"

#include <QList>
#include <QThread>

#include <atomic>

// The worker of a record-list search: asks for the records one at a time by emitting
// SearchRecord (queued to RecordAssist in the GUI thread) and waits, polling every millisecond,
// until that record is answered or the search ends; a record unanswered for a step time is asked
// for once more each step. The names are a snapshot taken when the worker is made; the two flags
// are the search's (RecordAssist's), which outlives its workers.
class CORE_EXPORT RecordThread : public QThread
{
    Q_OBJECT
public:
    RecordThread(std::atomic<bool>& waiting, const std::atomic<bool>& searching, const QList<uint>& names, int stepMs);

signals:
    void SearchRecord(uint name);

protected:
    void run() override;

private:
    std::atomic<bool>& m_waiting;
    const std::atomic<bool>& m_searching;
    QList<uint> m_names;
    int m_stepMs;
};
