#include "RunStatus.h"

#include "DeviceReportDecoder.h"

#include <QDebug>
#include <QTimer>

std::atomic<quint8> RunStatus::s_current{static_cast<quint8>(SystemState::Idle)};

RunStatus::RunStatus()
    : m_last(CurrentStatus())
{
    DeviceReportDecoder::registerMetaTypes();
}

RunStatus* RunStatus::instance()
{
    static RunStatus* status = new RunStatus;
    return status;
}

SystemState RunStatus::CurrentStatus()
{
    return static_cast<SystemState>(s_current.load(std::memory_order_relaxed));
}

SystemState RunStatus::LastStatus() const
{
    return m_last;
}

namespace {
bool isRun(SystemState state)
{
    return state != SystemState::Idle && state != SystemState::Error;
}
} // namespace

quint32 RunStatus::RunSeconds() const
{
    if (!isRun(CurrentStatus()) || !m_runClock.isValid())
        return m_lastRunSeconds;
    // Rounded: a tick a little early or late shows the second it stands for, and a run that
    // ends shows the length the instrument gives its record.
    return m_runBase + quint32((m_runClock.elapsed() + 500) / 1000);
}

void RunStatus::ResetSystemState()
{
    if (isRun(CurrentStatus()))
        m_lastRunSeconds = RunSeconds();
    s_current.store(static_cast<quint8>(SystemState::Idle), std::memory_order_relaxed);
    qDebug().noquote() << QStringLiteral("重置全局状态：") << int(SystemState::Idle);
    emit GlobalChangeState(SystemState::Idle);
}

void RunStatus::setRevertDelayForTest(int ms)
{
    m_revertDelayMs = ms;
}

void RunStatus::slot_GlobalStatus(SystemState state)
{
    change(state, 0);
}

void RunStatus::change(SystemState state, quint32 runBase)
{
    const SystemState old = CurrentStatus();
    if (state == old) {
        qDebug().noquote() << QStringLiteral("当前全局状态(无需更改)：") << int(state);
        return;
    }
    m_last = old;
    if (isRun(old))
        m_lastRunSeconds = RunSeconds();
    s_current.store(static_cast<quint8>(state), std::memory_order_relaxed);
    if (isRun(state)) {
        m_runBase = runBase;
        m_runClock.start();
    }
    qDebug().noquote() << QStringLiteral("当前全局状态(更改)：") << int(state) << QStringLiteral("旧状态：")
                       << int(old);
    emit GlobalChangeState(state);
}

void RunStatus::slot_RunStateChange(SystemState state)
{
    m_temporary = state;
    // Each call gets its own timer; a later call changes what an earlier timer compares.
    QTimer::singleShot(m_revertDelayMs, this, [this] {
        const SystemState current = CurrentStatus();
        if (m_temporary == current)
            return;
        qDebug().noquote() << QStringLiteral("当前全局状态(回退)：") << int(current);
        emit GlobalChangeState(current);
    });
}

void RunStatus::slot_SyncDeviceState(SyncDeviceState state_info)
{
    qDebug().noquote() << QStringLiteral("当前全局状态(同步)：") << int(state_info.State) << QStringLiteral("旧状态：")
                       << int(CurrentStatus());
    // A run the PC did not see begin: the report says how long it has gone.
    change(static_cast<SystemState>(state_info.State), state_info.Value);
}
