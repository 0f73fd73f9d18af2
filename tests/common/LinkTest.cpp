/*
 * Implements the loopback link helpers: waits built on signal spies or on event polling, start-up
 * of a simulated instrument or a FramePeer with a protocol manager linked to it, lookups over the
 * simulator's recorded requests, and filters over logged lines. Each wait checks its condition
 * before waiting and once more at its end, so a condition already true returns at once. Unlike the
 * other waits, sendReportUnread blocks without running this thread's events, watching the link's
 * raw data in the link's thread.
 */
#include "LinkTest.h"

#include "TestTime.h"

#include <FramePeer.h>

#include <DeviceCapabilities.h>
#include <DeviceInfo.h>
#include <GetRecordListMsg.h>
#include <ProtocolManager.h>
#include <RecordEx.h>
#include <RunStatus.h>
#include <SimFrame.h>
#include <TcpConnect.h>

#include <QElapsedTimer>
#include <QMutex>
#include <QSemaphore>
#include <QTest>

namespace LinkTest {

RecordChannel channel(quint8 band, bool forward, bool record)
{
    RecordChannel c;
    c.BandId = band;
    c.Forward = forward ? 1 : 0;
    c.Record = record ? 1 : 0;
    return c;
}

QList<int> states(const QSignalSpy& spy)
{
    QList<int> out;
    for (const QList<QVariant>& args : spy)
        out << int(args.at(0).value<SystemState>());
    return out;
}

std::unique_ptr<TestAppDir> appWithLog()
{
    auto app = std::make_unique<TestAppDir>();
    // Made after the folder exists, so the logger's first instance starts inside it.
    FileLogger::instance();
    qRegisterMetaType<GetRecordListMsg>();
    qRegisterMetaType<RecordEx>();
    qRegisterMetaType<SystemState>();
    qRegisterMetaType<DeviceInfo>();
    return app;
}

int waitMs()
{
    return TestTime::ms(30000);
}

namespace {

template<typename Spy> bool waitOn(Spy& spy, const std::function<bool()>& done, int timeout)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeout)
        spy.wait(int(qMax<qint64>(1, timeout - clock.elapsed())));
    // Checked again, so a condition met during the last wait still succeeds at the time-out.
    return done();
}

} // namespace

bool waitCount(QSignalSpy& spy, int count, int timeout)
{
    return waitOn(
        spy, [&] { return spy.count() >= count; }, timeout);
}

bool waitCount(QueuedSignalSpy& spy, int count, int timeout)
{
    return waitOn(
        spy, [&] { return spy.count() >= count; }, timeout);
}

bool waitFor(QSignalSpy& spy, const std::function<bool()>& done, int timeout)
{
    return waitOn(spy, done, timeout);
}

bool waitFor(QueuedSignalSpy& spy, const std::function<bool()>& done, int timeout)
{
    return waitOn(spy, done, timeout);
}

bool waitFor(QObject* sender, const char* signal, const std::function<bool()>& done, int timeout)
{
    QueuedSignalSpy spy(sender, signal);
    return waitFor(spy, done, timeout);
}

bool waitUntil(const std::function<bool()>& done, int timeout)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeout)
        QTest::qWait(10);
    return done();
}

bool startSim(std::unique_ptr<InstrumentSim>& sim, std::unique_ptr<ProtocolManager>& pm)
{
    // A process-wide static, set back to 0 for each new simulated link.
    ProtocolManager::SourceMod = 0;
    sim = std::make_unique<InstrumentSim>(InstrumentSim::Preset::Test);
    if (!sim->listen(QHostAddress::LocalHost, 0))
        return false;
    pm = std::make_unique<ProtocolManager>();
    TestTime::scaleLinkClocks(*pm);
    pm->setHeartbeatInterval(TestTime::ms(100));
    pm->link()->setReconnectInterval(TestTime::ms(100));
    return true;
}

bool connectLink(ProtocolManager& pm, quint16 port)
{
    QSignalSpy net(&pm, &ProtocolManager::NetSuccess);
    pm.ConnectTcp(QStringLiteral("127.0.0.1"), port);
    // The first NetSuccess must carry true; an attempt that emits false makes this return false at
    // once rather than wait for a later success.
    return waitCount(net, 1) && net.at(0).at(0).toBool() && pm.isConnected();
}

