/*
 * Checks that a firmware package is uploaded over FTP to each board the simulated instrument
 * reports, and that every board then gets its own update command. initTestCase connects the shared
 * ProtocolManager singleton to an InstrumentSim and builds one package that every row reuses.
 * setBoardCount must run before each upload, because the board count the uploader reads comes from
 * the device information the instrument returns. Each board is an FtpTestServer on its own
 * loopback address. The rows vary how many boards exist and whether the second board's server is
 * listening.
 */
#include <ConfigSetting.h>
#include <FileLogger.h>
#include <FtpTestServer.h>
#include <InstrumentSim.h>
#include <LinkTest.h>
#include <ProtocolManager.h>
#include <TestAppDir.h>
#include <TestFiles.h>
#include <UpdateTransport.h>

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Brings the upload's result, emitted on the upload thread, into the test's thread.
using LinkTest::waitCount;

namespace {
bool makeBoardPackage(const QString& path)
{
    // Random bytes from the fixed seed 7 give the same 400000-byte entry on every run, so the
    // byte-for-byte comparison of the uploaded copy can be repeated.
    const QString py = QStringLiteral("import random, sys, zipfile\n"
                                      "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                      "    z.writestr('zynq', random.Random(7).randbytes(400000))\n"
                                      "    z.writestr('flash.sh', b'#!/bin/sh\\n')\n");
    return TestFiles::python({QStringLiteral("-c"), py, path}).ok;
}

// The options for both boards differ only in host and port. Passing port 0 lets the first server
// pick a free port, which the second server then reuses.
FtpTestServer::Options boardServer(const QString& host, quint16 port)
{
    FtpTestServer::Options o;
    o.host = host;
    o.port = port;
    o.password = QStringLiteral("mint-oaf");
    return o;
}
} // namespace

