/*
 * Exercises the receiver data relay. The manager opens a TCP server and announces its address and
 * port to a simulated instrument with a relay switch request. The instrument's relay peer then
 * connects back, streams receiver sentences and takes the text sent towards the receiver. init
 * gives each test a fresh simulator, ProtocolManager, relay manager and Consumer, and cleanup
 * tears them down with the relay first, so no test sees another's connections or requests. The
 * Consumer gathers data and connection statuses in the test thread. Against it the tests check
 * stream completeness and order, the thread a direct connection runs in, client hand-over, off
 * frames, failed listens and restarts.
 */
#include <FileLogger.h>
#include <InstrumentSim.h>
#include <LinkTest.h>
#include <LinkTestCase.h>
#include <ProtocolManager.h>
#include <ReceiverDataTransportManager.h>
#include <ReceiverRelayPeer.h>
#include <TcpConnect.h>
#include <TestAppDir.h>

#include <QSignalSpy>
#include <QTcpServer>
#include <QThread>
#include <QtTest>
#include <QueuedSignalSpy.h>

#include <memory>

using LinkTest::waitCount;
using LinkTest::waitFor;

namespace {
// The consumer, in the test's thread: the relay's signals reach it queued, in emission order.
class Consumer : public QObject
{
    Q_OBJECT
public:
    // Every received piece is appended, so the whole stream can be compared byte for byte with
    // what the peer sent.
    QByteArray data;
    // One entry per transport_status_change. The tests expect true when a client connects and
    // false when it goes, for example {true, false, true} on a hand-over.
    QList<bool> statuses;
    QList<QThread*> dataThreads;

    void onData(const QByteArray& d)
    {
        data += d;
        // changed is emitted after each update, so the waitFor helper below can re-check its
        // condition as the consumer changes.
        emit changed();
    }
    void onStatus(bool connected)
    {
        statuses << connected;
        emit changed();
    }

signals:
    void changed();
};

bool waitFor(Consumer& c, const std::function<bool()>& done)
{
    // The spy on changed gives LinkTest::waitFor a signal to wait on between checks of done.
    QSignalSpy spy(&c, &Consumer::changed);
    return LinkTest::waitFor(spy, done);
}

// Receiver sentences, numbered so that a lost, doubled or reordered piece shows.
QByteArray sentences(int count, const QByteArray& tag)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += "$GNGGA," + tag + "," + QByteArray::number(i) + ",3150.7821,N,11711.9307,E,1,24,0.6,52.8,M,,M,,*47\r\n";
    return out;
}
} // namespace