bool connectLink(ProtocolManager& pm, std::unique_ptr<FramePeer>& peer)
{
    peer = std::make_unique<FramePeer>();
    if (!peer->listen())
        return false;
    QSignalSpy net(&pm, &ProtocolManager::NetSuccess);
    pm.ConnectTcp(QStringLiteral("127.0.0.1"), peer->port());
    // Unlike the simulator overload, NetSuccess's argument is not checked here, only its count and
    // isConnected().
    return peer->waitConnected() && waitCount(net, 1) && pm.isConnected();
}

QList<InstrumentSim::Request> requestsOf(const InstrumentSim& sim, Msg_Type type, Msg_Cmd cmd)
{
    QList<InstrumentSim::Request> out;
    for (const auto& r : sim.requests())
        if (r.type == quint8(type) && r.cmd == quint8(cmd))
            out << r;
    return out;
}

QList<QByteArray> payloads(const InstrumentSim& sim, Msg_Type type, Msg_Cmd cmd)
{
    QList<QByteArray> out;
    for (const auto& r : requestsOf(sim, type, cmd))
        out << r.payload;
    return out;
}

bool waitRequest(InstrumentSim& sim, Msg_Type type, Msg_Cmd cmd, InstrumentSim::Request* out, int timeout)
{
    QSignalSpy spy(&sim, &InstrumentSim::requestReceived);
    // The spy only wakes the wait; the condition reads the simulator's whole request list, so a
    // match received before this call satisfies it at once, and the first in order is returned,
    // not the newest.
    const bool seen = waitFor(
        spy, [&] { return !requestsOf(sim, type, cmd).isEmpty(); }, timeout);
    if (seen && out)
        *out = requestsOf(sim, type, cmd).first();
    return seen;
}

bool waitRequests(InstrumentSim& sim, Msg_Type type, Msg_Cmd cmd, int count, int timeout)
{
    QSignalSpy spy(&sim, &InstrumentSim::requestReceived);
    return waitFor(
        spy, [&] { return requestsOf(sim, type, cmd).size() >= count; }, timeout);
}

void sendReport(InstrumentSim& sim, Msg_Type type, Msg_Cmd cmd, const QByteArray& payload, quint8 card)
{
    sim.sendReport(quint8(type), quint8(cmd), payload, card);
}

bool sendReportUnread(InstrumentSim& sim, ProtocolManager& pm, Msg_Type type, Msg_Cmd cmd, const QByteArray& payload,
                      quint8 card, int timeout)
{
    SimFrame frame;
    frame.card = card;
    frame.type = quint8(type);
    frame.cmd = quint8(cmd);
    frame.payload = payload;
    struct Seen
    {
        QByteArray frame;
        QMutex lock;
        QByteArray bytes;
        QSemaphore arrived;
    };
    // Shared with the link's thread, which may still be leaving the lambda after the wait ends.
    const auto seen = std::make_shared<Seen>();
    seen->frame = frame.encode();
    // Connected after the protocol manager: its queued call is posted before this one runs.
    const QMetaObject::Connection watch = QObject::connect(
        pm.link(), &TcpConnect::RecvData, pm.link(),
        [seen](const QByteArray& data) {
            QMutexLocker lock(&seen->lock);
            // Once the frame has been seen, later data is ignored, so the semaphore is released
            // only once.
            if (seen->bytes.contains(seen->frame))
                return;
            // Data is gathered across calls because the frame may arrive split over several reads
            // or after earlier bytes.
            seen->bytes += data;
            if (seen->bytes.contains(seen->frame))
                seen->arrived.release();
        },
        Qt::DirectConnection);
    sim.sendReport(quint8(type), quint8(cmd), payload, card);
    sim.flush();
    // Blocks this thread; the protocol manager's queued delivery of the data stays pending in this
    // thread's event queue.
    const bool arrived = seen->arrived.tryAcquire(1, timeout);
    // Disconnected before returning, so later data on the link no longer reaches the shared state.
    QObject::disconnect(watch);
    return arrived;
}

QStringList logTexts(const QList<QList<QVariant>>& log, FileLogger::LogType type)
{
    QStringList out;
    for (const auto& args : log)
        if (args.at(0).value<FileLogger::LogType>() == type)
            out << args.at(1).toString();
    return out;
}

QStringList logMessages(const QList<QList<QVariant>>& log, FileLogger::LogType type)
{
    QStringList out;
    for (const QString& line : logTexts(log, type))
        out << line.mid(line.indexOf(QLatin1Char(']'), line.indexOf(QLatin1Char(']')) + 1) + 1);
    return out;
}

void resetRunState()
{
    // Set through the run status's own slot.
    RunStatus::instance()->slot_GlobalStatus(SystemState::Idle);
    DeviceCapabilities::clear();
}

} // namespace LinkTest