class tst_FirmwareBoards : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_app = LinkTest::appWithLog();
        ConfigSetting::instance()->SetInit(ConfigKey::NetworkIp, "127.0.0.1");
        m_sim = std::make_unique<InstrumentSim>(InstrumentSim::Preset::Test);
        QVERIFY(m_sim->listen(QHostAddress::LocalHost, 0));
        // The spy exists before ConnectTcp, so a NetSuccess emitted quickly is not missed. Its
        // first argument must be true for the link to count as up.
        QSignalSpy net(ProtocolManager::instance(), &ProtocolManager::NetSuccess);
        ProtocolManager::instance()->ConnectTcp("127.0.0.1", m_sim->port());
        QVERIFY(waitCount(net, 1));
        QCOMPARE(net.at(0).at(0).toBool(), true);
        m_package = m_app->root() + "/zynq.zip";
        QVERIFY(makeBoardPackage(m_package));
    }

    // The singleton keeps configMode across test functions and updateCommandsPerBoard sets it, so
    // it is cleared before each test.
    void init() { ConfigSetting::instance()->configMode.clear(); }

    void boardByBoard_data()
    {
        QTest::addColumn<int>("boards");
        QTest::addColumn<bool>("secondServerUp");
        QTest::addColumn<bool>("expected");
        QTest::newRow("two boards, both answer") << 2 << true << true;
        QTest::newRow("two boards, the second is missing") << 2 << false << false;
        // With zero boards the upload still reports success, and no file is expected on the first
        // server.
        QTest::newRow("no boards, nothing to upload") << 0 << true << true;
    }

    void boardByBoard()
    {
        QFETCH(int, boards);
        QFETCH(bool, secondServerUp);
        QFETCH(bool, expected);
        setBoardCount(boards);

        // Board 1 answers at 127.0.0.2, board 2 at 127.0.0.3, one port for both.
        const QString tag = QString(QTest::currentDataTag()).replace(' ', '-').remove(',');
        // Each row gets its own server root. For example, the tag for "two boards, both answer"
        // becomes "two-boards-both-answer", so this root is "b1-two-boards-both-answer".
        FtpTestServer first(m_app->root() + "/b1-" + tag, boardServer("127.0.0.2", 0));
        QVERIFY(first.isRunning());
        std::unique_ptr<FtpTestServer> second;
        if (secondServerUp) {
            second =
                std::make_unique<FtpTestServer>(m_app->root() + "/b2-" + tag, boardServer("127.0.0.3", first.port()));
            QVERIFY(second->isRunning());
        }

        UpdateTransport update;
        // The uploader is given the first server's port, which the second server also listens on,
        // so one port number reaches both boards.
        update.setFtpPort(first.port());
        QVERIFY(update.SetUpdateFile(m_package));
        QCOMPARE(update.getFileType(), 3);
        QVERIFY(update.getHaveShell());
        QueuedSignalSpy result(&update, &UpdateTransport::ftpTransportResult);
        QVERIFY(update.UploadUpdateFile());
        QVERIFY(result.wait(60000));
        // Exactly one result is expected even with two boards. It is false when the second board's
        // server is missing.
        QCOMPARE(result.count(), 1);
        QCOMPARE(result.at(0).at(0).toBool(), expected);

        const QString remote = "/opt/update/ZynqUpdate.zip";
        // A board holds the file only when its index is below the board count. With 0 boards the
        // first root stays empty; with 2 boards both roots hold identical copies.
        QCOMPARE(TestFiles::sameBytes(m_package, first.root() + remote), boards > 0);
        if (second)
            QCOMPARE(TestFiles::sameBytes(m_package, second->root() + remote), boards > 1);
    }

    void updateCommandsPerBoard_data()
    {
        QTest::addColumn<QString>("configMode");
        QTest::newRow("separate boards") << "";
        QTest::newRow("CPCI still commands every board") << "CPCI";
    }

    void updateCommandsPerBoard()
    {
        QFETCH(QString, configMode);
        ConfigSetting::instance()->configMode = configMode;
        setBoardCount(2);
        UpdateTransport update;
        QVERIFY(update.SetUpdateFile(m_package));
        m_sim->clearRequests();
        QSignalSpy requests(m_sim.get(), &InstrumentSim::requestReceived);
        // Any DeviceUpdate request beyond the two expected ones would make the size check below
        // fail. That check ties the commands to these two calls taken together.
        update.transportResult(false);
        update.transportResult(true);
        QList<InstrumentSim::Request> updates;
        QElapsedTimer clock;
        clock.start();
        // The filtered list is rebuilt from the simulator on every pass, because other request
        // types arrive too. The loop waits at most 20 seconds, in 1-second steps.
        while (updates.size() < 2 && clock.elapsed() < 20000) {
            requests.wait(1000);
            updates.clear();
            for (const auto& r : m_sim->requests())
                if (r.type == quint8(Msg_Type::System) && r.cmd == quint8(Msg_Cmd::DeviceUpdate))
                    updates << r;
        }
        QCOMPARE(updates.size(), 2);
        // Cards are numbered from 1 and commanded in order, even in CPCI mode. Each command
        // carries the remote path that the upload writes to.
        QCOMPARE(int(updates[0].card), 1);
        QCOMPARE(int(updates[1].card), 2);
        QCOMPARE(updates[0].payload, QByteArray("/opt/update/ZynqUpdate.zip"));
        QCOMPARE(updates[1].payload, QByteArray("/opt/update/ZynqUpdate.zip"));
    }

    void cleanupTestCase()
    {
        // The singleton is disconnected before the simulator it talks to is destroyed.
        ProtocolManager::instance()->DisConnectTcp();
        m_sim.reset();
        m_app.reset();
    }

private:
    // The instrument reports `count` boards; the board count comes from its device information.
    void setBoardCount(int count)
    {
        QList<DeviceProfile::Board> boards;
        for (int i = 0; i < count; ++i)
            boards << DeviceProfile::Board{};
        m_sim->profile().boards = boards;
        // Changing the simulator's profile is not enough on its own: a DeviceInfo request must be
        // answered, and the manager's deviceInfo updated, before the new count is visible.
        QSignalSpy info(ProtocolManager::instance(), &ProtocolManager::UpdateDeviceInfo);
        QVERIFY(ProtocolManager::instance()->SendCmd(Msg_Type::System, Msg_Cmd::DeviceInfo, Target_Dev::Device));
        QVERIFY(waitCount(info, 1));
        QCOMPARE(ProtocolManager::instance()->deviceInfo().Boards.size(), count);
    }

    std::unique_ptr<TestAppDir> m_app;
    std::unique_ptr<InstrumentSim> m_sim;
    QString m_package;
};

QTEST_GUILESS_MAIN(tst_FirmwareBoards)
#include "tst_FirmwareBoards.moc"
