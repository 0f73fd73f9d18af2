/*
 * Drives the device information page through its static version formatters, a simulated instrument
 * link, update package selection, an FTP upload and the progress display. Each slot builds a fresh
 * page and inspects its named child widgets, while a DialogRecorder captures the dialogs the page
 * raises instead of showing them. Configuration, the protocol manager and the update transport are
 * process-wide singletons. initTestCase points the link at an unused local port and shortens its
 * timers, and cleanup drops the link after every slot. Tests that need an instrument start a
 * simulator and repoint the port themselves; update packages are written as stored ZIP archives by
 * an external Python run.
 */
#include <FirstConnection.h>
#include <TestFiles.h>
#include <UiTestSupport.h>

#include <ConfigSetting.h>
#include <DeviceAbout.h>
#include <FtpTestServer.h>
#include <ProtocolManager.h>
#include <SystemLog.h>
#include <SystemSet2.h>
#include <TcpConnect.h>
#include <TestTime.h>
#include <UpdateTransport.h>
#include <WidgetInput.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest>

#include <memory>

using UiTest::child;

namespace {
// A stored ZIP package made by Python's zipfile, with `blob` bytes of filler.
bool makePackage(const QString& path, const QStringList& entries, int blob = 0)
{
    // The script takes the archive path, the filler size and then the entry names. Each named
    // entry holds a short text, and a nonzero size adds a blob.bin of that many bytes from a fixed
    // seed, so the same call yields the same archive. Stored entries leave the filler
    // uncompressed, so the file is at least that many bytes.
    const QString py = QStringLiteral("import sys, random, zipfile\n"
                                      "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED) as z:\n"
                                      "    for n in sys.argv[3:]:\n"
                                      "        z.writestr(n, ('payload of ' + n).encode())\n"
                                      "    if int(sys.argv[2]):\n"
                                      "        z.writestr('blob.bin', random.Random(1).randbytes(int(sys.argv[2])))\n");
    // Only the run's success flag is returned; its output is not examined.
    return TestFiles::python(QStringList{"-c", py, path, QString::number(blob)} + entries).ok;
}

// Fills a DeviceBoardInfo from software, hardware and FPGA version parts in argument order.
// Through the narrow integer types a caller can pass values such as 255, which a qint8 holds as
// -1.
DeviceBoardInfo board(qint8 sMaj, qint8 sMin, qint16 sBuild, qint32 sRev, qint32 hw, qint8 fMaj, qint8 fMin,
                      qint16 fBuild, qint32 fRev)
{
    DeviceBoardInfo b;
    b.SoftMajor = sMaj;
    b.SoftMinor = sMin;
    b.SoftBuild = sBuild;
    b.SoftRevision = sRev;
    b.HardwareVersion = hw;
    b.FpgaMajor = fMaj;
    b.FpgaMinor = fMin;
    b.FpgaBuild = fBuild;
    b.FpgaRevision = fRev;
    return b;
}
} // namespace

// Each slot constructs its own page as a local, so widget state never carries from one slot to the
// next; what is shared lives in the singletons reached through c, ProtocolManager and
// UpdateTransport.
class tst_DeviceAbout : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestAppDir> m_app;
    // Cached once in initTestCase; every setting the slots change goes through this pointer.
    ConfigSetting* c = nullptr;

    // The page builds its update group disabled and hidden; the tests below reach it as a
    // user would once it is made available.
    static void openUpdateGroup(DeviceAbout& page)
    {
        // Both calls are needed: the tests assert that the send button inside the group is
        // enabled, which a disabled parent group would prevent, and the group is built hidden.
        auto* group = child<QGroupBox>(page, "groupBox_update");
        group->setEnabled(true);
        group->show();
    }

