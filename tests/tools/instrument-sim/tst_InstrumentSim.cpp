/*
 * Drives the instrument simulator from a PC-side QTcpSocket and checks what it sends byte for
 * byte. The tests cover the encoding and CRC of a heartbeat, the reader skipping noise and
 * flagging bad CRCs, heartbeat replies and withheld ones, a hung instrument with a queued
 * connection, an unasked state report, per-kind faults on record-list replies, and hostile junk.
 * Most tests run the simulator in this thread, so every wait goes through the event loop with
 * QSignalSpy or QTRY. Frames are sized as their length field at offset 12 plus 20 bytes.
 * PcReceiver restates the PC's buffering rules so that hostile bursts can be checked without a
 * socket.
 */
#include <HostileSender.h>
#include <InstrumentSim.h>
#include <RecordHandler.h>
#include <SimFrame.h>
#include <TestTime.h>

#include <QRandomGenerator>

#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

namespace {
// The fixed bytes of a heartbeat request. They are compared whole against SimFrame::encode and
// sent to the simulator in each exchange.
const QByteArray kHeartbeatRequest = QByteArray::fromHex("CCAABBFF010002000000010101000000"
                                                         "01"
                                                         "8A5C29E1");
// The answer to it from a simulator of source 5: accepted, charging 1, power 80; CRC bytes from
// crcmod's crc-32-mpeg.
const QByteArray kHeartbeatReply = QByteArray::fromHex("CCAABBFF010002000000010104000000"
                                                       "01050150"
                                                       "F91C0A82");

// Connects the PC's end to a simulator listening on the port of 127.0.0.1.
bool connectPc(QTcpSocket& pc, quint16 port)
{
    // connectToHost returns at once. waitForConnected then blocks until the link is up or the
    // scaled time-out passes, and returns false on failure so that callers can wrap this in
    // QVERIFY.
    pc.connectToHost(QHostAddress::LocalHost, port);
    return pc.waitForConnected(TestTime::ms(5000));
}
// Starts the simulator on 127.0.0.1 and connects the PC's end to it.
bool listenAndConnect(InstrumentSim& sim, QTcpSocket& pc)
{
    // Port 0 lets the system pick a free port, and sim.port() reads back the one bound. The &&
    // skips the connect when listen fails.
    return sim.listen(QHostAddress::LocalHost, 0) && connectPc(pc, sim.port());
}

// Reads until count whole frames are in or 5 s pass with no data, and returns every byte read. The
// result may hold more than count frames or a partial one. Each pass recounts from the start of
// what has arrived, sizing each frame as its little-endian length at offset 12 plus 20. For
// example, a length of 4 gives a 24-byte frame.
QByteArray readFrames(QTcpSocket& s, int count)
{
    QByteArray got;
    int frames = 0;
    // The simulator may live in this thread, so wait in the event loop, not on the socket.
    QSignalSpy ready(&s, &QIODevice::readyRead);
    while (frames < count) {
        // It waits only when nothing is buffered, because readyRead does not fire again for bytes
        // that are already waiting.
        if (s.bytesAvailable() == 0 && !ready.wait(5000))
            break;
        got += s.readAll();
        frames = 0;
        int at = 0;
        // 16 bytes are enough to read the length field. A frame whose bytes are not all in ends
        // the count for this pass.
        while (got.size() - at >= 16) {
            const auto* p = reinterpret_cast<const uchar*>(got.constData()) + at + 12;
            const int total = int(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24) + 20;
            if (got.size() - at < total)
                break;
            at += total;
            ++frames;
        }
    }
    return got;
}

// The PC's receive rules, written out here: a front that is not the magic empties the buffer, a
// stated length above 16 MiB empties it, a frame is taken once all its bytes are in.
struct PcReceiver
{
    // Holds bytes received that are not yet part of a whole frame. The hostile test requires it to
    // be empty after each burst.
    QByteArray buffer;
    QList<QByteArray> frames;

