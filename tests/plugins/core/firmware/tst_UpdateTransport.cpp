/*
 * Checks the firmware update transport, which takes a zip package, decides from its entry names
 * what kind of update it is and whether it carries a shell script, and then uploads it over FTP on
 * a data thread. Packages are built by a Python script, and uploads go to a local FtpTestServer
 * reached through the NetworkIp set once in initTestCase and the port given by aim. Progress is
 * read in the data thread through direct connections, and the final result arrives through a
 * queued spy. SetUpdateFile must accept a package before UploadUpdateFile can start; the config
 * mode chosen beforehand decides the login and the remote file name.
 */
#include <ConfigSetting.h>
#include <FileLogger.h>
#include <FtpTestServer.h>
#include <TestAppDir.h>
#include <TestFiles.h>
#include <UpdateTransport.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>
#include <QueuedSignalSpy.h>

#include <memory>

// Brings the upload's signals, emitted on worker threads, into the test's thread.
namespace {
// Packs the entries with Python's zipfile ("name/" is a folder entry); `blob` bytes of
// incompressible filler make the package span many chunks; with `exactSize` set an archive
// comment pads the package to exactly that many bytes.
bool makePackage(const QString& path, const QStringList& entries, int blob = 0, int exactSize = 0)
{
    // The archive is built twice when exact is set: once with an empty comment to measure it, then
    // with a comment of exact minus that length in 'x' bytes. The filler comes from Random(1), so
    // both builds have the same body and only the comment differs. For example, a target of 65535
    // and a first build of 1200 bytes gives a 64335-byte comment.
    const QString py = QStringLiteral("import io, os, random, sys, zipfile\n"
                                      "out, blob, exact = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])\n"
                                      "def build(comment):\n"
                                      "    buf = io.BytesIO()\n"
                                      "    with zipfile.ZipFile(buf, 'w', zipfile.ZIP_STORED) as z:\n"
                                      "        for n in sys.argv[4:]:\n"
                                      "            if n.endswith('/'):\n"
                                      "                z.writestr(zipfile.ZipInfo(n), b'')\n"
                                      "            else:\n"
                                      "                z.writestr(n, ('payload of ' + n + '\\n').encode())\n"
                                      "        if blob:\n"
                                      "            z.writestr('blob.bin', random.Random(1).randbytes(blob))\n"
                                      "        z.comment = comment\n"
                                      "    return buf.getvalue()\n"
                                      "data = build(b'')\n"
                                      "if exact:\n"
                                      "    data = build(b'x' * (exact - len(data)))\n"
                                      "open(out, 'wb').write(data)\n");
    // The order is script, output path, blob size, exact size, then the entry names, which the
    // script reads from sys.argv[4:]; ok tells whether Python succeeded.
    return TestFiles::python(QStringList{"-c", py, path, QString::number(blob), QString::number(exactSize)} + entries)
        .ok;
}

// The upload aimed at the FTP server on 127.0.0.1 and the port, with the package chosen.
bool aim(UpdateTransport& update, quint16 port, const QString& package)
{
    update.setFtpPort(port);
    // Returns the package's acceptance so a caller can check the port and the package with one
    // QVERIFY.
    return update.SetUpdateFile(package);
}

} // namespace

