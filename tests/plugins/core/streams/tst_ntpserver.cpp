/*
 * Tests ntpserver, a UDP time server, with raw datagrams from a local socket and with real NTP
 * clients. Most tests start a server on port 0 so the system picks a free port, send requests
 * built by clientRequest, and check the 48-byte reply field by field. The checked fields are the
 * fixed header, the root fields and reference id copied from the request, the request's transmit
 * time echoed as originate, and receive and transmit times taken from the clock. The static
 * conversion helpers are tested on their own. For real clients the binary runs itself again under
 * unshare with --serve-ntp-for. There serveForClients binds port 123 and runs ntpdate and ntpdig,
 * and the parent parses the JSON lines it prints.
 */
#include <ntpserver.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QProcess>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QtEndian>
#include <QtTest>

#include <cstdio>

namespace {
// A client request as ntpdate would send it: version 3, mode 3, a transmit timestamp at 40.
QByteArray clientRequest(quint8 firstByte, quint32 seconds, quint32 fraction)
{
    // Starts from 48 zero bytes, the only size the server answers, so bytes 4 and 8 stay zero.
    QByteArray r(48, '\0');
    r[0] = char(firstByte);
    r[5] = char(0x01); // root delay and dispersion bytes that the reply keeps
    r[6] = char(0x02);
    r[7] = char(0x03);
    r[9] = char(0x04);
    r[10] = char(0x05);
    r[11] = char(0x06);
    // Bytes 12 to 15 hold a reference id that the reply must copy.
    r[12] = 'L';
    r[13] = 'O';
    r[14] = 'C';
    r[15] = 'L';
    uchar stamp[8];
    // Writes the seconds and fraction big-endian, as NTP sends them. The server must return these
    // 8 bytes unchanged as the reply's originate time.
    qToBigEndian(seconds, stamp);
    qToBigEndian(fraction, stamp + 4);
    r.replace(40, 8, reinterpret_cast<const char*>(stamp), 8);
    return r;
}

qint64 nowNtpMs()
{
    // NTP counts from 1900 and Unix from 1970, which are 2208988800 s apart. Adding that gap in
    // milliseconds puts the current time on the NTP scale.
    return QDateTime::currentMSecsSinceEpoch() + Q_INT64_C(2208988800000);
}

qint64 timestampMs(const QByteArray& reply, int offset)
{
    // Converts the 8-byte timestamp at offset to NTP milliseconds, on the same scale as nowNtpMs.
    return ntpserver::byte64ToMillionSecond(reply.mid(offset, 8));
}

// Runs inside a fresh network namespace (see realClients): the server on its standard port
// 123 of a loopback that nothing else uses, and each client command in turn. Prints one JSON
// line per client.
int serveForClients(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A failed bind on port 123 prints a JSON error line and returns 2, which realClients'
    // exit-code check turns into a failure.
    ntpserver server(nullptr);
    if (!server.isBound()) {
        std::fprintf(stdout, "{\"error\":\"bind\"}\n");
        return 2;
    }
    QStringList commands;
    // argv[1] is the --serve-ntp-for switch, so client commands start at argv[2].
    for (int i = 2; i < argc; ++i)
        commands << QString::fromLocal8Bit(argv[i]);
    QProcess client;
    int next = 0;
    // Starts the command at index next through the shell, or ends the event loop with code 0 once
    // every command has run.
    auto startNext = [&] {
        if (next >= commands.size()) {
            app.quit();
            return;
        }
        client.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), commands[next]});
    };
    QObject::connect(&client, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
                     [&](int code, QProcess::ExitStatus) {
                         QJsonObject o;
                         // commands[next] is read before next is incremented, so the line names
                         // the command that just finished.
                         o["command"] = commands[next];
                         o["exit"] = code;
                         o["stdout"] = QString::fromLocal8Bit(client.readAllStandardOutput());
                         o["stderr"] = QString::fromLocal8Bit(client.readAllStandardError());
                         std::fprintf(stdout, "%s\n", QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
                         // Flushing after each line lets results already printed reach the parent
                         // even if a later command hangs and the process is cut short.
                         std::fflush(stdout);
                         ++next;
                         startNext();
                     });
    QObject::connect(&client, &QProcess::errorOccurred, [&](QProcess::ProcessError e) {
        // A command that cannot start never emits finished, so the loop is ended with code 3
        // instead of waiting forever.
        if (e == QProcess::FailedToStart)
            app.exit(3);
    });
    // Deferred until exec runs, so the finished handler can drive the remaining commands from
    // inside the event loop.
    QTimer::singleShot(0, startNext);
    return app.exec();
}
} // namespace