    // Takes as many whole frames as the buffer holds in one call. Fewer than 4 bytes wait for
    // more. A wrong magic or a stated length over 16 MiB drops everything buffered, including any
    // later frame in the same chunk.
    void feed(const QByteArray& chunk)
    {
        buffer += chunk;
        for (;;) {
            if (buffer.size() < 4)
                return;
            if (!buffer.startsWith(QByteArray::fromHex("CCAABBFF"))) {
                buffer.clear();
                return;
            }
            if (buffer.size() < 16)
                return;
            const auto* p = reinterpret_cast<const uchar*>(buffer.constData()) + 12;
            const quint32 length = quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
            if (length > 16u * 1024 * 1024) {
                buffer.clear();
                return;
            }
            // Compared in 64 bits so that length + 20 cannot wrap. Length is already at most 16
            // MiB here, so the int casts below fit.
            if (quint64(buffer.size()) < quint64(length) + 20)
                return;
            frames << buffer.left(int(length) + 20);
            buffer.remove(0, int(length) + 20);
        }
    }
};
} // namespace

class tst_InstrumentSim : public QObject
{
    Q_OBJECT

private slots:
    // Also checks SimFrame::crc on the ASCII digits 1 to 9 against a fixed check value.
    void encodesHeartbeatRequestBytes()
    {
        SimFrame f;
        f.type = 1;
        f.cmd = 1;
        f.payload = QByteArray(1, '\x01');
        QCOMPARE(f.encode(), kHeartbeatRequest);
        QCOMPARE(SimFrame::crc("123456789"), 0x0376E6E7u);
    }

    void readerSkipsNoiseAndChecksCrc()
    {
        SimFrameReader reader;
        QByteArray bad = kHeartbeatRequest;
        // Changes one byte past the header of a copy, so its CRC no longer matches. The copy is
        // then fed in two parts, split at byte 9.
        bad[20] = 0;
        // The two leading bytes are noise before the first magic, and the reader must skip and
        // count them.
        reader.append(QByteArray("zz") + kHeartbeatRequest + bad.left(9));
        SimFrame f;
        QVERIFY(reader.next(f));
        QCOMPARE(reader.skippedBytes(), 2);
        QCOMPARE(int(f.type), 1);
        QCOMPARE(int(f.cmd), 1);
        QCOMPARE(f.payload, QByteArray(1, '\x01'));
        QVERIFY(f.crcGood);
        // Only 9 bytes of the bad frame are in, so next returns false until the rest arrives.
        QVERIFY(!reader.next(f));
        reader.append(bad.mid(9));
        QVERIFY(reader.next(f));
        // A frame with a bad CRC is still returned whole; crcGood is false instead of the frame
        // being dropped.
        QVERIFY(!f.crcGood);
    }

    // Each heartbeat is logged as a request; the first `withheld` go unanswered, and the one
    // sent after them is answered.
    void heartbeatReplies_data()
    {
        QTest::addColumn<int>("withheld");
        QTest::newRow("answers heartbeat and logs request") << 0;
        QTest::newRow("withholds heartbeat replies on request") << 1;
    }
    void heartbeatReplies()
    {
        QFETCH(int, withheld);
        // The first withheld heartbeats go unanswered, so one more is sent and exactly one reply
        // is expected.
        const int sent = withheld + 1;
        InstrumentSim sim(InstrumentSim::Preset::Test);
        sim.profile().sourceId = 5;
        sim.faults().skipHeartbeats = withheld;
        QTcpSocket pc;
        QVERIFY(listenAndConnect(sim, pc));
        QSignalSpy requests(&sim, &InstrumentSim::requestReceived);
        pc.write(kHeartbeatRequest.repeated(sent));
        // Waits until every request is logged or a 5 s wait runs out. The size check that follows
        // catches a time-out.
        while (requests.count() < sent && requests.wait(5000)) {}
        QCOMPARE(sim.requests().size(), sent);
        for (const InstrumentSim::Request& r : sim.requests())
            QCOMPARE(r.payload, QByteArray(1, '\x01'));
        // The one reply must match byte for byte. No readyRead within 200 ms then shows that
        // nothing else follows it.
        QCOMPARE(readFrames(pc, 1), kHeartbeatReply);
        QSignalSpy ready(&pc, &QIODevice::readyRead);
        QVERIFY(!ready.wait(200));
    }