private slots:
    void initTestCase()
    {
        m_app = std::make_unique<TestAppDir>();
        c = ConfigSetting::instance();
        // Short heartbeat and reconnect intervals keep the link's up and down transitions within
        // the tests' waits.
        ProtocolManager::instance()->setHeartbeatInterval(TestTime::ms(100));
        ProtocolManager::instance()->link()->setReconnectInterval(TestTime::ms(100));
        // Nobody listens here unless a test starts the simulator.
        c->SetInit(ConfigKey::NetworkIp, "127.0.0.1");
        c->SetInit(ConfigKey::NetworkPort, "1");
    }
    // Runs after every slot, so the next slot starts without a link.
    void cleanup() { ProtocolManager::instance()->DisConnectTcp(); }

    void versionTexts_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("software");
        QTest::addColumn<QString>("cards");
        // Software parts print in decimal with the build padded to two digits, and FPGA parts
        // print in hexadecimal. The hardware word 0x00020001 shows its low 16 bits, then its high
        // 16 bits, giving V1.2; 0x0010FFFF gives Vffff.10. The short form leaves out each
        // revision.
        QTest::newRow("short") << false << "VA.1.2.03"
                               << "[采集卡 1]\r\n硬件版本:V1.2\r\n软件版本:VA.2.0.07\r\nFPGA:VA.a.1b.0c\r\n\r\n"
                                  "[采集卡 2]\r\n硬件版本:Vffff.10\r\n软件版本:VA.255.9.123\r\nFPGA:VA.0.0.100\r\n\r\n";
        // The full form appends the revisions: 4000000000 held in a qint32 is still shown
        // unsigned, and FPGA revision 255 shows as ff.
        QTest::newRow("full")
            << true << "VA.1.2.03.4000000000"
            << "[采集卡 1]\r\n硬件版本:V1.2\r\n软件版本:VA.2.0.07.9\r\nFPGA:VA.a.1b.0c.ff\r\n\r\n"
               "[采集卡 2]\r\n硬件版本:Vffff.10\r\n软件版本:VA.255.9.123.0\r\nFPGA:VA.0.0.100.10\r\n\r\n";
    }
    void versionTexts()
    {
        QFETCH(bool, full);
        QFETCH(QString, software);
        QFETCH(QString, cards);
        DeviceInfo info;
        info.SoftMajor = 1;
        info.SoftMinor = 2;
        info.SoftBuild = 3;
        // 4000000000 does not fit a qint32 and is stored as its wrapped bit pattern, so the
        // formatter has to read it back as unsigned to give the expected text.
        info.SoftRevision = qint32(4000000000u);
        // Second board: major 255 passed as qint8 is -1 in storage yet must print as 255, and FPGA
        // build 256 needs three hex digits, giving 100.
        info.Boards << board(2, 0, 7, 9, 0x00020001, 10, 27, 12, 255)
                    << board(qint8(255), 9, 123, 0, 0x0010FFFF, 0, 0, 256, 16);
        info.BoardNum = 2;
        QCOMPARE(DeviceAbout::softwareVersionText(info, full), software);
        QCOMPARE(DeviceAbout::cardVersionText(info, full), cards);
        // A default DeviceInfo has no boards and yields an empty card text in both forms.
        QCOMPARE(DeviceAbout::cardVersionText(DeviceInfo(), full), QString());
        // The PC version has a fixed VB.1.2.11 prefix; the full form appends the given build stamp
        // after a dot.
        QCOMPARE(DeviceAbout::pcVersionText("20250811", full), QString(full ? "VB.1.2.11.20250811" : "VB.1.2.11"));
    }

    void buildDateFromTheCompilerText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QDate>("date");
        // The rows use the layout of the compiler's __DATE__ text: month abbreviation, day and
        // year, including a day padded with a blank instead of a zero.
        QTest::newRow("two-digit day") << QByteArray("Aug 11 2025") << QDate(2025, 8, 11);
        QTest::newRow("blank-padded day") << QByteArray("Jan  1 2026") << QDate(2026, 1, 1);
        QTest::newRow("december") << QByteArray("Dec 31 2024") << QDate(2024, 12, 31);
    }
    void buildDateFromTheCompilerText()
    {
        QFETCH(QByteArray, text);
        QFETCH(QDate, date);
        QCOMPARE(DeviceAbout::parseBuildDate(text.constData()), date);
        // Independent of the row: this binary's build stamp is eight characters, and its build
        // date and time form a valid value.
        QCOMPARE(DeviceAbout::GetBuildVersion().size(), 8);
        QVERIFY(DeviceAbout::GetBuildDateTime().isValid());
    }

    void pageHoldsSettingsAndLogAndHidesTheUpdateGroup()
    {
        // The setting is set before the page is built and cleared before shortPage is built, and
        // each page shows the form in force when it was built.
        c->SetInit(ConfigKey::ShowFullVersion, true);
        AfterFirstConnection<DeviceAbout> page;
        QVERIFY(page.fullVersion());
        QCOMPARE(child<QLabel>(page, "label_Pc_Version")->text(), "VB.1.2.11." + DeviceAbout::GetBuildVersion());
        QCOMPARE(page.GetSystemSet2()->parentWidget(), child<QGroupBox>(page, "groupBox_3"));
        QCOMPARE(page.systemLog()->parentWidget(), child<QGroupBox>(page, "groupBox_4"));
        // Its log shows the results of the address and custom-band settings.
        emit ProtocolManager::instance()->SetIPSuccess(false, QString());
        emit ProtocolManager::instance()->SetCustomFreq(1);
        QVERIFY(page.systemLog()->textBrowser()->toPlainText().endsWith(
            "设置IP地址、子网掩码、网关失败!!\n写入自定义频段失败"));
        // The page is shown first so that isVisible reflects the group's own hidden state and not
        // that of an unshown window.
        page.show();
        QVERIFY(!child<QGroupBox>(page, "groupBox_update")->isVisible());
        QVERIFY(!child<QGroupBox>(page, "groupBox_update")->isEnabled());
        // No device information has arrived, so these labels show a placeholder.
        for (const char* name : {"label_DeviceSN", "label_Soft_Version", "label_BoardCount"})
            QCOMPARE(child<QLabel>(page, name)->text(), QStringLiteral("--"));
        // Setting an empty QVariant turns the full form off for pages built afterwards.
        c->SetInit(ConfigKey::ShowFullVersion, QVariant());
        DeviceAbout shortPage;
        QCOMPARE(child<QLabel>(shortPage, "label_Pc_Version")->text(), QStringLiteral("VB.1.2.11"));
    }

    void deviceInformationFromTheSimulatorIsShown()
    {
        // The Test preset supplies the serial number, software version and card count that the
        // labels are compared with.
        InstrumentSim sim(InstrumentSim::Preset::Test);
        // Port 0 lets the system choose a free port, which is then written to configuration so
        // that the page built below connects to the simulator.
        QVERIFY(sim.listen(QHostAddress::LocalHost, 0));
        // Changes the second card's hardware word, so the dialog shows V1.2 for card 2 against the
        // preset's V3.0 for card 1.
        sim.profile().boards[1].hardware = 0x00020001;
        c->SetInit(ConfigKey::NetworkPort, sim.port());
        // The spy is created before the page so that it counts the first NetSuccess, when the link
        // comes up; the later drop brings the count to two.
        QSignalSpy link(ProtocolManager::instance(), &ProtocolManager::NetSuccess);
        UiTest::DialogRecorder dialogs;
        AfterFirstConnection<DeviceAbout> page;
        QVERIFY(UiTest::waitCount(link, 1));
        // Device information is requested explicitly, and the labels are read once
        // UpdateDeviceInfo has fired.
        QSignalSpy info(ProtocolManager::instance(), &ProtocolManager::UpdateDeviceInfo);
        ProtocolManager::instance()->SendCmd(Msg_Type::System, Msg_Cmd::DeviceInfo, Target_Dev::Device);
        QVERIFY(UiTest::waitCount(info, 1));
        QCOMPARE(child<QLabel>(page, "label_DeviceSN")->text(), QStringLiteral("KELO-SIM01"));
        QCOMPARE(child<QLabel>(page, "label_Soft_Version")->text(), QStringLiteral("VA.1.2.03"));
        QCOMPARE(child<QLabel>(page, "label_BoardCount")->text(), QStringLiteral("4"));
        // The hardware button opens one dialog listing every card. Unlike the cardVersionText
        // results above, its text has no blank line after the last card.
        QTest::mouseClick(child<QPushButton>(page, "pushButton_showHardVer"), Qt::LeftButton);
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests.at(0).title, QStringLiteral("硬件版本信息"));
        QCOMPARE(dialogs.requests.at(0).type, 3);
        QCOMPARE(dialogs.requests.at(0).text,
                 QStringLiteral("[采集卡 1]\r\n硬件版本:V3.0\r\n软件版本:VA.2.0.01\r\nFPGA:VA.5.6.07\r\n\r\n"
                                "[采集卡 2]\r\n硬件版本:V1.2\r\n软件版本:VA.2.0.01\r\nFPGA:VA.5.6.07"));

        // A left double click on the controller caption asks for the plug-in versions.
        QTest::mouseDClick(child<QLabel>(page, "label_controlver"), Qt::RightButton);
        // The right-button double click just before must ask for nothing, which the count of
        // exactly one request below confirms.
        QTest::mouseDClick(child<QLabel>(page, "label_controlver"), Qt::LeftButton);
        QVERIFY(UiTest::waitRequest(sim, Msg_Type::System, Msg_Cmd::ServerPluginVersion));
        // Counts requests with raw type 1 and command 17 among everything the simulator received.
        // Exactly one means that neither the right-button double click nor a repeat added another.
        int asked = 0;
        for (const auto& r : sim.requests())
            asked += r.type == 1 && r.cmd == 17;
        QCOMPARE(asked, 1);
        // Without the link the double click says why nothing is asked.
        ProtocolManager::instance()->DisConnectTcp();
        // The drop emits NetSuccess again, bringing the spy to two, and only then is the double
        // click retried.
        QVERIFY(UiTest::waitCount(link, 2));
        QTest::mouseDClick(child<QLabel>(page, "label_controlver"), Qt::LeftButton);
        QCOMPARE(dialogs.requests.size(), 2);
        QCOMPARE(dialogs.requests.at(1).text, QStringLiteral("设备未连接，无法查询插件版本"));
    }

    void choosingAPackage_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("kind");
        // The kind label follows the entries: control, zynq or frontpanel names the target, and
        // frontpanel wins when control is also present. Whether a .sh entry exists decides if the
        // no-script suffix is added.
        QTest::newRow("control with script") << QStringList{"control", "run.sh"} << ".zip"
                                             << "控制卡更新包";
        QTest::newRow("zynq without script") << QStringList{"zynq"} << ".zip"
                                             << "采集卡更新包(无脚本)";
        QTest::newRow("front panel, upper-case suffix") << QStringList{"frontpanel", "control"} << ".ZIP"
                                                        << "前面板更新包(无脚本)";
        QTest::newRow("folder named control does not count") << QStringList{"control/", "zynq", "a.sh"} << ".zip"
                                                             << "采集卡更新包";
    }
    void choosingAPackage()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, suffix);
        QFETCH(QString, kind);
        UiTest::DialogRecorder dialogs;
        AfterFirstConnection<DeviceAbout> page;
        openUpdateGroup(page);
        // The data tag becomes the file name, so each row writes its own archive; the upper-case
        // row checks that the suffix test ignores case.
        const QString path = m_app->root() + "/" + QTest::currentDataTag() + suffix;
        QVERIFY(makePackage(path, entries));
        page.CheckUpdateFile(path);
        // A valid package raises no dialog, fills the path field and enables the send button.
        QVERIFY(dialogs.requests.isEmpty());
        QCOMPARE(child<QLineEdit>(page, "lineEdit_update_file")->text(), path);
        QCOMPARE(child<QLabel>(page, "label_updatetype")->text(), kind);
        QVERIFY(child<QPushButton>(page, "pushButton_update")->isEnabled());
    }

    void refusedPackages()
    {
        UiTest::DialogRecorder dialogs;
        AfterFirstConnection<DeviceAbout> page;
        openUpdateGroup(page);
        auto* field = child<QLineEdit>(page, "lineEdit_update_file");
        auto* send = child<QPushButton>(page, "pushButton_update");
        auto* kind = child<QLabel>(page, "label_updatetype");
        // A good package is accepted first, so the refusals below can be seen to leave its kind
        // label and send button unchanged.
        const QString good = m_app->root() + "/good.zip";
        QVERIFY(makePackage(good, {"control"}));
        page.CheckUpdateFile(good);
        QCOMPARE(kind->text(), QStringLiteral("控制卡更新包(无脚本)"));

        // A path that is no ZIP file clears the field, keeps the kind and the button.
        QFile text(m_app->root() + "/notes.txt");
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.close();
        // An existing text file, a ZIP name that does not exist and an empty path each raise one
        // dialog of type 2 and empty the field.
        for (const QString& bad : {text.fileName(), m_app->root() + "/missing.zip", QString()}) {
            dialogs.requests.clear();
            page.CheckUpdateFile(bad);
            QCOMPARE(dialogs.requests.size(), 1);
            QCOMPARE(dialogs.requests.at(0).type, 2);
            QCOMPARE(dialogs.requests.at(0).title, QStringLiteral("无效的更新包"));
            QCOMPARE(dialogs.requests.at(0).text, QStringLiteral("请选择正确ZIP格式的更新包"));
            QCOMPARE(field->text(), QString());
            QCOMPARE(kind->text(), QStringLiteral("控制卡更新包(无脚本)"));
            QVERIFY(send->isEnabled());
        }
        // With the field emptied and the button still enabled, sending reports in a dialog of type
        // 1 that the update ZIP could not be opened.
        dialogs.requests.clear();
        send->click();
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests.at(0).type, 1);
        QCOMPARE(dialogs.requests.at(0).text, QStringLiteral("打开更新ZIP包失败"));

        // A wrong package: a ZIP name over bytes that are no archive, or one without a kind entry.
        QFile junk(m_app->root() + "/junk.zip");
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("this is not an archive");
        junk.close();
        const QString noKind = m_app->root() + "/nokind.zip";
        QVERIFY(makePackage(noKind, {"readme.txt"}));
        // Unlike the refusals above, these files carry a ZIP name, and refusing them also disables
        // the send button.
        for (const QString& wrong : {junk.fileName(), noKind}) {
            dialogs.requests.clear();
            page.CheckUpdateFile(wrong);
            QCOMPARE(dialogs.requests.size(), 1);
            QCOMPARE(dialogs.requests.at(0).text, QStringLiteral("请选择正确ZIP格式的更新包"));
            QVERIFY(!send->isEnabled());
        }
        // The service forgot the package accepted before.
        QCOMPARE(UpdateTransport::instance()->getFileType(), 0);
    }

    void droppedFilesUseTheFirstPath()
    {
        UiTest::DialogRecorder dialogs;
        AfterFirstConnection<DeviceAbout> page;
        openUpdateGroup(page);
        // The blank in the file name makes the dropped text a percent-encoded URL, so the page
        // must turn it back into a local path to match first.
        const QString first = m_app->root() + "/drop one.zip";
        QVERIFY(makePackage(first, {"zynq"}));
        auto* field = child<QLineEdit>(page, "lineEdit_update_file");
        // The dropped text holds two CRLF-terminated URLs. The second names a file that does not
        // exist, and the empty dialog list shows it was never checked.
        QVERIFY(WidgetInput::dropText(field, field,
                                      QUrl::fromLocalFile(first).toString() + "\r\n"
                                          + QUrl::fromLocalFile("/elsewhere/b.zip").toString() + "\r\n"));
        QVERIFY(dialogs.requests.isEmpty());
        QCOMPARE(field->text(), first);
        QCOMPARE(child<QLabel>(page, "label_updatetype")->text(), QStringLiteral("采集卡更新包(无脚本)"));
    }

    void firmwareUploadToAnFtpServer()
    {
        // The server's files live under the test directory, so the uploaded copy can be read back
        // after the transfer.
        FtpTestServer server(m_app->root() + "/ftp", FtpTestServer::Options::loginWith("wyke"));
        QVERIFY(server.isRunning());
        c->configMode = QString();
        // The transport singleton is pointed at the test server's port before the page exists; the
        // page's upload goes through it.
        UpdateTransport::instance()->setFtpPort(server.port());
        UiTest::DialogRecorder dialogs;
        AfterFirstConnection<DeviceAbout> page;
        openUpdateGroup(page);
        const QString path = m_app->root() + "/firmware.zip";
        // The filler makes the archive about 200000 bytes, so the upload carries real volume and
        // the progress must still end at 100.
        QVERIFY(makePackage(path, {"control", "install.sh"}, 200000));
        page.CheckUpdateFile(path);
        auto* send = child<QPushButton>(page, "pushButton_update");
        QVERIFY(send->isEnabled());

        // Attached before the click, so a result emitted while the upload runs is not missed.
        QueuedSignalSpy result(UpdateTransport::instance(), &UpdateTransport::ftpTransportResult);
        send->click();
        // One upload at a time.
        QVERIFY(!send->isEnabled());
        // Allows up to a minute for the transfer; the result's first argument must be true.
        QVERIFY(result.wait(60000));
        QCoreApplication::processEvents(); // the page's queued slots
        QCOMPARE(result.at(0).at(0).toBool(), true);
        QCOMPARE(child<QProgressBar>(page, "progressBar")->value(), 100);
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests.at(0).type, 3);
        QCOMPARE(dialogs.requests.at(0).title, QStringLiteral("上传结果"));
        QCOMPARE(dialogs.requests.at(0).text, QStringLiteral("发送更新包成功，等待设备更新"));
        // The package is stored on the server as opt/update/SrvUpdate.zip, whatever its local
        // name, and must match the local file byte for byte.
        QFile uploaded(server.root() + "/opt/update/SrvUpdate.zip");
        QVERIFY(uploaded.open(QIODevice::ReadOnly));
        QFile original(path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        QVERIFY(uploaded.readAll() == original.readAll());
        // The button is enabled again once the result has been handled.
        QVERIFY(send->isEnabled());
    }

    void progressInPercent_data()
    {
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("percent");
        // The percentage is truncated, not rounded: 2 of 3 gives 66, not 67, and 0 of 3 gives 0.
        QTest::newRow("nothing yet") << qint64(0) << qint64(3) << 0;
        QTest::newRow("half") << qint64(50000) << qint64(100000) << 50;
        QTest::newRow("two of three") << qint64(2) << qint64(3) << 66;
        // 3 GiB and 4 GiB do not fit a 32-bit int, so the computation must keep 64-bit values to
        // reach 75.
        QTest::newRow("beyond 2 GiB") << qint64(3) * 1024 * 1024 * 1024 << qint64(4) * 1024 * 1024 * 1024 << 75;
    }
    void progressInPercent()
    {
        QFETCH(qint64, sent);
        QFETCH(qint64, total);
        QFETCH(int, percent);
        AfterFirstConnection<DeviceAbout> page;
        // Called directly with byte counts; no transfer is running.
        page.UpdateTransportProgress(sent, total);
        QCOMPARE(child<QProgressBar>(page, "progressBar")->value(), percent);
    }
};

QTEST_MAIN(tst_DeviceAbout)
#include "tst_DeviceAbout.moc"