class tst_ReceiverRelay : public LinkTestCase
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(LinkTest::startSim(m_sim, m_pm));
        QVERIFY(LinkTest::connectLink(*m_pm, *m_sim));

        // The relay is given the ProtocolManager's units, which is why cleanup releases the relay
        // before m_pm.
        m_relay = std::make_unique<ReceiverDataTransportManager>(&m_pm->units());
        // No interface of this machine may be announced: over the loopback link the choice stays 127.0.0.1.
        m_relay->setInterfaceSource([] { return QList<NetworkInterfaceEntry>(); });
        // Port 0 lets the system choose a free port. The tests read it back through serverPort.
        m_relay->setListenForTest(QHostAddress::LocalHost, 0);
        m_consumer = std::make_unique<Consumer>();
        connect(m_relay.get(), &ReceiverDataTransportManager::ReceiverDataTransport, m_consumer.get(),
                &Consumer::onData);
        connect(m_relay.get(), &ReceiverDataTransportManager::transport_status_change, m_consumer.get(),
                &Consumer::onStatus);
    }
    void cleanup()
    {
        // The relay goes first, while the consumer it signals and the manager whose units it uses
        // still exist.
        m_relay.reset();
        m_consumer.reset();
        m_pm.reset();
        m_sim.reset();
    }

    void streamArrivesWholeAndInOrder_data()
    {
        QTest::addColumn<int>("chunk");
        // Chunk 0 sends the stream in one write. 37 cuts pieces inside sentences. 4093 gives
        // pieces longer than one sentence, whose edges fall across sentence boundaries.
        QTest::newRow("one write") << 0;
        QTest::newRow("small pieces") << 37;
        QTest::newRow("pieces across sentences") << 4093;
    }
    void streamArrivesWholeAndInOrder()
    {
        QFETCH(int, chunk);
        const QByteArray stream = sentences(3000, "A");
        m_sim->relay().setStream(stream, chunk);
        QVERIFY(m_relay->StartReceiverDataTrans());
        QVERIFY(m_relay->isListening());

        QVERIFY(waitFor(*m_consumer, [&] { return m_consumer->data.size() >= stream.size(); }));
        // Equal sizes as well as equal bytes: a doubled piece would make the data longer than the
        // stream, even after the wait ended at size >= stream size.
        QCOMPARE(m_consumer->data.size(), stream.size());
        QVERIFY(m_consumer->data == stream);
        // A single true status: one client connected and none went during the stream.
        QCOMPARE(m_consumer->statuses, QList<bool>{true});

        // The announcement: relay on, 127.0.0.1 as the dotted form reads it, the server's port.
        const auto& a = m_sim->relay().announcements();
        QCOMPARE(a.size(), 1);
        QVERIFY(a.at(0).on);
        QCOMPARE(a.at(0).address, quint32(0x7F000001));
        QCOMPARE(a.at(0).port, m_relay->serverPort());
        const auto relayFrames = relayRequests();
        QCOMPARE(relayFrames.size(), 1);
        const quint16 port = m_relay->serverPort();
        // The expected payload is two leading bytes, then 0x7F000001 stored low byte first (01 00
        // 00 7F), then the port low byte first. For example, port 0x1F90 would add the bytes 90
        // 1F.
        QByteArray expected = QByteArray::fromHex("0100"
                                                  "0100007F");
        expected += char(port & 0xFF);
        expected += char(port >> 8);
        QCOMPARE(relayFrames.at(0).payload, expected);
    }

    void consumerConnectedDirectlyRunsInWorker()
    {
        QMutex lock;
        // seen is written in the emitting thread and read in the test thread, so both sides take
        // the mutex.
        QThread* seen = nullptr;
        {
            // The context ends the connection before the locals it uses go away.
            QObject context;
            // With Qt::DirectConnection the lambda runs in the thread that emits, so seen records
            // that thread. The lambda queues changed on the consumer only to wake the wait in the
            // test thread.
            connect(
                m_relay.get(), &ReceiverDataTransportManager::ReceiverDataTransport, &context,
                [&](const QByteArray&) {
                    {
                        QMutexLocker l(&lock);
                        seen = QThread::currentThread();
                    }
                    QMetaObject::invokeMethod(m_consumer.get(), "changed", Qt::QueuedConnection);
                },
                Qt::DirectConnection);
            m_sim->relay().setStream(sentences(10, "D"));
            QVERIFY(m_relay->StartReceiverDataTrans());
            const bool got = waitFor(*m_consumer, [&] {
                QMutexLocker l(&lock);
                return seen != nullptr;
            });
            // Stopped before the result is checked, so the relay is stopped even if the wait
            // failed. It is also stopped before the context and locals go out of scope.
            m_relay->StopReceiverDataTrans();
            QVERIFY(got);
        }
        // The data signal was emitted from a thread other than the test's.
        QVERIFY(seen != QThread::currentThread());
    }

    void textBackArrives()
    {
        QVERIFY(m_relay->StartReceiverDataTrans());
        // Text is sent only once a client is connected. Text sent with no client is dropped, as
        // stopClosesClientAndSendsOff shows.
        QVERIFY(waitFor(*m_consumer, [&] { return m_consumer->statuses == QList<bool>{true}; }));

        m_relay->SendDataToReceiver(QStringLiteral("log gpgsv ontime 1\r\n"));
        // From another thread as well: the write is carried out in the worker all the same.
        std::unique_ptr<QThread> other(
            QThread::create([this] { m_relay->SendDataToReceiver(QStringLiteral("unlogall\r\n")); }));
        other->start();
        // Joining the other thread ensures its write was requested before the comparison. The
        // unique_ptr then deletes a finished thread.
        QVERIFY(other->wait(10000));

        // Both writes arrive in call order, concatenated, with nothing between them.
        const QByteArray expected = "log gpgsv ontime 1\r\nunlogall\r\n";
        ReceiverRelayPeer* peer = &m_sim->relay();
        QVERIFY(waitFor(peer, SIGNAL(dataReceived(QByteArray)),
                        [&] { return peer->received().size() >= expected.size(); }));
        QCOMPARE(peer->received(), expected);
    }

    void secondClientHandsOver()
    {
        QueuedSignalSpy log(FileLogger::instance(), &FileLogger::MessageLogged);
        m_sim->relay().setStream(sentences(200, "first"));
        QVERIFY(m_relay->StartReceiverDataTrans());
        const QByteArray first = sentences(200, "first");
        QVERIFY(waitFor(*m_consumer, [&] { return m_consumer->data.size() >= first.size(); }));
        QCOMPARE(m_consumer->data, first);

        ReceiverRelayPeer* peer = &m_sim->relay();
        QSignalSpy peerGone(peer, &ReceiverRelayPeer::disconnected);
        const QByteArray second = sentences(200, "second");
        peer->setStream(second);
        // reconnect opens a new connection from the same peer while the old one is still open, so
        // the relay has to replace its client.
        peer->reconnect();

        QVERIFY(waitFor(*m_consumer, [&] { return m_consumer->data.size() >= first.size() + second.size(); }));
        QCOMPARE(m_consumer->data, first + second);
        // The consumer sees the old client go before the new one is announced.
        QCOMPARE(m_consumer->statuses, (QList<bool>{true, false, true}));
        // The old connection is closed on the relay's side, leaving the peer with exactly one open
        // connection.
        QVERIFY(waitCount(peerGone, 1));
        QVERIFY(waitFor(peer, SIGNAL(disconnected()), [&] { return peer->openConnections() == 1; }));
        QVERIFY(m_relay->hasClient());
        // The hand-over is logged exactly once at Info level.
        QVERIFY(LinkTest::logTexts(log, FileLogger::Info)
                    .filter(QStringLiteral("新接收机客户端已连接，将断开先前接收机客户端，IP：127.0.0.1"))
                    .size()
                == 1);

        // Text now goes to the newest connection only, and once.
        m_relay->SendDataToReceiver(QStringLiteral("freset\r\n"));
        // Only the newest connection is written to, so the text arrives once and not doubled.
        QVERIFY(waitFor(peer, SIGNAL(dataReceived(QByteArray)), [&] { return !peer->received().isEmpty(); }));
        QCOMPARE(peer->received(), QByteArray("freset\r\n"));
    }

    void instrumentClosingIsSeenAndDataKept()
    {
        const QByteArray stream = sentences(500, "C");
        m_sim->relay().setStream(stream);
        QVERIFY(m_relay->StartReceiverDataTrans());
        QVERIFY(waitFor(*m_consumer, [&] { return m_consumer->statuses.size() == 1; }));
        // The instrument switches its relay off from its own side.
        ReceiverRelayPeer::Announcement off;
        m_sim->relay().command(off);
        QVERIFY(waitFor(*m_consumer, [&] { return m_consumer->statuses.size() == 2; }));
        QCOMPARE(m_consumer->statuses, (QList<bool>{true, false}));
        // Data received before the drop is kept whole.
        QCOMPARE(m_consumer->data, stream);
        QVERIFY(!m_relay->hasClient());
    }

    void stopClosesClientAndSendsOff()
    {
        QVERIFY(m_relay->StartReceiverDataTrans());
        QVERIFY(waitFor(*m_consumer, [&] { return m_consumer->statuses.size() == 1; }));
        ReceiverRelayPeer* peer = &m_sim->relay();
        QSignalSpy peerGone(peer, &ReceiverRelayPeer::disconnected);
        // Stop closes the server and the client before it returns, as the two checks right after
        // show. The off frame reaches the simulator later.
        m_relay->StopReceiverDataTrans();
        QVERIFY(!m_relay->isListening());
        QVERIFY(!m_relay->hasClient());
        QVERIFY(waitCount(peerGone, 1));
        QVERIFY(waitFor(m_sim.get(), SIGNAL(requestReceived(InstrumentSim::Request)),
                        [&] { return relayRequests().size() == 2; }));
        // The first relay frame is the start's announcement; the second is the off frame of eight
        // zero bytes.
        QCOMPARE(relayRequests().at(1).payload, QByteArray(8, '\0'));

        // Text with no client is dropped without a trace; a new start works again.
        m_relay->SendDataToReceiver(QStringLiteral("ignored\r\n"));
        m_sim->relay().setStream("$again\r\n");
        QVERIFY(m_relay->StartReceiverDataTrans());
        QVERIFY(waitFor(*m_consumer, [&] { return m_consumer->data.endsWith("$again\r\n"); }));
        m_relay->StopReceiverDataTrans();
        QVERIFY(!peer->received().contains("ignored"));
    }

    void stopWithoutStartStillSendsOff()
    {
        QueuedSignalSpy log(FileLogger::instance(), &FileLogger::MessageLogged);
        // Stop logs and sends the off frame even when the relay was never started.
        m_relay->StopReceiverDataTrans();
        QVERIFY(LinkTest::logTexts(log, FileLogger::Info).filter(QStringLiteral("发送接收机断开指令")).size() == 1);
        QVERIFY(waitFor(m_sim.get(), SIGNAL(requestReceived(InstrumentSim::Request)),
                        [&] { return relayRequests().size() == 1; }));
        QCOMPARE(relayRequests().at(0).payload, QByteArray(8, '\0'));
    }

    void failedListenSendsNothingAndRestartRecovers_data()
    {
        // What follows the failed start. Under leak detection every row also shows that the
        // failed start's thread and server were freed.
        QTest::addColumn<QString>("then");
        QTest::newRow("restart") << "restart";
        QTest::newRow("stop") << "stop";
        QTest::newRow("manager destroyed") << "destroyed";
    }
    void failedListenSendsNothingAndRestartRecovers()
    {
        QFETCH(QString, then);
        QTcpServer squatter;
        // A server already bound to the port makes the relay's own listen fail.
        QVERIFY(squatter.listen(QHostAddress::LocalHost, 0));
        m_relay->setListenForTest(QHostAddress::LocalHost, squatter.serverPort());
        QueuedSignalSpy log(FileLogger::instance(), &FileLogger::MessageLogged);
        QVERIFY(!m_relay->StartReceiverDataTrans());
        QVERIFY(!m_relay->isListening());
        // The log entry shows that the failed start's worker thread shut down before the row
        // continues.
        QVERIFY(waitFor(FileLogger::instance(), SIGNAL(MessageLogged(FileLogger::LogType, QString)), [&] {
            return LinkTest::logTexts(log, FileLogger::Info).filter(QStringLiteral("接收机透传线程关闭")).size() == 1;
        }));

        if (then == QLatin1String("destroyed")) {
            // Destroying the manager right after a failed start has to return without any further
            // step.
            m_relay.reset();
            return;
        }
        if (then == QLatin1String("stop")) {
            m_relay->StopReceiverDataTrans();
            QVERIFY(waitFor(m_sim.get(), SIGNAL(requestReceived(InstrumentSim::Request)),
                            [&] { return relayRequests().size() >= 1; }));
            // Only the off frame is present: the failed start sent no announcement.
            QCOMPARE(relayRequests().size(), 1);
            QCOMPARE(relayRequests().at(0).payload, QByteArray(8, '\0'));
            return;
        }

        // Port 0 again, so the restart can bind.
        m_relay->setListenForTest(QHostAddress::LocalHost, 0);
        m_sim->relay().setStream("$after\r\n");
        m_relay->RestartReceiverDataTrans();
        QVERIFY(m_relay->isListening());
        QVERIFY(waitFor(*m_consumer, [&] { return m_consumer->data == "$after\r\n"; }));
        // The failed start announced nothing: the only relay frame is the one of the restart.
        QVERIFY(waitFor(m_sim.get(), SIGNAL(requestReceived(InstrumentSim::Request)),
                        [&] { return relayRequests().size() >= 1; }));
        QCOMPARE(relayRequests().size(), 1);
        // The announced port is the one the restarted server bound.
        QCOMPARE(m_sim->relay().announcements().at(0).port, m_relay->serverPort());
    }

    void restartAnnouncesOnlyWithoutClient()
    {
        ReceiverRelayPeer* peer = &m_sim->relay();
        QVERIFY(m_relay->StartReceiverDataTrans());
        QVERIFY(waitFor(*m_consumer, [&] { return m_consumer->statuses.size() == 1; }));
        // With a client, nothing; the stop's frame then arrives as the second relay frame.
        m_relay->RestartReceiverDataTrans();
        // Still one status: the restart with a client connected neither drops nor re-announces it.
        QVERIFY(waitFor(*m_consumer, [&] { return m_consumer->statuses.size() == 1; }));

        // The peer switches off, leaving the relay listening with no client.
        peer->command(ReceiverRelayPeer::Announcement());
        QVERIFY(waitFor(*m_consumer, [&] { return m_consumer->statuses.size() == 2; }));
        const quint16 port = m_relay->serverPort();
        // Without a client, the same port is announced again and the instrument connects back.
        m_relay->RestartReceiverDataTrans();
        QVERIFY(waitFor(*m_consumer, [&] { return m_consumer->statuses.size() == 3; }));
        QCOMPARE(m_consumer->statuses, (QList<bool>{true, false, true}));
        const auto announced = relayRequests();
        QCOMPARE(announced.size(), 2);
        // The server keeps its port across the restart, so both announcements carry identical
        // payloads.
        QCOMPARE(m_relay->serverPort(), port);
        QCOMPARE(announced.at(0).payload, announced.at(1).payload);
    }

private:
    // The receiver relay's switch requests.
    QList<InstrumentSim::Request> relayRequests() const
    {
        // Filters the simulator's requests down to relay switch frames, both announcements and off
        // frames.
        return LinkTest::requestsOf(*m_sim, Msg_Type::Extend, Msg_Cmd::ReceiverDataTrans);
    }

    std::unique_ptr<InstrumentSim> m_sim;
    std::unique_ptr<ProtocolManager> m_pm;
    std::unique_ptr<ReceiverDataTransportManager> m_relay;
    std::unique_ptr<Consumer> m_consumer;
};

QTEST_GUILESS_MAIN(tst_ReceiverRelay)
#include "tst_ReceiverRelay.moc"