    // A hung instrument keeps the link and takes a new one into the queue, answers neither, and
    // answers what waited once it goes on, on the connection that came last.
    void hungInstrumentAnswersOnlyOnceItGoesOn()
    {
        InstrumentSim sim(InstrumentSim::Preset::Test);
        sim.profile().sourceId = 5;
        QTcpSocket first;
        QVERIFY(listenAndConnect(sim, first));
        // QTRY polls while running events, because the simulator on this thread accepts the link
        // only when the event loop runs.
        QTRY_VERIFY(sim.hasConnection());
        sim.setHung(true);
        first.write(kHeartbeatRequest);
        QTcpSocket second;
        QVERIFY(connectPc(second, sim.port()));
        second.write(kHeartbeatRequest);
        QSignalSpy firstReady(&first, &QIODevice::readyRead);
        QSignalSpy secondReady(&second, &QIODevice::readyRead);
        // While hung, 300 ms pass with no answer on either socket and no request is logged. The
        // first link stays open, and the second is not yet counted, so the count stays at 1.
        QVERIFY(!secondReady.wait(TestTime::ms(300)));
        QVERIFY(firstReady.isEmpty());
        QVERIFY(sim.requests().isEmpty());
        QCOMPARE(first.state(), QAbstractSocket::ConnectedState);
        QCOMPARE(sim.connectionCount(), 1);
        // Once resumed, the heartbeat reply arrives on the later socket, which is now counted.
        // Only one request is logged in all.
        sim.setHung(false);
        QCOMPARE(readFrames(second, 1), kHeartbeatReply);
        QCOMPARE(sim.connectionCount(), 2);
        QCOMPARE(sim.requests().size(), 1);
    }

    void sendsOneStateReportBeforeTheNamedReply()
    {
        InstrumentSim sim;
        // One state report is queued ahead of the next reply. Sending it uses up the counter, so
        // the counter reads 0 afterwards and the second heartbeat gets its 24-byte reply alone.
        sim.faults().stateReportBefore = 1;
        QTcpSocket pc;
        QVERIFY(listenAndConnect(sim, pc));
        pc.write(kHeartbeatRequest);
        // The idle report (state 1, value 0) unasked, then the heartbeat reply.
        const QByteArray both = readFrames(pc, 2);
        // A 25-byte state report and then the 24-byte heartbeat reply. By the sizing in
        // readFrames, their stated lengths are 5 and 4.
        QCOMPARE(both.size(), 25 + 24);
        QCOMPARE(both.mid(8, 8), QByteArray::fromHex("0000010905000000"));
        QCOMPARE(both.mid(16, 5), QByteArray::fromHex("0100000000"));
        QCOMPARE(both.mid(25 + 8, 4), QByteArray::fromHex("00000101"));
        QCOMPARE(int(sim.faults().stateReportBefore), 0);
        pc.write(kHeartbeatRequest);
        QCOMPARE(readFrames(pc, 1).size(), 24);
    }