class tst_ntpserver : public QObject
{
    Q_OBJECT

private:
    // Sends one datagram to the server and returns the reply, or an empty array when none came.
    QByteArray ask(ntpserver& server, QUdpSocket& client, const QByteArray& request)
    {
        // The spy is made before the write, so a reply that arrives immediately still counts. With
        // no readyRead within three seconds, the empty result fails the caller's size check.
        QSignalSpy ready(&client, &QUdpSocket::readyRead);
        client.writeDatagram(request, QHostAddress::LocalHost, server.localPort());
        if (!ready.wait(3000))
            return {};
        return client.receiveDatagram().data();
    }

private slots:
    // Registers the socket error type with the meta-type system, which signal spies and queued
    // connections need for signals carrying it.
    void initTestCase() { qRegisterMetaType<QAbstractSocket::SocketError>(); }

    void answersAClientRequest_data()
    {
        QTest::addColumn<int>("firstByte");
        // These first bytes differ in leap indicator and version but all carry mode 3. The
        // expected reply header is the same for each.
        QTest::newRow("version 3 client") << 0x1B;
        QTest::newRow("version 4 client, unsynchronised") << 0xE3;
        QTest::newRow("version 1 client") << 0x0B;
    }

    void answersAClientRequest()
    {
        QFETCH(int, firstByte);
        // QTest fails the test if an ignored message never appears, so this also proves the bind
        // message is logged.
        QTest::ignoreMessage(QtDebugMsg, "NTP服务端绑定成功");
        ntpserver server(0, nullptr);
        QVERIFY(server.isBound());
        QVERIFY(server.localPort() != 0);
        QUdpSocket client;
        QVERIFY(client.bind(QHostAddress(QHostAddress::LocalHost), 0));

        const QByteArray request = clientRequest(quint8(firstByte), 0xDEADBEEFu, 0x80000000u);
        const qint64 before = nowNtpMs();
        const QByteArray reply = ask(server, client, request);
        const qint64 after = nowNtpMs();
        QCOMPARE(reply.size(), 48);
        // The first four reply bytes are fixed, whatever leap indicator and version the request
        // carried.
        QCOMPARE(reply.left(4), QByteArray::fromHex("1c0204e9"));
        // Root delay and dispersion: first byte cleared, the rest as the request had them.
        QCOMPARE(reply.mid(4, 8), QByteArray::fromHex("0001020300040506"));
        QCOMPARE(reply.mid(12, 4), QByteArray("LOCL"));
        // The originate field is the request's transmit timestamp, byte for byte.
        QCOMPARE(reply.mid(24, 8), QByteArray::fromHex("deadbeef80000000"));
        // The reference timestamp must equal the transmit timestamp.
        QCOMPARE(reply.mid(16, 8), reply.mid(40, 8));
        const qint64 received = timestampMs(reply, 32);
        const qint64 sent = timestampMs(reply, 40);
        QVERIFY(received <= sent);
        // Both lie between the moments around the exchange (1 ms of rounding either side).
        QVERIFY2(received >= before - 1 && sent <= after + 1,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(before).arg(received).arg(sent).arg(after)));
    }

    void dropsWhatIsNotAClientRequest_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("sizeMessage");
        const QByteArray good = clientRequest(0x1B, 1, 2);
        // Any size other than 48 is dropped with the size message, including a well-formed request
        // with 20 bytes appended.
        QTest::newRow("47 bytes") << good.left(47) << true;
        QTest::newRow("49 bytes") << good + QByteArray(1, '\0') << true;
        QTest::newRow("68 bytes with a MAC") << good + QByteArray(20, 'm') << true;
        QTest::newRow("one byte") << QByteArray(1, '\x1b') << true;
        QTest::newRow("empty") << QByteArray() << true;
        // Datagrams of the right size whose mode is not 3 are dropped without that message.
        QTest::newRow("mode 0") << clientRequest(0x18, 1, 2) << false;
        QTest::newRow("mode 1 symmetric active") << clientRequest(0x19, 1, 2) << false;
        QTest::newRow("mode 2 symmetric passive") << clientRequest(0x1A, 1, 2) << false;
        QTest::newRow("mode 4 server") << clientRequest(0x24, 1, 2) << false;
        QTest::newRow("mode 5 broadcast") << clientRequest(0x1D, 1, 2) << false;
        QTest::newRow("mode 6 control") << clientRequest(0x16, 1, 2) << false;
        QTest::newRow("mode 7 private") << clientRequest(0x17, 1, 2) << false;
    }

    void dropsWhatIsNotAClientRequest()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(bool, sizeMessage);
        QTest::ignoreMessage(QtDebugMsg, "NTP服务端绑定成功");
        if (sizeMessage)
            QTest::ignoreMessage(QtDebugMsg, "包大小不对");
        ntpserver server(0, nullptr);
        QUdpSocket client;
        QVERIFY(client.bind(QHostAddress(QHostAddress::LocalHost), 0));
        // The bad datagram goes first, then a good one: the only reply must be the good one's.
        client.writeDatagram(datagram, QHostAddress::LocalHost, server.localPort());
        const QByteArray reply = ask(server, client, clientRequest(0x1B, 0x11223344u, 0x55667788u));
        QCOMPARE(reply.size(), 48);
        // The originate field ties the single reply to the good request.
        QCOMPARE(reply.mid(24, 8), QByteArray::fromHex("1122334455667788"));
        // Nothing else is pending, so the bad datagram got no answer.
        QVERIFY(!client.hasPendingDatagrams());
    }

    void answersEveryRequestOfABurst()
    {
        QTest::ignoreMessage(QtDebugMsg, "NTP服务端绑定成功");
        ntpserver server(0, nullptr);
        QUdpSocket client;
        QVERIFY(client.bind(QHostAddress(QHostAddress::LocalHost), 0));
        constexpr int kCount = 50;
        for (int i = 0; i < kCount; ++i)
            client.writeDatagram(clientRequest(0x1B, quint32(i), 0), QHostAddress::LocalHost, server.localPort());
        QSet<quint32> seen;
        while (seen.size() < kCount) {
            if (!client.hasPendingDatagrams()) {
                QSignalSpy ready(&client, &QUdpSocket::readyRead);
                // The pending check is repeated after the spy exists, so a datagram that arrived
                // in between is not waited for in vain. Three silent seconds end the loop, and the
                // count check then reports what arrived.
                if (!client.hasPendingDatagrams() && !ready.wait(3000))
                    break;
            }
            while (client.hasPendingDatagrams())
                seen.insert(ntpserver::byteToUInt32(client.receiveDatagram().data().mid(24, 4)));
        }
        QCOMPARE(seen.size(), kCount);
    }

    void portTakenLeavesServerInert()
    {
        QUdpSocket holder;
        // Holding the port on every IPv4 address makes the server's bind on that same port fail.
        QVERIFY(holder.bind(QHostAddress(QHostAddress::AnyIPv4), 0));
        QTest::ignoreMessage(QtDebugMsg, "NTP服务端绑定端口失败");
        ntpserver server(holder.localPort(), nullptr);
        QVERIFY(!server.isBound());
    }

    void conversions_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("u32");
        QTest::addColumn<qint64>("ms");
        QTest::newRow("four bytes") << QByteArray::fromHex("01020304") << qint64(0x01020304)
                                    << qint64(0x01020304) * 1000;
        // A length other than 4 gives 0 from byteToUInt32, and a length other than 4 or 8 gives 0
        // from byte64ToMillionSecond.
        QTest::newRow("three bytes") << QByteArray::fromHex("010203") << qint64(0) << qint64(0);
        // 0x0a is 10 s and 0x80000000 is half of 2^32, so the result is 10500 ms. byteToUInt32
        // gives 0 because the input is 8 bytes.
        QTest::newRow("half a second") << QByteArray::fromHex("0000000a80000000") << qint64(0) << qint64(10500);
        // A fraction of 0xffffffff is just under one second. It is cut down to 999 ms rather than
        // rounded up, so the result is 1999.
        QTest::newRow("largest fraction") << QByteArray::fromHex("00000001ffffffff") << qint64(0) << qint64(1999);
        QTest::newRow("seconds only") << QByteArray::fromHex("00000002") << qint64(2) << qint64(2000);
        QTest::newRow("empty") << QByteArray() << qint64(0) << qint64(0);
    }

    void conversions()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, u32);
        QFETCH(qint64, ms);
        QCOMPARE(qint64(ntpserver::byteToUInt32(bytes)), u32);
        QCOMPARE(ntpserver::byte64ToMillionSecond(bytes), ms);
    }

    void timestampRoundTrip()
    {
        // 2024-05-06 13:07:09.250 UTC: 3923989629 (0xE9E3547D) s since 1900, fraction 0.25 * 2^32.
        const qint64 ms = Q_INT64_C(3923989629250);
        QCOMPARE(ntpserver::millisecondsToTimestamp(ms), QByteArray::fromHex("e9e3547d40000000"));
        // A quarter second is exact in both forms, so converting back gives the same milliseconds.
        QCOMPARE(ntpserver::byte64ToMillionSecond(ntpserver::millisecondsToTimestamp(ms)), ms);
    }

    // Debian's ntpdate and ntpdig query the server on port 123 and accept its time, whatever
    // the PC's time zone.
    void realClients_data()
    {
        QTest::addColumn<QString>("tz");
        // Each row runs the server and clients under a different TZ, and the offsets must stay
        // near zero in all of them.
        QTest::newRow("UTC") << "UTC";
        QTest::newRow("Asia/Shanghai") << "Asia/Shanghai";
        QTest::newRow("America/New_York") << "America/New_York";
    }

    void realClients()
    {
        QFETCH(QString, tz);
        // unshare -rn maps the user to root inside new user and network namespaces. If even
        // running true that way fails, port 123 cannot be had and the test is skipped.
        if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-rn"), QStringLiteral("true")}) != 0)
            QSKIP("no user network namespaces here: port 123 cannot be given to the test");
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child inherits this environment, so the server in the namespace runs under the row's
        // zone.
        env.insert(QStringLiteral("TZ"), tz);
        run.setProcessEnvironment(env);
        // A private network namespace: its loopback is the only interface and port 123 is free.
        run.start(QStringLiteral("unshare"),
                  {QStringLiteral("-rn"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                   QStringLiteral("PATH=$PATH:/usr/sbin:/sbin; export PATH; ip link set lo up && exec \"$0\" \"$@\""),
                   QCoreApplication::applicationFilePath(), QStringLiteral("--serve-ntp-for"),
                   QStringLiteral("ntpdate -q 127.0.0.1"), QStringLiteral("ntpdig -j -t 2 127.0.0.1")});
        // Both clients run one after the other inside the child, so the whole run gets a minute.
        QVERIFY(run.waitForFinished(60000));
        const QByteArray err = run.readAllStandardError();
        // Exit 0 means the bind worked and every command started. serveForClients returns 2 and 3
        // for those failures.
        QCOMPARE(run.exitCode(), 0);
        const QList<QByteArray> lines = run.readAllStandardOutput().split('\n');
        QStringList outputs;
        for (const QByteArray& line : lines) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            // Lines that are not JSON objects, such as the empty piece after the last newline, are
            // skipped.
            if (o.isEmpty())
                continue;
            QVERIFY2(o["exit"].toInt() == 0,
                     qPrintable(o["command"].toString() + ": " + o["stderr"].toString() + o["stdout"].toString()));
            outputs << o["stdout"].toString();
        }
        // One result for ntpdate and one for ntpdig, in the order the commands were given.
        QCOMPARE(outputs.size(), 2);
        // ntpdate: "2026-12-08 22:40:01.123456 (+0000) +0.000123 +/- 0.000250 127.0.0.1 s2 no-leap"
        const QStringList words = outputs[0].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QVERIFY2(words.size() > 3, qPrintable(outputs[0]));
        // The offset is only known to within the error bound the client prints (half the round
        // trip), which grows when a busy machine delays the exchange.
        const double dateOffset = words[3].toDouble();
        // Word 5 is the error bound after "+/-". If the line is shorter, the tolerance falls back
        // to 0.1 s alone.
        const double dateBound = words.size() > 5 ? words[5].toDouble() : 0.0;
        QVERIFY2(qAbs(dateOffset) < 0.1 + dateBound, qPrintable(outputs[0]));
        // ntpdate prints the stratum as s2, the same stratum checked in ntpdig's JSON below.
        QVERIFY2(outputs[0].contains(QLatin1String(" s2 ")), qPrintable(outputs[0]));
        // ntpdig -j: one JSON object with the offset in seconds and the stratum.
        const QJsonObject dig = QJsonDocument::fromJson(outputs[1].toUtf8()).object();
        QVERIFY2(dig.contains("offset"), qPrintable(outputs[1]));
        // ntpdig prints no error bound; ntpdate's check above holds the precision, this one
        // catches a wrong epoch, time zone or fraction.
        QVERIFY2(qAbs(dig["offset"].toDouble()) < 1.0 + dateBound, qPrintable(outputs[1]));
        QCOMPARE(dig["stratum"].toInt(), 2);
        Q_UNUSED(err);
    }
};

int main(int argc, char** argv)
{
    // When started with --serve-ntp-for, the binary acts as the server host inside the namespace.
    // Otherwise it runs the test functions.
    if (argc > 1 && qstrcmp(argv[1], "--serve-ntp-for") == 0)
        return serveForClients(argc, argv);
    // The sockets, spies and processes used by the tests need a QCoreApplication to exist first.
    QCoreApplication app(argc, argv);
    tst_ntpserver test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ntpserver.moc"
