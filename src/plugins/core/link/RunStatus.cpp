#include "RunStatus.h"

#include "DeviceReportDecoder.h"

#include <QDebug>
#include <QTimer>

std::atomic<quint8> RunStatus::s_current{static_cast<quint8>(SystemState::Idle)};

RunStatus::RunStatus()
    : m_last(CurrentStatus())
{
    m_clock.start();
    m_second.setSingleShot(true);
    m_second.setTimerType(Qt::PreciseTimer);
    connect(&m_second, &QTimer::timeout, this, [this] {
        armSecond();
        emit RunSecondsChanged();
    });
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
    // While a run goes, the second last announced: every page reads the one count, whenever
    // it asks.
    return m_run.running() ? m_shownSeconds : m_run.seconds(m_clock.elapsed());
}

void RunStatus::ResetSystemState()
{
    m_run.end(m_clock.elapsed());
    armSecond();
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
    m_run.end(m_clock.elapsed());
    s_current.store(static_cast<quint8>(state), std::memory_order_relaxed);
    if (isRun(state))
        m_run.begin(m_clock.elapsed(), runBase);
    armSecond();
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
    const auto state = static_cast<SystemState>(state_info.State);
    // The run goes on: what the report says of its time may be ahead of the PC's clock (its
    // start was answered late); one the PC did not see begin counts from the report's time.
    const bool goesOn = state == CurrentStatus() && isRun(state);
    change(state, state_info.Value);
    if (goesOn)
        follow(state_info.Value);
}

void RunStatus::slot_RunProgress(uint progress, uint times)
{
    quint32 seconds = 0;
    if (RunClock::progressSeconds(CurrentStatus(), progress, times, &seconds))
        follow(seconds);
}

void RunStatus::follow(quint32 seconds)
{
    if (!m_run.follow(m_clock.elapsed(), seconds))
        return;
    armSecond();
    emit RunSecondsChanged();
}

void RunStatus::armSecond()
{
    // A little past the change, so that a tick on time never shows the second before.
    constexpr int kPastMs = 20;
    const qint64 now = m_clock.elapsed();
    m_shownSeconds = m_run.seconds(now);
    if (m_run.running())
        m_second.start(m_run.msToNextSecond(now) + kPastMs);
    else
        m_second.stop();
}
