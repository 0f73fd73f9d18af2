#pragma once

#include "core_global.h"

#include "RunClock.h"
#include "SyncDeviceState.h"
#include "SystemState.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <atomic>

// The one global run state of the instrument as the PC sees it, and the state before the last
// real change. Every real change is announced once by GlobalChangeState; a temporary state,
// shown by its caller, is taken back by announcing the real state again one second later.
// Lives in the GUI thread; CurrentStatus() may be read from any thread.
class CORE_EXPORT RunStatus : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRevertDelayMs = 1000;

    static RunStatus* instance();

    static SystemState CurrentStatus();
    SystemState LastStatus() const;
    // How long the current run has gone, in whole seconds, as the instrument has it (RunClock):
    // from the change that began it, or what the state report said of a run that began before the
    // PC saw it, moved on by every count the instrument gives of it (progress replies, state
    // reports); once the run ended, how long it went. A dropped link stops nothing here: the run
    // goes on meanwhile.
    quint32 RunSeconds() const;
    void ResetSystemState();

    // Test seam: how long a temporary state is shown before the real one is announced again.
    void setRevertDelayForTest(int ms);

signals:
    void GlobalChangeState(SystemState state);
    // RunSeconds() shows another second: each second while a run goes, just past the instant
    // its rounded count changes (so every page that shows it shows it in step), and when the
    // instrument's count moved it on.
    void RunSecondsChanged();

public slots:
    void slot_GlobalStatus(SystemState state);
    void slot_RunStateChange(SystemState state);
    void slot_SyncDeviceState(SyncDeviceState state_info);
    // A progress reply (System command 7) of the current run.
    void slot_RunProgress(uint progress, uint times);

private:
    RunStatus();
    void change(SystemState state, quint32 runBase);
    void follow(quint32 seconds);
    // Takes the second to show and sets the tick for the next.
    void armSecond();

    static std::atomic<quint8> s_current;
    SystemState m_last;
    SystemState m_temporary = SystemState::Idle;
    QElapsedTimer m_clock;
    RunClock m_run;
    QTimer m_second;
    quint32 m_shownSeconds = 0;
    int m_revertDelayMs = kRevertDelayMs;
};