    // A record-list request lost, its reply repeated or sent empty: the list replies that come
    // before the reply to a heartbeat sent last, by payload size.
    void perKindFaultsActOnTheNextOnes_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QList<int>>("replies");
        // A full list reply is sized 4 + 8 * 3, matching the three records seeded below.
        const int list = 4 + 8 * 3;
        QTest::newRow("one request lost") << "lose:2:1" << 2 << QList<int>{list};
        QTest::newRow("one reply repeated") << "repeat:2:1" << 2 << QList<int>{list, list, list};
        QTest::newRow("one reply without payload") << "malformed:2:1" << 2 << QList<int>{0, list};
        QTest::newRow("the second reply without payload") << "malformed:2:1:1:1" << 2 << QList<int>{list, 0};
        QTest::newRow("one reply not sent") << "unanswered:2:1" << 2 << QList<int>{list};
        QTest::newRow("a count of 0 changes nothing") << "lose:2:1:0" << 2 << QList<int>{list, list};
        // Late and slow replies arrive after the heartbeat's reply. The read loop stops at that
        // reply, so no list reply is counted.
        QTest::newRow("replies sent late come after the heartbeat's") << "late:2:1:2000" << 2 << QList<int>{};
        QTest::newRow("requests acted on late are answered after the heartbeat's")
            << "slow:2:1:2000" << 2 << QList<int>{};
    }
    void perKindFaultsActOnTheNextOnes()
    {
        QFETCH(QString, fault);
        QFETCH(int, requests);
        QFETCH(QList<int>, replies);
        InstrumentSim sim(InstrumentSim::Preset::Test);
        sim.handler<RecordHandler>()->seed(3);
        // These four specs must be refused before the row's own spec is accepted.
        QVERIFY(!sim.setKindFault(QStringLiteral("drop:2:1")));
        QVERIFY(!sim.setKindFault(QStringLiteral("lose:2")));
        QVERIFY(!sim.setKindFault(QStringLiteral("late:2:1:100:1")));
        QVERIFY(!sim.setKindFault(QStringLiteral("slow:2:1")));
        QVERIFY(sim.setKindFault(fault));
        QTcpSocket pc;
        QVERIFY(listenAndConnect(sim, pc));
        SimFrame request;
        request.type = 2;
        request.cmd = 1;
        for (int i = 0; i < requests; ++i)
            pc.write(request.encode());
        pc.write(kHeartbeatRequest);
        // Answered in order: once the heartbeat's reply is in, every list reply is.
        SimFrameReader reader;
        QList<int> got;
        QSignalSpy ready(&pc, &QIODevice::readyRead);
        // Reads until the heartbeat reply, type 1, is parsed. Replies come in request order, so
        // every list reply sent before it has been counted by then.
        for (bool beat = false; !beat && (pc.bytesAvailable() || ready.wait(5000));) {
            reader.append(pc.readAll());
            SimFrame f;
            while (reader.next(f)) {
                if (f.type == 1)
                    beat = true;
                else if (f.type == 2 && f.cmd == 1)
                    got << f.payload.size();
            }
        }
        QCOMPARE(got, replies);
    }

    void hostileBurstsLeaveThePcReadyForTheNextReply()
    {
        // Whatever the chunks the PC happens to read, after each burst its buffer is empty, so
        // the heartbeat reply that follows is taken whole.
        HostileSender hostile(7);
        hostile.remember(kHeartbeatReply);
        QRandomGenerator chunks(11);
        const QByteArray& reply = kHeartbeatReply;
        PcReceiver pc;
        for (int round = 0; round < 300; ++round) {
            const QByteArray junk = hostile.burst(int(chunks.bounded(1, 40)));
            for (int at = 0; at < junk.size();) {
                // Chunk sizes from 1 to 8999 bytes split each burst at arbitrary points, including
                // inside headers.
                const int n = int(chunks.bounded(1, 9000));
                pc.feed(junk.mid(at, n));
                at += n;
            }
            QVERIFY2(pc.buffer.isEmpty(),
                     qPrintable(QStringLiteral("round %1 left %2 bytes").arg(round).arg(pc.buffer.size())));
            pc.frames.clear();
            // With the buffer empty, the reply fed as one chunk must come out as exactly one whole
            // frame.
            pc.feed(reply);
            QCOMPARE(pc.frames, QList<QByteArray>{reply});
        }
        // Each of the 300 rounds asks for 1 to 39 items, so more than 300 items sent shows that
        // the bursts went out.
        QVERIFY(hostile.itemsSent() > 300);
    }

    void hostileModeSendsJunkAfterEachHeartbeatReply()
    {
        InstrumentSim sim(InstrumentSim::Preset::Test);
        sim.profile().sourceId = 5;
        // 25 hostile items follow each heartbeat reply, so hostileItemsSent grows by 25 with each
        // beat.
        sim.faults().hostile = 25;
        QTcpSocket pc;
        QVERIFY(listenAndConnect(sim, pc));
        const QByteArray& reply = kHeartbeatReply;
        for (int beat = 1; beat <= 3; ++beat) {
            pc.write(kHeartbeatRequest);
            // The reply first, right as always, then the junk and its filler.
            QByteArray got;
            QSignalSpy ready(&pc, &QIODevice::readyRead);
            // Reads at least the reply plus the largest stated length and 20 more bytes, or until
            // 5 s pass with no data.
            while (got.size() < reply.size() + HostileSender::kMaxStated + 20
                   && (pc.bytesAvailable() || ready.wait(5000)))
                got += pc.readAll();
            QVERIFY(got.startsWith(reply));
            QCOMPARE(sim.hostileItemsSent(), 25 * beat);
            // Reading on until the tail of 0xFF filler has arrived ensures that all of this beat's
            // junk is in before the next request goes out.
            while (!got.endsWith(QByteArray(HostileSender::kMaxStated + 20, char(0xFF))) && ready.wait(5000))
                got += pc.readAll();
            QVERIFY(got.size() > reply.size() + HostileSender::kMaxStated + 20);
        }
        // With hostile set to 0, the next heartbeat gets its reply alone, so readFrames returns
        // exactly that reply.
        sim.faults().hostile = 0;
        pc.write(kHeartbeatRequest);
        QCOMPARE(readFrames(pc, 1), reply);
    }

    void programListensWhereTold()
    {
        // KELO_BIN_DIR is a string-literal macro joined with the program name to give the path of
        // the built simulator.
        QProcess sim;
        sim.start(
            QStringLiteral(KELO_BIN_DIR "/instrument-sim"),
            {QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0")});
        // The banner that holds the bound port comes on standard error, so that is made the read
        // channel.
        sim.setReadChannel(QProcess::StandardError);
        QVERIFY(sim.waitForStarted());
        QByteArray banner;
        while (!banner.contains('\n') && sim.waitForReadyRead(TestTime::ms(5000)))
            banner += sim.readAllStandardError();
        QVERIFY2(banner.startsWith("instrument-sim: listening on 127.0.0.1:"), banner.constData());
        // Port 0 asks for any free port, so the bound port is parsed from the text after the last
        // colon of the banner.
        const quint16 port = quint16(banner.mid(banner.lastIndexOf(':') + 1).trimmed().toUInt());
        QVERIFY(port != 0);
        QTcpSocket pc;
        QVERIFY(connectPc(pc, port));
        pc.write(kHeartbeatRequest);
        QCOMPARE(readFrames(pc, 1).size(), 24);
        // The program keeps running until it is killed; waitForFinished then waits for it to end.
        sim.kill();
        sim.waitForFinished();
    }

    void programRefusesBadPort()
    {
        QProcess sim;
        // 70000 lies above the 16-bit port range, and the program is expected to exit with code 2
        // within the time-out.
        sim.start(QStringLiteral(KELO_BIN_DIR "/instrument-sim"), {QStringLiteral("--port"), QStringLiteral("70000")});
        QVERIFY(sim.waitForFinished(TestTime::ms(5000)));
        QCOMPARE(sim.exitCode(), 2);
    }
};

// Starts a QCoreApplication instead of a GUI one, which still gives the sockets and spies their
// event loop.
QTEST_GUILESS_MAIN(tst_InstrumentSim)
#include "tst_InstrumentSim.moc"