class tst_UpdateTransport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // One scratch root serves every test for packages and server folders; cleanupTestCase
        // releases it.
        m_app = std::make_unique<TestAppDir>();
        // The logger exists before any test, so refusedFiles can spy on the messages it logs.
        FileLogger::instance();
        ConfigSetting::instance()->SetInit(ConfigKey::NetworkIp, "127.0.0.1");
    }

    // configMode picks the login and the remote name; uploadsEachKind sets it per row, and
    // clearing it here keeps one row's mode out of the next test.
    void init() { ConfigSetting::instance()->configMode.clear(); }

    void classification_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("shell");
        // Kind codes as the rows show them: control gives 1, frontpanel 2, zynq 3, and 0 means the
        // package is refused.
        QTest::newRow("control") << QStringList{"control"} << true << 1 << false;
        QTest::newRow("frontpanel") << QStringList{"frontpanel"} << true << 2 << false;
        QTest::newRow("zynq") << QStringList{"zynq"} << true << 3 << false;
        // The first matching entry in archive order decides, so zynq before control gives 3 and
        // control before zynq gives 1.
        QTest::newRow("first kind in file order wins") << QStringList{"zynq", "control"} << true << 3 << false;
        QTest::newRow("control before zynq") << QStringList{"control", "zynq"} << true << 1 << false;
        QTest::newRow("case matters") << QStringList{"Control"} << false << 0 << false;
        QTest::newRow("a folder named zynq selects nothing") << QStringList{"zynq/"} << false << 0 << false;
        QTest::newRow("only whole names count") << QStringList{"control/run", "xfrontpanel"} << false << 0 << false;
        // The shell flag is set by any entry ending in lower-case ".sh", whether it comes before
        // or after the kind entry.
        QTest::newRow("script before the kind") << QStringList{"scripts/update.sh", "control"} << true << 1 << true;
        QTest::newRow("script after the kind") << QStringList{"frontpanel", "post.sh"} << true << 2 << true;
        QTest::newRow("short name is no script") << QStringList{"ab", "zynq"} << true << 3 << false;
        QTest::newRow("upper-case suffix is no script") << QStringList{"run.SH", "zynq"} << true << 3 << false;
        QTest::newRow("bare .sh counts") << QStringList{".sh", "zynq"} << true << 3 << true;
        // A script alone sets the shell flag, but with no kind entry the package is still refused.
        QTest::newRow("script without a kind") << QStringList{"update.sh"} << false << 0 << true;
    }

    void classification()
    {
        QFETCH(QStringList, entries);
        QFETCH(bool, accepted);
        QFETCH(int, kind);
        QFETCH(bool, shell);
        const QString path = m_app->root() + "/pkg.zip";
        QVERIFY(makePackage(path, entries));
        UpdateTransport update;
        QCOMPARE(update.SetUpdateFile(path), accepted);
        QCOMPARE(update.getFileType(), kind);
        QCOMPARE(update.getHaveShell(), shell);
        // A refused package can never be uploaded.
        if (!accepted)
            QVERIFY(!update.UploadUpdateFile());
    }

    void refusedFiles()
    {
        UpdateTransport update;
        const QString good = m_app->root() + "/good.zip";
        QVERIFY(makePackage(good, {"control"}));
        QVERIFY(update.SetUpdateFile(good));
        QCOMPARE(update.getFileType(), 1);

        // A refused file drops the package accepted before it.
        QFile empty(m_app->root() + "/empty.zip");
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        // A zero-byte file is no zip, so it is refused and the earlier kind drops to 0.
        QVERIFY(!update.SetUpdateFile(empty.fileName()));
        QCOMPARE(update.getFileType(), 0);
        QVERIFY(!update.UploadUpdateFile());

        QFile cut(m_app->root() + "/cut.zip");
        QFile whole(good);
        QVERIFY(whole.open(QIODevice::ReadOnly) && cut.open(QIODevice::WriteOnly));
        // Dropping the last 3 bytes cuts into the zip's end record, so the archive can no longer
        // be read.
        cut.write(whole.read(whole.size() - 3));
        cut.close();
        // The spy is set up before the truncated file is offered, so the reason logged for the
        // refusal is caught.
        QueuedSignalSpy log(FileLogger::instance(), &FileLogger::MessageLogged);
        QVERIFY(!update.SetUpdateFile(cut.fileName()));
        QVERIFY(!log.isEmpty()); // the reason is in the log
        // Both a path that does not exist and an empty path are refused.
        QVERIFY(!update.SetUpdateFile(m_app->root() + "/missing.zip"));
        QVERIFY(!update.SetUpdateFile(QString()));
    }

    void boardAddresses_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("expected");
        // The offset is added to the last part: 10 plus 2 gives 12.
        QTest::newRow("next addresses") << "192.168.1.10" << 2 << "192.168.1.12";
        QTest::newRow("up to 255") << "10.0.0.250" << 5 << "10.0.0.255";
        // 250 plus 6 gives 256, which is out of range, so the result is an empty string.
        QTest::newRow("past 255") << "10.0.0.250" << 6 << "";
        // Any base that is not four numeric parts gives an empty string.
        QTest::newRow("three parts") << "10.0.0" << 1 << "";
        QTest::newRow("empty part") << "10..0.1" << 1 << "";
        QTest::newRow("not a number") << "10.0.0.x" << 1 << "";
    }

    void boardAddresses()
    {
        QFETCH(QString, base);
        QFETCH(int, offset);
        QFETCH(QString, expected);
        QCOMPARE(UpdateTransport::boardAddress(base, offset), expected);
    }

    void uploadsEachKind_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("configMode");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("remote");
        // Columns are the package's kind entry, the config mode, the password the server expects
        // and the remote path: control goes to SrvUpdate.zip, frontpanel to KeloUpdate.zip and
        // zynq to ZynqUpdate.zip, and CPCI mode logs in with another password.
        QTest::newRow("control unit") << "control"
                                      << ""
                                      << "wyke"
                                      << "/opt/update/SrvUpdate.zip";
        QTest::newRow("front panel") << "frontpanel"
                                     << "PLAYBACK"
                                     << "wyke"
                                     << "/opt/update/KeloUpdate.zip";
        QTest::newRow("control unit of a CPCI instrument") << "control"
                                                           << "CPCI"
                                                           << "mint-oaf"
                                                           << "/opt/update/SrvUpdate.zip";
        QTest::newRow("boards of a CPCI instrument") << "zynq"
                                                     << "CPCI"
                                                     << "mint-oaf"
                                                     << "/opt/update/ZynqUpdate.zip";
    }

    void uploadsEachKind()
    {
        QFETCH(QString, entry);
        QFETCH(QString, configMode);
        QFETCH(QString, password);
        QFETCH(QString, remote);
        // The mode is set before the upload starts, so it applies to this row's transfer.
        ConfigSetting::instance()->configMode = configMode;
        // Each row gets its own server folder; spaces in the data tag become dashes.
        FtpTestServer server(m_app->root() + "/srv-" + QString(QTest::currentDataTag()).replace(' ', '-'),
                             FtpTestServer::Options::loginWith(password));
        QVERIFY(server.isRunning());
        // An old package on the instrument is replaced.
        QDir().mkpath(server.root() + "/opt/update");
        QFile old(server.root() + remote);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old file, at 500000 bytes, is larger than the new package, so sameBytes only passes
        // if the upload replaces it instead of writing over its beginning.
        old.write(QByteArray(500000, 'o'));
        old.close();

        const QString path = m_app->root() + "/" + entry + ".zip";
        // A 300000-byte blob makes the package span five chunks of 65535 bytes, and install.sh
        // sets the shell flag.
        QVERIFY(makePackage(path, {entry, "install.sh"}, 300000));
        UpdateTransport update;
        QVERIFY(aim(update, server.port(), path));
        QVERIFY(update.getHaveShell());
        QueuedSignalSpy result(&update, &UpdateTransport::ftpTransportResult);
        QList<qint64> sent;
        qint64 total = -1;
        // With a direct connection the lambda runs on the data thread at each chunk, before the
        // result signal is queued.
        connect(
            &update, &UpdateTransport::ftpTransportProgress, this,
            [&](qint64 s, qint64 t) {
                sent << s; // the data thread runs one call at a time
                total = t;
            },
            Qt::DirectConnection);
        QVERIFY(update.UploadUpdateFile());
        // The queued result is delivered only while the spy waits in the event loop.
        QVERIFY(result.wait(60000));
        QCOMPARE(result.at(0).at(0).toBool(), true);
        QVERIFY(TestFiles::sameBytes(path, server.root() + remote));
        const qint64 size = QFileInfo(path).size();
        QCOMPARE(total, size);
        // Progress starts at 0 before any byte is sent and ends at the file size. Every step in
        // between is exactly 65535, so only the last chunk may be shorter: for a file of about
        // 300700 bytes the reports are 0, 65535, 131070, 196605, 262140 and then the size.
        QCOMPARE(sent.first(), qint64(0));
        QCOMPARE(sent.last(), size);
        for (int i = 1; i + 1 < sent.size(); ++i)
            QCOMPARE(sent[i] - sent[i - 1], qint64(65535));
        // Once the result has been emitted, the transport no longer counts as uploading.
        QVERIFY(!update.isUploading());
    }

    void packageOfExactlyOneChunk()
    {
        FtpTestServer server(m_app->root() + "/srv-chunk", FtpTestServer::Options::loginWith("wyke"));
        QVERIFY(server.isRunning());
        const QString path = m_app->root() + "/chunk.zip";
        // A package of exactly one full chunk checks that no extra empty chunk is reported after
        // it.
        QVERIFY(makePackage(path, {"control"}, 1000, 65535));
        QCOMPARE(QFileInfo(path).size(), qint64(65535));
        UpdateTransport update;
        QVERIFY(aim(update, server.port(), path));
        QueuedSignalSpy result(&update, &UpdateTransport::ftpTransportResult);
        QList<QPair<qint64, qint64>> progress;
        connect(
            &update, &UpdateTransport::ftpTransportProgress, this,
            [&](qint64 s, qint64 t) { progress << qMakePair(s, t); }, Qt::DirectConnection);
        QVERIFY(update.UploadUpdateFile());
        QVERIFY(result.wait(60000));
        QCOMPARE(result.at(0).at(0).toBool(), true);
        // Exactly two reports are expected: the start at 0 and the single full chunk.
        QCOMPARE(progress, (QList<QPair<qint64, qint64>>{{0, 65535}, {65535, 65535}}));
        QVERIFY(TestFiles::sameBytes(path, server.root() + "/opt/update/SrvUpdate.zip"));
    }

    void failuresAreReported_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("wrong password") << "password";
        QTest::newRow("read-only server") << "readonly";
        QTest::newRow("no server") << "none";
        QTest::newRow("package shrinks during the upload") << "shrink";
    }

    void failuresAreReported()
    {
        QFETCH(QString, what);
        FtpTestServer::Options options;
        // In the wrong-password row the server expects a password other than the one the transport
        // sends outside CPCI mode.
        options.password = what == "password" ? "not-wyke" : "wyke";
        options.readOnly = what == "readonly";
        std::unique_ptr<FtpTestServer> server;
        quint16 port = 0;
        if (what != "none") {
            server = std::make_unique<FtpTestServer>(m_app->root() + "/srv-" + what, options);
            QVERIFY(server->isRunning());
            port = server->port();
        } else {
            // The probe is destroyed at the end of this block, so its port is closed and nothing
            // listens there during the upload.
            QTcpServer probe; // a port that was just free
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        const QString path = m_app->root() + "/fail-" + what + ".zip";
        // A 1 MiB blob gives about sixteen chunks, leaving room for the file to shrink
        // mid-transfer.
        QVERIFY(makePackage(path, {"control"}, 1 << 20));
        UpdateTransport update;
        QVERIFY(aim(update, port, path));
        QueuedSignalSpy result(&update, &UpdateTransport::ftpTransportResult);
        if (what == "shrink") {
            // Between the first chunk and the second the file loses most of its bytes.
            connect(
                &update, &UpdateTransport::ftpTransportProgress, this,
                [path](qint64 sent, qint64) {
                    // The report at 65535 comes after the first chunk, so the file is cut to
                    // 100000 bytes, less than the total already announced, before the rest is
                    // read.
                    if (sent == 65535)
                        QFile::resize(path, 100000);
                },
                Qt::DirectConnection);
        }
        // Starting the upload succeeds in every row; a failure shows only in the result signal.
        QVERIFY(update.UploadUpdateFile());
        QVERIFY(result.wait(60000));
        QCOMPARE(result.at(0).at(0).toBool(), false);
    }

    void oneUploadAtATime()
    {
        FtpTestServer server(m_app->root() + "/srv-busy", FtpTestServer::Options::loginWith("wyke"));
        QVERIFY(server.isRunning());
        const QString path = m_app->root() + "/busy.zip";
        QVERIFY(makePackage(path, {"frontpanel"}, 200000));
        UpdateTransport update;
        QVERIFY(aim(update, server.port(), path));
        QueuedSignalSpy result(&update, &UpdateTransport::ftpTransportResult);
        // The data thread is held at its first chunk while this thread tries to interfere.
        QSemaphore reached, release;
        connect(
            &update, &UpdateTransport::ftpTransportProgress, this,
            [&](qint64 sent, qint64) {
                // The report with sent 0 comes once per upload, so each upload is held exactly
                // once.
                if (sent == 0) {
                    reached.release();
                    release.acquire();
                }
            },
            Qt::DirectConnection);
        QVERIFY(update.UploadUpdateFile());
        // Waits until the data thread sits inside the handler, so the upload is surely in
        // progress.
        QVERIFY(reached.tryAcquire(1, 30000));
        QVERIFY(update.isUploading());
        // While an upload runs, a second upload and a new package are both refused.
        QVERIFY(!update.UploadUpdateFile());
        QVERIFY(!update.SetUpdateFile(path));
        QCOMPARE(update.getFileType(), 2); // the held package is untouched
        // Lets the held data thread go on with the transfer.
        release.release();
        QVERIFY(result.wait(60000));
        QCOMPARE(result.at(0).at(0).toBool(), true);
        QVERIFY(TestFiles::sameBytes(path, server.root() + "/opt/update/KeloUpdate.zip"));
        // And again, from the first byte.
        QVERIFY(QFile::remove(server.root() + "/opt/update/KeloUpdate.zip"));
        // The same object can upload again after a finished upload, and the held handler pauses it
        // again at 0.
        QVERIFY(update.UploadUpdateFile());
        QVERIFY(reached.tryAcquire(1, 30000));
        release.release();
        QVERIFY(result.wait(60000));
        // The second upload's result is the spy's second entry.
        QCOMPARE(result.at(1).at(0).toBool(), true);
        QVERIFY(TestFiles::sameBytes(path, server.root() + "/opt/update/KeloUpdate.zip"));
    }

    // Releases the shared scratch root after the last test.
    void cleanupTestCase() { m_app.reset(); }

private:
    // Owns the scratch directory from initTestCase to cleanupTestCase.
    std::unique_ptr<TestAppDir> m_app;
};

// Runs with a core application and no GUI; the queued spies need its event loop.
QTEST_GUILESS_MAIN(tst_UpdateTransport)
#include "tst_UpdateTransport.moc"
