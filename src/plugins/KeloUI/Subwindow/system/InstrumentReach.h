#pragma once

#include <QObject>

// Whether what a window sends at once can reach the instrument: the link is up and the
// instrument on it has not stopped answering. Followed from the link's and the lifecycle's
// signals, for the windows that turn their controls off with the reason.
class InstrumentReach : public QObject
{
    Q_OBJECT
public:
    explicit InstrumentReach(QObject* parent);

    bool usable() const { return m_up && !m_hung; }
    // Up, and not answering: the reason differs from a link that is down.
    bool hung() const { return m_hung; }

signals:
    void changed();

private:
    bool m_up = false;
    bool m_hung = false;
};
