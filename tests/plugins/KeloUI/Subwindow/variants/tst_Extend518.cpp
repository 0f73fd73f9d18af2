/*
 * Tests the Extend518 extension panel against ExtProtocolDevice, a simulated instrument listening
 * on loopback. It checks what goes on the wire, how replies become labels, models and ephemeris
 * views, and how unanswered or short replies are reported. No dialog ever opens: DialogRecorder
 * captures every request, boxes() keeps message boxes and questions in order, and the respond hook
 * answers questions from m_answer and save dialogs from m_saveAs. init gives each test a new
 * device and panel; the panel binds a local port the system picks and sends to the device's port,
 * while the recorder, the UTC time zone and the app directory last for the whole run. Some tests
 * add an InstrumentSim so the panel and the control link reach one instrument, and deliver hands
 * replies straight to the decoder without the network.
 */
#include <LinkTest.h>
#include <QueuedSignalSpy.h>
#include <UiTestSupport.h>

#include <CollectHandler.h>
#include <ConfigSetting.h>
#include <ExtProtocolDevice.h>
#include <Extend518.h>
#include <InstrumentSim.h>
#include <LinkLifecycle.h>
#include <ProtocolManager.h>
#include <RecordAssist.h>
#include <RecordHandler.h>
#include <RunStatus.h>
#include <TestTime.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include <ctime>
#include <memory>

using UiTest::child;

namespace {
QByteArray hex(const char* text)
{
    // Spaces are removed first, so frames can be written as space-separated bytes.
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A B3I record of 210 bytes for satellite `sat`, with its sequence number and mean anomaly.
QByteArray b3i(quint16 sat, quint8 seq, const char* meanAnomaly = "3F E0 00 00 00 00 00 00")
{
    QByteArray r(210, '\0');
    // Byte 0 is the record marker, byte 1 the sequence number and bytes 2 and 3 the satellite,
    // high byte first; the views print these back, as ephemerisSetsMergeBySatellite checks.
    r[0] = char(0xC4);
    r[1] = char(seq);
    r[2] = char(sat >> 8);
    r[3] = char(sat & 0xFF);
    // 0x0384 = 900, shown as the week.
    r.replace(4, 2, hex("03 84"));
    // Eight bytes of a big-endian IEEE double: the default 3F E0 followed by zeros is 0.5, and 3F
    // F0 followed by zeros is 1.0, as the views print them.
    r.replace(10, 8, hex(meanAnomaly));
    // A final 1, shown as the validity field.
    r.replace(206, 4, hex("00 00 00 01"));
    return r;
}
} // namespace

// The extension panel against the simulated instrument's extension port on loopback.
class tst_Extend518 : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestAppDir> m_app;
    std::unique_ptr<ExtProtocolDevice> m_dev;
    // Reset before m_dev in cleanup, so the panel is gone before the device it talks to.
    std::unique_ptr<Extend518> m_panel;
    std::unique_ptr<UiTest::DialogRecorder> m_dialogs;
    // The answer the respond hook gives to a question: No picks the second button and anything
    // else the first. init sets it back to Yes.
    int m_answer = QMessageBox::Yes;
    // Chooses the export's output file from the dialog's caption and folder; none: cancelled.
    std::function<QString(const QString& caption, const QString& directory)> m_saveAs;

    // The panel's boxes and its questions, in order.
    QList<DialogSeam::Request> boxes() const
    {
        // Questions are kept even when their kind is not Box, as long as they are marked
        // destructive.
        QList<DialogSeam::Request> out;
        for (const auto& r : m_dialogs->requests)
            if (r.kind == DialogSeam::Request::Box || r.destructive)
                out << r;
        return out;
    }
    static Extend518::Box::Kind kind(const DialogSeam::Request& box)
    {
        // Destructive requests count as questions whatever their icon; the rest are told apart by
        // icon, and anything neither critical nor warning counts as information.
        if (box.destructive)
            return Extend518::Box::Question;
        if (box.icon == QMessageBox::Critical)
            return Extend518::Box::Critical;
        return box.icon == QMessageBox::Warning ? Extend518::Box::Warning : Extend518::Box::Information;
    }

    void click(const char* name) { QTest::mouseClick(child<QPushButton>(*m_panel, name), Qt::LeftButton); }
    QString text(const char* label) { return child<QLabel>(*m_panel, label)->text(); }

    // Waits until the instrument has taken `count` requests in all.
    bool waitRequests(int count)
    {
        // Each spy wait lasts up to 10 s, and the loop keeps going while requests arrive; one
        // quiet wait with the count still short returns false.
        QSignalSpy spy(m_dev.get(), &ExtProtocolDevice::requestReceived);
        while (m_dev->requests().size() < count) {
            if (!spy.wait(TestTime::ms(10000)))
                return false;
        }
        return true;
    }
    bool waitBoxes(int count)
    {
        // Counts every box recorded so far in this test, so callers pass their earlier count plus
        // the new ones.
        return QTest::qWaitFor([&] { return boxes().size() >= count; }, 10000);
    }
    // Command codes of every request the device has taken since init, in the order they arrived.
    QList<int> codes() const
    {
        QList<int> out;
        for (const auto& r : m_dev->requests())
            out << r.code;
        return out;
    }
    // Asks the state and waits until the panel has shown it.
    void synchronise()
    {
        const int before = boxes().size();
        // The state request makes the panel show a box with its result, so one new box marks the
        // reply as decoded.
        click("pushButton_netcheck");
        QVERIFY(waitBoxes(before + 1));
        QCOMPARE(boxes().last().text, QStringLiteral("通信成功"));
    }
    void refreshRecords()
    {
        const int before = m_dev->requests().size();
        click("pushButton_getrecord");
        QVERIFY(waitRequests(before + 1));
        // Waits for the row count to match the device's list, which is decoded some time after the
        // request arrives.
        QTRY_COMPARE_WITH_TIMEOUT(m_panel->recordModel()->rowCount(), m_dev->records.size(), TestTime::ms(10000));
    }
    // A reply handed to the decoder as the cutter would.
    void deliver(COST code, const QByteArray& payload)
    {
        // Emitting the panel's own signal reaches its decoder without a datagram, so payloads that
        // no device would send can be tried.
        emit m_panel->PostCmdResult(code, payload);
        // Runs queued handlers, so their effects can be checked as soon as deliver returns.
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        qputenv("TZ", "UTC");
        // TZ is set and tzset called before any panel exists, so times formatted from record
        // names, such as 20250810105912, match the UTC strings the tests expect.
        tzset();
        m_app = std::make_unique<TestAppDir>();
        // Points the control link at loopback, where InstrumentSim listens in the tests that use
        // it.
        ConfigSetting::instance()->SetInit(ConfigKey::NetworkIp, "127.0.0.1");
        m_dialogs = std::make_unique<UiTest::DialogRecorder>();
        m_dialogs->respond = [this](const DialogSeam::Request& r) -> DialogSeam::Answer {
            if (r.kind == DialogSeam::Request::SaveFile)
                return m_saveAs ? m_saveAs(r.title, r.directory) : QString();
            // Only a question, with m_answer set to No, gets 1; every other box gets 0.
            return kind(r) == Extend518::Box::Question && m_answer == QMessageBox::No ? 1 : 0;
        };
    }
    void cleanupTestCase() { m_dialogs.reset(); }

    void init()
    {
        // The recorder outlives each test, so its log is cleared here; otherwise boxes() would
        // also count earlier tests' boxes.
        m_dialogs->requests.clear();
        m_saveAs = nullptr;
        m_answer = QMessageBox::Yes;
        m_dev = std::make_unique<ExtProtocolDevice>();
        // The device takes a free loopback port, which is read back below as the panel's remote
        // port.
        QVERIFY(m_dev->listen(QHostAddress::LocalHost, 0));
        m_panel = std::make_unique<Extend518>();
        // Local port 0 lets the panel bind any free port.
        child<QLineEdit>(*m_panel, "lineEdit_localport")->setText("0");
        child<QLineEdit>(*m_panel, "lineEdit_remoteport")->setText(QString::number(m_dev->port()));
        // Showing the panel binds it; the check that follows relies on this.
        m_panel->show();
        QVERIFY(m_panel->isBound());
    }
    void cleanup()
    {
        m_panel.reset();
        m_dev.reset();
    }

    void bindsWhenShownAndTogglesWithItsButton()
    {
        auto* bind = child<QPushButton>(*m_panel, "pushButton_bind");
        // While bound, the button offers to unbind.
        QCOMPARE(bind->text(), QStringLiteral("取消绑定"));
        QCOMPARE(m_panel->windowTitle(), QStringLiteral("扩展协议"));
        // Before any reply, every value not yet known reads the same, none blank.
        for (const char* value : {"label_status", "label_check", "label_free", "label_total", "label_recordcount"})
            QCOMPARE(text(value), QStringLiteral("--"));
        click("pushButton_bind");
        QVERIFY(!m_panel->isBound());
        QCOMPARE(bind->text(), QStringLiteral("绑定"));
        // Unbound, a request goes nowhere.
        QSignalSpy sent(m_panel.get(), &Extend518::udp_send);
        click("pushButton_netcheck");
        QCOMPARE(sent.count(), 1);
        click("pushButton_bind");
        QVERIFY(m_panel->isBound());
        QCOMPARE(bind->text(), QStringLiteral("取消绑定"));
        click("pushButton_volume");
        QVERIFY(waitRequests(1));
        // Capacity is code 19, and it is the device's first request.
        QCOMPARE(m_dev->requests().first().code, quint8(19));
    }

    void requestsAsTheyGoOnTheWire_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("frame");
        // Each row gives the whole frame, start bytes to trailer, so any change in framing or
        // checksum shows up.
        QTest::newRow("state") << "netcheck" << hex("10 02 00 10 02");
        QTest::newRow("capacity") << "volume" << hex("10 02 13 23 02");
        QTest::newRow("forwarding start") << "transport" << hex("10 02 11 11 FF 00 00 00 00 20 14");
        QTest::newRow("collection stop") << "stoprecord" << hex("10 02 12 00 00 00 00 00 22 02");
        // 60 = 0x3C follows code 0x17.
        QTest::newRow("power slider at 60") << "slider" << hex("10 02 17 3C 27 3E");
        // The next value replaces the last: a move while one waits goes out too.
        QTest::newRow("power slider moved twice within a wait") << "slider twice" << hex("10 02 17 3C 27 3E");
        // 300 = 0x012C: only 0x2C goes out, after the time 5 sent as 05.
        QTest::newRow("pulse count 300 cut to a byte") << "pulse" << hex("10 02 21 05 2C 5D 07");
        // Width 1000 goes as 03 E8 and count 300 as 01 2C, two bytes each.
        QTest::newRow("pulse set, count 300 in two bytes")
            << "setpulse" << hex("10 02 23 00 00 00 00 00 00 03 E8 01 2C 47 07");
    }
    void requestsAsTheyGoOnTheWire()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, frame);
        // The pulse fields are filled for every row; only the pulse rows read them.
        child<QLineEdit>(*m_panel, "lineEdit_pulse_width")->setText("1000");
        child<QLineEdit>(*m_panel, "lineEdit_pulse_count")->setText("300");
        child<QLineEdit>(*m_panel, "lineEdit_pulse_time")->setText("5");
        const bool twice = action == "slider twice";
        if (twice) {
            // The power code gets no answer, so the request for 30 is still waiting when 60 is
            // set.
            m_dev->faults().silentCodes = {quint8(COST_SetPower)};
            child<QSlider>(*m_panel, "horizontalSlider_power")->setValue(30);
        }
        if (action.startsWith("slider"))
            child<QSlider>(*m_panel, "horizontalSlider_power")->setValue(60);
        else
            click(qPrintable("pushButton_" + action));
        // Two requests, 30 then 60; the last one must carry 60.
        QVERIFY(waitRequests(twice ? 2 : 1));
        QCOMPARE(m_dev->requests().last().raw.toHex(' '), frame.toHex(' '));
        // None of these requests shows a box on success.
        QVERIFY(boxes().isEmpty());
        if (action.startsWith("slider")) {
            // Label and device both end at the last slider value.
            QCOMPARE(text("label_power_attenuation"), QStringLiteral("60 dB"));
            QCOMPARE(m_dev->power, quint8(60));
        }
    }

    // The panel has a link of its own: an instrument that does not answer on the control link
    // is named, and the panel's requests still go out.
    void theControlLinksWordIsShownAndNothingTurnedOff()
    {
        auto* note = child<QLabel>(*m_panel, "label_controlLink");
        // Hidden until the control link reports trouble.
        QVERIFY(!note->isVisible());
        // The health signal is emitted directly on the shared LinkLifecycle; no control link is
        // involved.
        emit LinkLifecycle::instance()->healthChanged(LinkLifecycle::Health::NotAnswering);
        QVERIFY(note->isVisible());
        QVERIFY(note->text().startsWith(QStringLiteral("控制链路：设备无应答。")));
        // The panel's own state request still gets its answer while the note shows.
        synchronise();
        emit LinkLifecycle::instance()->healthChanged(LinkLifecycle::Health::Answering);
        QVERIFY(!note->isVisible());
    }

    void stateReports_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("recordButton");
        QTest::newRow("idle") << 1 << "空闲中" << true;
        QTest::newRow("collecting") << 2 << "采集中" << false;
        QTest::newRow("playing back") << 3 << "回放中" << false;
        QTest::newRow("forwarding") << 4 << "转发中" << false;
        // Out-of-range modes are kept by deviceMode but leave the label at its placeholder.
        QTest::newRow("mode 0 is stored, display kept") << 0 << "--" << true;
        QTest::newRow("mode 5 is stored, display kept") << 5 << "--" << true;
    }
    void stateReports()
    {
        QFETCH(int, mode);
        QFETCH(QString, label);
        QFETCH(bool, recordButton); // inside the record group, which playback and forwarding disable
        // The device reports this mode in its state reply.
        m_dev->mode = qint8(mode);
        synchronise();
        QCOMPARE(m_panel->deviceMode(), mode);
        QCOMPARE(text("label_status"), label);
        QCOMPARE(child<QPushButton>(*m_panel, "pushButton_record")->isEnabled(), recordButton);
        // By the labels above, modes 2 to 4 are collecting, playing back and forwarding; in each
        // of them playback and delete-all are disabled.
        const bool busy = mode >= 2 && mode <= 4;
        QCOMPARE(child<QPushButton>(*m_panel, "pushButton_playback")->isEnabled(), !busy);
        QCOMPARE(child<QPushButton>(*m_panel, "pushButton_delete_2")->isEnabled(), !busy);
        // Stop is disabled only while collecting, which has its own stop button.
        QCOMPARE(child<QPushButton>(*m_panel, "pushButton_stoptp")->isEnabled(), mode != 2);
        // Playback and forwarding disable the whole record group, so the record button inside it
        // reads as disabled too.
        QCOMPARE(child<QWidget>(*m_panel, "groupBox_record")->isEnabled(), mode != 3 && mode != 4);
    }

    void transportFaultsStillDeliverTheReply_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("split reply") << 0;
        QTest::newRow("garbage before the reply") << 1;
        QTest::newRow("two replies in one datagram") << 2;
        QTest::newRow("bad checksum is not checked") << 3;
    }
    void transportFaultsStillDeliverTheReply()
    {
        QFETCH(int, fault);
        auto& f = m_dev->faults();
        // One fault per row, each applied by the device to its replies.
        f.split = fault == 0;
        f.garbage = fault == 1 ? hex("AA 55 10 00 02") : QByteArray();
        f.coalesce = fault == 2;
        f.badChecksum = fault == 3;
        // 5 has two bits set, and two faults are listed, each ending in a semicolon.
        m_dev->faultWord = 5;
        m_dev->mode = 1;
        click("pushButton_devicecheck");
        // Polled, because under these faults a reply can take more than one datagram.
        QTRY_COMPARE_WITH_TIMEOUT(text("label_check"), QStringLiteral("射频异常;校准异常;"), TestTime::ms(10000));
        if (fault == 2) {
            // The state report that rode along is decoded too.
            QVERIFY(waitBoxes(1));
            QCOMPARE(text("label_status"), QStringLiteral("空闲中"));
        }
    }

    void collectionStartsAndStops()
    {
        auto* name = child<QLineEdit>(*m_panel, "lineEdit_recordname");
        auto* box = child<QCheckBox>(*m_panel, "checkBox");
        // Current time is ticked by default, which locks the number field.
        QVERIFY(box->isChecked());
        QVERIFY(!name->isEnabled());
        box->setChecked(false);
        name->setText("1754823552"); // 68 98 7B 80
        click("pushButton_record");
        QVERIFY(waitBoxes(1));
        // FF, then the number, high byte first.
        QCOMPARE(m_dev->requests().first().payload.toHex(' '), QByteArray("ff 68 98 7b 80"));
        QCOMPARE(boxes().last().text, QStringLiteral("启动采集成功，记录编号:1754823552"));
        // codes() below holds no state request (code 0), so mode 2 comes from the start's own
        // answer.
        QCOMPARE(m_panel->deviceMode(), 2);
        QCOMPARE(text("label_status"), QStringLiteral("采集中"));
        QVERIFY(!child<QPushButton>(*m_panel, "pushButton_record")->isEnabled());
        QVERIFY(child<QPushButton>(*m_panel, "pushButton_stoprecord")->isEnabled());

        click("pushButton_stoprecord");
        QVERIFY(waitBoxes(2));
        QCOMPARE(boxes().last().text, QStringLiteral("停止采集成功"));
        // After the box: the record list, then the capacity.
        QVERIFY(waitRequests(4));
        // Start, stop, then the record list (20) and the capacity (19), both asked after the
        // stop's box.
        QCOMPARE(codes(), (QList<int>{18, 18, 20, 19}));
        // Polled, since capacity is asked last.
        QTRY_COMPARE_WITH_TIMEOUT(text("label_total"), QStringLiteral("3.000 TB"), TestTime::ms(10000));
        QCOMPARE(text("label_free"), QStringLiteral("1.500 GB"));
        QCOMPARE(m_panel->recordModel()->rowCount(), 1);
        // The time column is the record number read as UTC seconds: 1754823552 is 2025-08-10
        // 10:59:12.
        QCOMPARE(m_panel->recordModel()->item(0, 1)->text(), QStringLiteral("20250810105912"));
        // Back to idle after the stop, again without a state request.
        QCOMPARE(text("label_status"), QStringLiteral("空闲中"));
    }

    void collectionNamesAreChecked()
    {
        m_dev->records = {1700000000u};
        // The panel's list must hold 1700000000 before the duplicate can be caught.
        refreshRecords();
        child<QCheckBox>(*m_panel, "checkBox")->setChecked(false);
        // The spy is made after the refresh, so any send it counts comes from the refused presses.
        QSignalSpy sent(m_panel.get(), &Extend518::udp_send);
        child<QLineEdit>(*m_panel, "lineEdit_recordname")->setText("1700000000");
        click("pushButton_record");
        // The number field keeps its number once 当前时间 is off: the refusal says how to get a new one.
        QCOMPARE(
            boxes().last().text,
            QStringLiteral(
                "记录编号重复：设备上已有记录 1700000000。\n勾选“当前时间”取当前时间为新的记录编号，或输入其他编号"));
        QCOMPARE(kind(boxes().last()), Extend518::Box::Critical);
        child<QLineEdit>(*m_panel, "lineEdit_recordname")->setText("0");
        click("pushButton_record");
        // 0 is refused on its own, apart from duplicates.
        QCOMPARE(boxes().last().text, QStringLiteral("记录编号不能等于 0"));
        // Both refusals happen before anything is sent.
        QCOMPARE(sent.count(), 0);
    }

    void recordNameAndTimeFollowEachOther()
    {
        auto* name = child<QLineEdit>(*m_panel, "lineEdit_recordname");
        auto* time = child<QLineEdit>(*m_panel, "lineEdit_recordtime");
        auto* box = child<QCheckBox>(*m_panel, "checkBox");
        // Whatever the panel filled in when it started.
        const QString lastName = name->text();
        const QString lastTime = time->text();
        QVERIFY(!lastName.isEmpty());
        box->setChecked(false);
        // Unticking unlocks both fields and keeps what they held.
        QVERIFY(name->isEnabled());
        QVERIFY(time->isEnabled());
        QCOMPARE(name->text(), lastName);
        QCOMPARE(time->text(), lastTime);

        name->clear();
        QTest::keyClicks(name, "0123");
        // Typing 0123 keeps 123 without the leading zero; 123 s after the epoch is 00:02:03 on
        // 1970-01-01, written into the time field as the name changes.
        QCOMPARE(name->text(), QStringLiteral("123"));
        QCOMPARE(time->text(), QStringLiteral("19700101000203"));
        // A whole new time (as pasted) right after: the name follows it.
        time->setText("20240101000000");
        // 2024-01-01 00:00:00 UTC is 1704067200 s.
        QCOMPARE(name->text(), QStringLiteral("1704067200"));
        time->setText("2024-01-01");
        // A time that does not parse gives 4294967295, the largest quint32.
        QCOMPARE(name->text(), QStringLiteral("4294967295"));
        // Editing the name writes the time back, so each field follows the other.
        name->setText("1704067200");
        QCOMPARE(time->text(), QStringLiteral("20240101000000"));

        box->setChecked(true);
        QVERIFY(!name->isEnabled());
        // Ticking again replaces the name with the current time in seconds, within 5 s.
        QVERIFY(qAbs(qint64(name->text().toUInt()) - QDateTime::currentSecsSinceEpoch()) < 5);
    }

    // The panel and the control link reach one instrument: whichever starts a run, both say it
    // runs, whether or not the instrument reports the change on the control link; a record
    // collected through the panel is listed, and the capacity is the boards' together.
    void panelAndControlLinkShowOneInstrument_data()
    {
        QTest::addColumn<bool>("quiet");
        QTest::newRow("the instrument reports the change") << false;
        QTest::newRow("the instrument stays quiet") << true;
    }
    void panelAndControlLinkShowOneInstrument()
    {
        QFETCH(bool, quiet);
        // A second simulated instrument serves the control link, and serveExtension ties m_dev to
        // it, so both ports reach one model.
        InstrumentSim sim(InstrumentSim::Preset::Test);
        QVERIFY(sim.listen(QHostAddress::LocalHost, 0));
        sim.faults().quietElsewhereRuns = quiet;
        // Stopping a collection adds a record to the catalogue, found below by its number.
        sim.handler<CollectHandler>(3)->model().recordOnStop = true;
        sim.serveExtension(*m_dev);
        // The control link must be up before the panel acts.
        QVERIFY(UiTest::connectTo(sim, UiTest::State));
        QCOMPARE(RunStatus::CurrentStatus(), SystemState::Idle);
        child<QCheckBox>(*m_panel, "checkBox")->setChecked(false);
        child<QLineEdit>(*m_panel, "lineEdit_recordname")->setText("1754823552");
        click("pushButton_record");
        QVERIFY(waitBoxes(1));
        QCOMPARE(text("label_status"), QStringLiteral("采集中"));
        // The control link's run state follows the panel's start within 10 s.
        QTRY_COMPARE_WITH_TIMEOUT(RunStatus::CurrentStatus(), SystemState::Collecting, TestTime::ms(10000));
        click("pushButton_stoprecord");
        QVERIFY(waitBoxes(2));
        QTRY_COMPARE_WITH_TIMEOUT(RunStatus::CurrentStatus(), SystemState::Idle, TestTime::ms(10000));
        auto* catalogue = sim.handler<RecordHandler>(2);
        QVERIFY(catalogue->find(1754823552u));
        // The panel's count must match the catalogue's own size, including any records the preset
        // already held.
        QTRY_COMPARE_WITH_TIMEOUT(text("label_recordcount"), QString::number(catalogue->records().size()),
                                  TestTime::ms(10000));
        quint64 total = 0;
        // Board totals are in MB; dividing by 1048576 gives TB, printed with three decimals as the
        // panel does.
        for (const DeviceProfile::Board& b : sim.profile().boards)
            total += b.diskTotalMb;
        QTRY_COMPARE_WITH_TIMEOUT(text("label_total"), QStringLiteral("%1 TB").arg(total / 1048576.0, 0, 'f', 3),
                                  TestTime::ms(10000));
        // A run the control link learns of (a page's start) is the panel's too.
        RunStatus::instance()->slot_GlobalStatus(SystemState::Forwarding);
        QCOMPARE(text("label_status"), QStringLiteral("转发中"));
        QCOMPARE(m_panel->deviceMode(), 4);
        RunStatus::instance()->slot_GlobalStatus(SystemState::Idle);
        QCOMPARE(text("label_status"), QStringLiteral("空闲中"));
        // Disconnects the control link so the next test starts without it.
        UiTest::disconnect();
    }

    // A start, a delete or a format whose answer is lost is settled by its check; what the check
    // settles reaches the one run state and the one record list, as an answer in time does.
    void checkedChangesReachTheControlLink_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("lost");        // the code whose answer is lost
        QTest::addColumn<QString>("settled"); // how what its check found is told
        const QString listed = QStringLiteral("设备未及时应答，已重新获取记录列表：\n");
        // A lost start is settled by asking the state; deletes are settled by fetching the list
        // again.
        QTest::newRow("start") << "pushButton_record" << int(COST_Record) << "设备未及时应答，已查询设备状态：采集中";
        QTest::newRow("delete") << "pushButton_delete" << int(COST_DeleteRecord) << listed;
        QTest::newRow("delete all") << "pushButton_delete_2" << int(COST_Format) << listed;
    }
    void checkedChangesReachTheControlLink()
    {
        QFETCH(QString, button);
        QFETCH(int, lost);
        QFETCH(QString, settled);
        InstrumentSim sim(InstrumentSim::Preset::Test);
        QVERIFY(sim.listen(QHostAddress::LocalHost, 0));
        // The control link is told nothing unasked: only the PC's own questions show the change.
        sim.faults().quietElsewhereRuns = true;
        sim.serveExtension(*m_dev);
        QVERIFY(UiTest::connectTo(sim, UiTest::State));
        auto* catalogue = sim.handler<RecordHandler>(2);
        // Two records on the simulator, known to the control link's RecordAssist list and to the
        // panel before the lost request.
        for (quint32 name : {1700000000u, 1700000600u}) {
            RecordHandler::SimRecord r;
            r.name = r.startTime = name;
            r.duration = 10;
            r.bands = {1};
            catalogue->add(r);
        }
        RecordAssist* list = RecordAssist::instance();
        QSignalSpy listed(list, &RecordAssist::RecordListReady);
        // Fills RecordAssist from the simulator and waits for its ready signal.
        list->SeachRecord();
        QVERIFY(listed.wait(TestTime::ms(10000)));
        QCOMPARE(list->Records.size(), 2);
        synchronise();
        click("pushButton_getrecord");
        QTRY_COMPARE_WITH_TIMEOUT(m_panel->recordModel()->rowCount(), catalogue->records().size(), TestTime::ms(10000));
        // The short timeout is set after setup, so only the lost request times out quickly.
        m_panel->setReplyTimeout(TestTime::ms(300));
        m_dev->faults().silentCodes = {quint8(lost)};
        // A start needs a number that is not the current time, a single delete needs a current
        // row, and delete-all needs neither.
        if (lost == COST_Record) {
            child<QCheckBox>(*m_panel, "checkBox")->setChecked(false);
            child<QLineEdit>(*m_panel, "lineEdit_recordname")->setText("1754823552");
        } else if (lost == COST_DeleteRecord) {
            auto* table = child<QTableView>(*m_panel, "tableView");
            table->setCurrentIndex(m_panel->recordModel()->index(0, 0));
        }
        click(qPrintable(button));
        // The box only has to start with settled; for deletes, a list of results follows.
        QTRY_VERIFY_WITH_TIMEOUT(boxes().last().text.startsWith(settled), TestTime::ms(10000));
        if (lost == COST_Record) {
            QTRY_COMPARE_WITH_TIMEOUT(RunStatus::CurrentStatus(), SystemState::Collecting, TestTime::ms(10000));
            // Sets the shared run state back to idle after the check found the instrument
            // collecting.
            RunStatus::instance()->slot_GlobalStatus(SystemState::Idle);
        } else {
            // The control link's list and the panel's both reach the simulator's count once the
            // check is done.
            QTRY_COMPARE_WITH_TIMEOUT(list->Records.size(), catalogue->records().size(), TestTime::ms(10000));
            QCOMPARE(m_panel->recordModel()->rowCount(), catalogue->records().size());
        }
        UiTest::disconnect();
    }

    void playbackForwardingAndStop()
    {
        m_dev->records = {1700000000u, 1700000600u};
        synchronise();
        refreshRecords();
        // Column 0 holds the number as text and as a uint under UserRole + 1; column 1 holds it as
        // UTC time.
        QCOMPARE(m_panel->recordModel()->item(1, 0)->text(), QStringLiteral("1700000600"));
        QCOMPARE(m_panel->recordModel()->item(1, 1)->text(), QStringLiteral("20231114222320"));
        QCOMPARE(m_panel->recordModel()->item(1, 0)->data(Qt::UserRole + 1).toUInt(), 1700000600u);
        // Rows can be checked, so several can be deleted in one run.
        QVERIFY(m_panel->recordModel()->item(1, 0)->isCheckable());
        QCOMPARE(text("label_recordcount"), QStringLiteral("2"));

        QSignalSpy sent(m_panel.get(), &Extend518::udp_send);
        // "停止" in idle sends nothing.
        click("pushButton_stoptp");
        QCOMPARE(sent.count(), 0);
        click("pushButton_playback");
        // With no current row the press is refused with a box and nothing is sent.
        QCOMPARE(boxes().last().text, QStringLiteral("未选择需要回放的记录"));
        QCOMPARE(sent.count(), 0);

        auto* table = child<QTableView>(*m_panel, "tableView");
        // Selecting row 1 picks 1700000600 as the record to play.
        table->setCurrentIndex(m_panel->recordModel()->index(1, 0));
        const int before = boxes().size();
        click("pushButton_playback");
        QVERIFY(waitBoxes(before + 1));
        QCOMPARE(boxes().last().text, QStringLiteral("启动回放成功，记录编号:1700000600"));
        QCOMPARE(m_panel->deviceMode(), 3);
        // Stop acts on the run in progress: playback here, forwarding below.
        click("pushButton_stoptp");
        QVERIFY(waitBoxes(before + 2));
        QCOMPARE(boxes().last().text, QStringLiteral("停止回放成功"));
        click("pushButton_transport");
        QVERIFY(waitBoxes(before + 3));
        QCOMPARE(boxes().last().text, QStringLiteral("启动转发成功"));
        QCOMPARE(text("label_status"), QStringLiteral("转发中"));
        click("pushButton_stoptp");
        QVERIFY(waitBoxes(before + 4));
        QCOMPARE(boxes().last().text, QStringLiteral("停止转发成功"));
        QList<QByteArray> payloads;
        for (const auto& r : m_dev->requests())
            if (r.code == 17)
                payloads << r.payload.toHex(' ');
        QCOMPARE(payloads, (QList<QByteArray>{"aa ff 65 53 f3 58", "aa 00 00 00 00 00", "11 ff 00 00 00 00",
                                              "11 00 00 00 00 00"}));
    }

    void unknownResultsAreReported_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("playback result 01") << 17 << hex("AA 01 00 00 00 00") << "回放错误"
                                            << "未知的回放响应结果";
        QTest::newRow("forwarding result 05") << 17 << hex("11 05 00 00 00 00") << "转发错误"
                                              << "未知的转发响应结果";
        QTest::newRow("kind 22 whatever the result") << 17 << hex("22 FF 00 00 00 00") << "转发回放错误"
                                                     << "未知的设备模式";
        QTest::newRow("collection result 07") << 18 << hex("07 00 00 00 00") << "采集错误"
                                              << "未知的采集响应结果";
        // Code 193 is reported as a command error without any request opened for it.
        QTest::newRow("command error") << 193 << hex("17") << "命令执行失败"
                                       << "命令执行错误";
    }
    void unknownResultsAreReported()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, payload);
        QFETCH(QString, title);
        QFETCH(QString, message);
        m_dev->mode = 1;
        // The synchronise box is the first of the two boxes awaited below.
        synchronise();
        // A start or stop's result acts only as the answer of the one open.
        m_dev->faults().silentCodes = {quint8(code)};
        // The device stays silent on this code, so the only answer is the delivered one;
        // sendPlaybackCmd and sendRecordCmd open the request it answers.
        if (code == COST_Playback)
            m_panel->sendPlaybackCmd(0xAA, 0xFF, 1);
        else if (code == COST_Record)
            m_panel->sendRecordCmd(0xFF, 1);
        deliver(COST(code), payload);
        QVERIFY(waitBoxes(2));
        QCOMPARE(kind(boxes().last()), Extend518::Box::Critical);
        QCOMPARE(boxes().last().title, title);
        QCOMPARE(boxes().last().text, message);
        // An unknown result leaves mode 1 and its label as they were.
        QCOMPARE(m_panel->deviceMode(), 1);
        QCOMPARE(text("label_status"), QStringLiteral("空闲中"));
    }

    void recordListsOfEveryCount()
    {
        // Starts from three rows, so the empty reply below has to clear them.
        m_dev->records = {5u, 6u, 7u};
        refreshRecords();
        m_dev->records.clear();
        click("pushButton_getrecord");
        QTRY_COMPARE_WITH_TIMEOUT(m_panel->recordModel()->rowCount(), 0, TestTime::ms(10000));
        QCOMPARE(text("label_recordcount"), QStringLiteral("0"));
        // Count 1, then one name; each is four bytes, high byte first.
        deliver(COST_GetRecords, hex("00 00 00 01 00 00 00 09"));
        QCOMPARE(m_panel->recordModel()->rowCount(), 1);
        // FF FF FF FE read as a signed count is -2: no rows, and the label shows the count as
        // sent.
        deliver(COST_GetRecords, hex("FF FF FF FE"));
        QCOMPARE(m_panel->recordModel()->rowCount(), 0);
        QCOMPARE(text("label_recordcount"), QStringLiteral("-2"));
        // More names announced than carried: only those carried become rows.
        deliver(COST_GetRecords, hex("00 00 00 05 00 00 00 01 00 00 00 02"));
        QCOMPARE(m_panel->recordModel()->rowCount(), 2);
        QCOMPARE(text("label_recordcount"), QStringLiteral("5"));
        // Short payloads of fixed-size replies are not read.
        deliver(COST_GetVolume, hex("00 00 04"));
        deliver(COST_GetPulse, hex("0F"));
        QCOMPARE(text("label_free"), QStringLiteral("--"));
        QCOMPARE(text("label_p_leap"), QString());
    }

    void deleteRuns_data()
    {
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<int>("missing"); // record the instrument no longer has, -1 none
        QTest::addColumn<int>("answer");
        // Records the device still holds afterwards, out of 10, 11 and 12.
        QTest::addColumn<QList<quint32>>("left");
        QTest::addColumn<QString>("message");
        // Whether the list and capacity are asked for after the run.
        QTest::addColumn<bool>("refreshed");
        // of the first delete: its answer "lost", "error" or "late"; "checking": lost, and the
        // lists too until the next press; "check lost": lost with the lists, then they come; "cut";
        // "stale list": a list asked before the run answers after it, as the refresh's answer
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("next"); // the last box after a second press, on the first row left
        // Checked 10 and 12 are deleted; the list asked for afterwards gets no answer and times
        // out with its own box.
        QTest::newRow("list reply lost: the run is told at the list's own time-out")
            << QList<int>{0, 2} << -1 << int(QMessageBox::Yes) << QList<quint32>{11}
            << "获取记录列表：设备未应答，结果未知" << true << QString() << QString();
        // Each delete whose answer is lost is told by the list asked at once; the next goes then.
        // Every one of the run told so, its end tells nothing more.
        QTest::newRow("answer lost: the list tells it, and the next goes")
            << QList<int>{0, 2} << -1 << int(QMessageBox::Yes) << QList<quint32>{11}
            << "设备未及时应答，已重新获取记录列表：\n12 已删除" << false << "lost" << QString();
        // Nothing checked, so current row 11 is deleted and answered with an error; the second
        // press deletes row 0, record 10, leaving 11 and 12.
        QTest::newRow("command error ends the run, the next delete goes through")
            << QList<int>{} << -1 << int(QMessageBox::Yes) << QList<quint32>{11, 12} << "命令执行错误\n记录 11 未删除"
            << false << "error"
            << "删除成功，记录数:2";
        // The list asked at once tells it; the late answer after it is a stray, nor does the run's
        // end tell it again, and the next delete is told by its own answer.
        QTest::newRow("late answer after its check: not told again, the next delete is its own")
            << QList<int>{} << -1 << int(QMessageBox::Yes) << QList<quint32>{12}
            << "设备未及时应答，已重新获取记录列表：\n11 已删除" << false << "late"
            << "删除成功，记录数:1";
        // 11's request never reached the instrument. While its check waits no delete goes out:
        // a press from elsewhere is told why, and the list tells 11 once it comes.
        QTest::newRow("a delete pressed while one is checked: not sent, told why")
            << QList<int>{} << -1 << int(QMessageBox::Yes) << QList<quint32>{12}
            << "未能获取记录列表，以下请求的结果未知：\n删除记录 11" << false << "checking"
            << "设备未及时应答，已重新获取记录列表：\n11 仍在设备上";
        // The list of the check is lost too: told unknown once, the list asked again until it
        // comes, and the next delete is told by its own answer.
        QTest::newRow("check unanswered: told unknown, asked again until a list comes")
            << QList<int>{} << -1 << int(QMessageBox::Yes) << QList<quint32>{12}
            << "未能获取记录列表，以下请求的结果未知：\n删除记录 11" << false << "check lost"
            << "设备未及时应答，已重新获取记录列表：\n11 已删除";
        // 10's answer is lost along with the lists, so 12 is never sent and is named as unsent;
        // once lists return, 10 is reported deleted and the next press removes 11, the first row
        // left.
        QTest::newRow("check unanswered in a run: told unknown with the records not sent")
            << QList<int>{0, 2} << -1 << int(QMessageBox::Yes) << QList<quint32>{12}
            << "未能获取记录列表，以下请求的结果未知：\n删除记录 10\n以下记录未发送：\n12" << false << "check lost"
            << "设备未及时应答，已重新获取记录列表：\n10 已删除";
        // Unbinding at 100 ms, well inside the 3000 ms timeout, ends the run while 10 is waiting.
        QTest::newRow("link dropped while a delete waits: told unknown, the rest unsent")
            << QList<int>{0, 2} << -1 << int(QMessageBox::Yes) << QList<quint32>{11, 12}
            << "删除记录 10：连接已断开，结果未知\n其余 1 条记录未删除" << false << "cut" << QString();
        QTest::newRow("a list older than the delete is asked again, not shown")
            << QList<int>{} << -1 << int(QMessageBox::Yes) << QList<quint32>{10, 12} << "删除成功，记录数:2" << false
            << "stale list" << QString();
        QTest::newRow("two checked, confirmed") << QList<int>{0, 2} << -1 << int(QMessageBox::Yes) << QList<quint32>{11}
                                                << "删除成功，记录数:1" << true << QString() << QString();
        QTest::newRow("second of three fails")
            << QList<int>{0, 1, 2} << 1 << int(QMessageBox::Yes) << QList<quint32>{12} << "选择的记录有误，请刷新后重试"
            << false << QString() << QString();
        QTest::newRow("question answered no")
            << QList<int>{1} << -1 << int(QMessageBox::No) << QList<quint32>{10, 11, 12}
            << "是否确认删除选中的 1 条记录？" << false << QString() << QString();
        QTest::newRow("none checked takes the current row")
            << QList<int>{} << -1 << int(QMessageBox::Yes) << QList<quint32>{10, 12} << "删除成功，记录数:2" << true
            << QString() << QString();
        QTest::newRow("current row, question answered no")
            << QList<int>{} << -1 << int(QMessageBox::No) << QList<quint32>{10, 11, 12} << "是否确认删除记录 11？"
            << false << QString() << QString();
    }
    void deleteRuns()
    {
        QFETCH(QList<int>, checked);
        QFETCH(int, missing);
        QFETCH(int, answer);
        QFETCH(QList<quint32>, left);
        QFETCH(QString, message);
        QFETCH(bool, refreshed);
        QFETCH(QString, fault);
        QFETCH(QString, next);
        m_dev->records = {10u, 11u, 12u};
        synchronise();
        refreshRecords();
        for (int row : checked)
            m_panel->recordModel()->item(row, 0)->setCheckState(Qt::Checked);
        // Row 1, record 11, is current in every row, but it is used only when nothing is checked.
        child<QTableView>(*m_panel, "tableView")->setCurrentIndex(m_panel->recordModel()->index(1, 0));
        if (missing >= 0)
            m_dev->records.removeAll(quint32(10 + missing));
        m_answer = answer;
        // This row is picked out by its message alone.
        const bool listLost = message == "获取记录列表：设备未应答，结果未知";
        if (listLost) {
            // The capacity answers, the list does not: the list's own wait tells, at its time.
            m_dev->faults().silentCodes = {quint8(COST_GetRecords)};
            m_panel->setReplyTimeout(TestTime::ms(300));
        }
        auto& f = m_dev->faults();
        // silentCodes drop the answer, errorCodes answer with an error, and holdUntilNext holds
        // one answer back until the next request.
        if (fault == "lost" || fault == "cut")
            f.silentCodes = {quint8(COST_DeleteRecord)};
        else if (fault == "checking" || fault == "check lost")
            f.silentCodes = {quint8(COST_DeleteRecord), quint8(COST_GetRecords)};
        else if (fault == "error")
            f.errorCodes = {quint8(COST_DeleteRecord)};
        else if (fault == "late")
            f.holdUntilNext[quint8(COST_DeleteRecord)] = 1;
        else if (fault == "stale list")
            f.holdUntilNext[quint8(COST_GetRecords)] = 1;
        if (!fault.isEmpty())
            m_panel->setReplyTimeout(TestTime::ms(fault == "cut" ? 3000 : 300));
        if (fault == "stale list") {
            // The held list times out here; its answer arrives later, after the delete, as a stale
            // list.
            click("pushButton_getrecord");
            QTRY_COMPARE(boxes().last().text, QStringLiteral("获取记录列表：设备未应答，结果未知"));
        }
        if (fault == "cut")
            QTimer::singleShot(TestTime::ms(100), m_panel.get(), [this] { click("pushButton_bind"); });
        const int before = m_dev->requests().size();
        click("pushButton_delete");
        // A run that deleted everything says so with the count the panel shows.
        QTRY_COMPARE(boxes().last().text, message);
        if (listLost) {
            // The run ended in success before the list timed out, and capacity was still answered.
            QCOMPARE(boxes().at(boxes().size() - 2).text, QStringLiteral("删除成功"));
            QCOMPARE(text("label_free").isEmpty(), false);
            QCOMPARE(m_dev->records, left);
            // The confirmed records left the list without it.
            QCOMPARE(m_panel->recordModel()->rowCount(), 1);
            QCOMPARE(m_panel->recordModel()->item(0, 0)->text(), QStringLiteral("11"));
            QCOMPARE(text("label_recordcount"), QStringLiteral("1"));
            return;
        }
        if (fault == "lost" || fault == "late" || fault.contains("check"))
            QVERIFY(QTest::qWaitFor(
                [&] {
                    for (const auto& b : boxes())
                        if (b.text.startsWith(QStringLiteral("记录 1")))
                            return b.text.contains(QStringLiteral("：设备未及时应答，正在核对…"));
                    return false;
                },
                0));
        if (!next.isEmpty()) {
            // The run is over: the next press deletes the first row left, answered as its own.
            f.errorCodes.clear();
            if (fault == "checking") {
                // 11's delete never reached the device, so it still holds 11 and 12.
                m_dev->records = {11u, 12u};
                auto* button = child<QPushButton>(*m_panel, "pushButton_delete");
                QVERIFY(!button->isEnabled());
                QCOMPARE(button->toolTip(), QStringLiteral("正在核对…"));
                // A direct request is refused while the check is open, and nothing reaches the
                // device.
                QVERIFY(!m_panel->sendDeleteRecord(12));
                QCOMPARE(boxes().last().text, QStringLiteral("上一次请求尚未结束（正在核对…），本次未发送"));
                QCOMPARE(m_dev->records, (QList<quint32>{11, 12}));
            }
            if (fault.contains("check")) {
                // The lists come back: the check asked again tells the delete, once.
                const int told = boxes().size();
                // Lists are answered again, so the open check is asked again and settles.
                f.silentCodes.clear();
                QTRY_COMPARE(boxes().last().text, next);
                // Exactly one box for the settled delete.
                QCOMPARE(boxes().size(), told + 1);
                // A delete its check found not done is a warning.
                QCOMPARE(kind(boxes().last()), next.contains(QStringLiteral("仍在设备上"))
                                                   ? Extend518::Box::Warning
                                                   : Extend518::Box::Information);
                // Once the check is done, the button comes back, and the next press gets the
                // question and then the result.
                QTRY_VERIFY(child<QPushButton>(*m_panel, "pushButton_delete")->isEnabled());
                child<QTableView>(*m_panel, "tableView")->setCurrentIndex(m_panel->recordModel()->index(0, 0));
                click("pushButton_delete");
                QTRY_COMPARE(boxes().last().text, QStringLiteral("删除成功，记录数:%1").arg(left.size()));
                QCOMPARE(boxes().size(), told + 3); // the question, then the result
                QCOMPARE(m_dev->records, left);
                return;
            }
            child<QTableView>(*m_panel, "tableView")->setCurrentIndex(m_panel->recordModel()->index(0, 0));
            click("pushButton_delete");
            QTRY_COMPARE(boxes().last().text, next);
            // No box reports a late answer as a change made after the timeout.
            for (const auto& b : boxes())
                QVERIFY(!b.text.contains(QStringLiteral("设备在超时后")));
            QCOMPARE(m_panel->recordModel()->rowCount(), left.size());
            QCOMPARE(m_dev->records, left);
            return;
        }
        if (fault == "cut") {
            // Unbinding closed the link: the box is titled as a disconnection, and the list still
            // shows all three rows because no answer or list came.
            QVERIFY(!m_panel->isBound());
            QCOMPARE(boxes().last().title, QStringLiteral("连接已断开"));
            QCOMPARE(m_panel->recordModel()->rowCount(), 3);
            return;
        }
        if (fault == "lost" || fault == "stale list") {
            // The check's list (the fresh one) shows what the instrument holds.
            QTRY_COMPARE(m_panel->recordModel()->rowCount(), left.size());
            QCOMPARE(m_dev->records, left);
            return;
        }
        if (refreshed) {
            // One delete per checked row, or one for the current row, then the list and capacity,
            // which are codes 20 and 19.
            QVERIFY(waitRequests(before + checked.size() + (checked.isEmpty() ? 1 : 0) + 2));
            QCOMPARE(codes().mid(codes().size() - 2), (QList<int>{20, 19}));
            QCOMPARE(text("label_recordcount"), QString::number(left.size()));
        }
        QCOMPARE(m_dev->records, left);
        // Runs that stopped early or were refused ask for no list.
        if (!refreshed)
            QVERIFY(!codes().mid(before).contains(20));
    }

    void refusedUnlessIdle_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("delete") << "pushButton_delete";
        QTest::newRow("delete all") << "pushButton_delete_2";
        QTest::newRow("address change") << "pushButton";
    }
    void refusedUnlessIdle()
    {
        QFETCH(QString, button);
        // No state reported yet: mode 0.
        QSignalSpy sent(m_panel.get(), &Extend518::udp_send);
        // A valid address, so the refusal can only come from the mode.
        child<QLineEdit>(*m_panel, "txt_IP")->setText("10.0.0.7");
        click(qPrintable(button));
        // The refusal is the only box, with no question before it.
        QCOMPARE(boxes().size(), 1);
        QCOMPARE(boxes().last().title, QStringLiteral("执行失败"));
        QCOMPARE(boxes().last().text, QStringLiteral("当前不为空闲状态，请手动同步状态确认空闲后操作"));
        QCOMPARE(sent.count(), 0);
    }

    void deleteAllThenRefresh_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("confirmed") << int(QMessageBox::Yes);
        QTest::newRow("question answered no") << int(QMessageBox::No);
    }
    void deleteAllThenRefresh()
    {
        QFETCH(int, answer);
        m_answer = answer;
        m_dev->records = {1u, 2u};
        synchronise();
        QSignalSpy sent(m_panel.get(), &Extend518::udp_send);
        // No list has been fetched since init, so the panel has no count.
        click("pushButton_delete_2");
        // Until the panel's list came, the question does not guess a count.
        QCOMPARE(
            boxes().at(1).text,
            QStringLiteral(
                "是否确认清空设备上的所有记录？\n设备上的记录条数未知（记录列表尚未获取），将全部删除，无法恢复。\n"
                "电脑上的本地记录副本不受影响。"));
        // Box 0 is synchronise's and box 1 the question; answering no sends nothing.
        if (answer == QMessageBox::No) {
            QCOMPARE(sent.count(), 0);
            return;
        }
        QVERIFY(waitBoxes(3));
        QCOMPARE(boxes().last().text, QStringLiteral("格式化成功"));
        QVERIFY(waitRequests(4));
        // State, format (25), then the record list and capacity after the success box.
        QCOMPARE(codes(), (QList<int>{0, 25, 20, 19}));
        QVERIFY(m_dev->records.isEmpty());
    }

    void addressChange()
    {
        synchronise();
        auto* ip = child<QLineEdit>(*m_panel, "txt_IP");
        // 256 is out of range for an octet.
        ip->setText("10.0.0.256");
        click("pushButton");
        QCOMPARE(boxes().last().text, QStringLiteral("IP不合法"));
        ip->setText("10.0.0.7");
        click("pushButton");
        // Mask and gateway are filled in from the address: a /24 mask and .1 on the same network.
        QCOMPARE(child<QLineEdit>(*m_panel, "txt_NetMask")->text(), QStringLiteral("255.255.255.0"));
        QCOMPARE(child<QLineEdit>(*m_panel, "txt_Gateway")->text(), QStringLiteral("10.0.0.1"));
        // Synchronise, the invalid-address box, then the success box.
        QVERIFY(waitBoxes(3));
        QCOMPARE(boxes().last().text,
                 QStringLiteral("修改IP成功，设备重启后生效。\n本软件不能重启设备：请给设备断电后重新上电。"));
        // Code 0x18, then address, mask and gateway, four bytes each, high byte first.
        QCOMPARE(m_dev->requests().last().raw.toHex(' '),
                 hex("10 02 18 0A 00 00 07 FF FF FF 00 0A 00 00 01 31 15").toHex(' '));
        // A mask that is no address goes out as 0.
        child<QLineEdit>(*m_panel, "txt_NetMask")->setText("mask");
        click("pushButton");
        // State, the first change, and this one.
        QVERIFY(waitRequests(3));
        // An unparsable mask is sent as 0, while the gateway stays 10.0.0.1.
        QCOMPARE(m_dev->mask, 0u);
        QCOMPARE(m_dev->gateway, 0x0A000001u);
    }

    void timingAndLeapSecond()
    {
        // Week 03 84 = 900 and seconds 00 01 E2 40 = 123456; date bytes 19 0C 03 read 25-12-03.
        // The four-byte values 15 and 10000 are shown in tenths, as 1.5 and 1000.0.
        m_dev->timing = hex("0F 03 84 00 01 E2 40 19 0C 03 07 05 09 00 00 00 0F 19 0C 03 07 05 0A 00 00 27 10");
        // Current 00 12 = 18, next FF FF = -1, date 19 08 01 = 25-08-01, and 00 00 03 E8 = 1000.
        m_dev->leap = hex("00 12 FF FF 19 08 01 00 00 03 E8");
        click("pushButton_pulse");
        QTRY_COMPARE_WITH_TIMEOUT(text("label_p_leap"), QStringLiteral("负闰秒"), TestTime::ms(10000));
        QCOMPARE(text("label_p_bdweek"), QStringLiteral("900"));
        QCOMPARE(text("label_p_bdsec"), QStringLiteral("123456"));
        QCOMPARE(text("label_p_utc_date"), QStringLiteral("25-12-03"));
        // Hours are not zero-padded.
        QCOMPARE(text("label_p_utc_time"), QStringLiteral("7:05:09"));
        QCOMPARE(text("label_p_utc_day_sec"), QStringLiteral("1.5"));
        QCOMPARE(text("label_p_utc_time_2"), QStringLiteral("7:05:10"));
        QCOMPARE(text("label_p_utc_day_sec_2"), QStringLiteral("1000.0"));
        click("pushButton_leapsecond");
        QTRY_COMPARE_WITH_TIMEOUT(text("label_l_current"), QStringLiteral("18"), TestTime::ms(10000));
        QCOMPARE(text("label_l_next"), QStringLiteral("-1"));
        QCOMPARE(text("label_l_utc_date"), QStringLiteral("25-08-01"));
        QCOMPARE(text("label_l_sec"), QStringLiteral("1000"));
        child<QLineEdit>(*m_panel, "lineEdit_pulse_width")->setText("20");
        child<QLineEdit>(*m_panel, "lineEdit_pulse_count")->setText("3");
        click("pushButton_setpulse");
        // A successful setting shows one box naming the values sent.
        QVERIFY(waitBoxes(1));
        QCOMPARE(boxes().last().title, QStringLiteral("设置成功"));
        QCOMPARE(boxes().last().text, QStringLiteral("对时脉冲设置成功\n宽度:20 个数:3"));
    }

    void ephemerisSetsMergeBySatellite()
    {
        auto* combo = child<QComboBox>(*m_panel, "comboBox_civil");
        auto* view = child<QPlainTextEdit>(*m_panel, "plainTextEdit_eph_civil");
        // Sent out of satellite order, with sequence numbers 1 to 3.
        m_dev->b3i = {b3i(3, 1), b3i(1, 2), b3i(2, 3)};
        click("pushButton_eph_civil");
        QTRY_COMPARE_WITH_TIMEOUT(combo->count(), 3, TestTime::ms(10000));
        // The combo is sorted by satellite, whatever the order received.
        QCOMPARE(combo->itemText(0), QStringLiteral("1"));
        QCOMPARE(combo->itemText(2), QStringLiteral("3"));
        // The first entry is shown: satellite 1, which carries sequence 2.
        QCOMPARE(combo->currentIndex(), 0);
        QVERIFY(view->toPlainText().startsWith(QStringLiteral(
            "星历数据标识0xC4(BDs) = 0xc4\n预装星历序号(本次发送的是第几个星历) = 2\n卫星号 = 1\n周数 = 900\n")));
        QVERIFY(view->toPlainText().contains(QStringLiteral("平均近点角 = 0.5000000000\n")));
        QVERIFY(view->toPlainText().endsWith(QStringLiteral("0为无效；1为有效 = 1\n")));
        combo->setCurrentIndex(2);
        QVERIFY(view->toPlainText().contains(QStringLiteral("卫星号 = 3\n")));

        // A later set of eight (two replies) replaces satellite 1 and adds the others.
        m_dev->b3i.clear();
        for (quint16 s = 1; s <= 8; ++s)
            m_dev->b3i << b3i(s, quint8(s), s == 1 ? "3F F0 00 00 00 00 00 00" : "3F E0 00 00 00 00 00 00");
        click("pushButton_eph_civil");
        QTRY_COMPARE_WITH_TIMEOUT(combo->count(), 8, TestTime::ms(10000));
        // A new set selects the first entry again.
        QCOMPARE(combo->currentIndex(), 0);
        QVERIFY(view->toPlainText().contains(QStringLiteral("平均近点角 = 1.0000000000\n")));

        // A count above 63 is dropped; a count with no record refills and selects the first.
        combo->setCurrentIndex(4);
        // 64 is above the limit, so the whole reply is dropped: the combo keeps 8 entries and
        // index 4.
        deliver(COST_GetEphCivil, QByteArray(1, char(64)) + b3i(20, 1));
        QCOMPARE(combo->count(), 8);
        QCOMPARE(combo->currentIndex(), 4);
        // A count with no record after it refills the combo from the sets kept and goes back to
        // index 0.
        deliver(COST_GetEphCivil, QByteArray(1, char(3)));
        QCOMPARE(combo->count(), 8);
        QCOMPARE(combo->currentIndex(), 0);
        QVERIFY(view->toPlainText().contains(QStringLiteral("卫星号 = 1\n")));

        // The clean button empties both the combo and the text view.
        click("pushButton_eph_civil_clean");
        QCOMPARE(combo->count(), 0);
        QVERIFY(view->toPlainText().isEmpty());
    }

    void militaryAndCompositeViews()
    {
        QByteArray r(233, '\0');
        r[0] = char(0xC4);
        // A 233-byte B3A record with satellite 30 in byte 3.
        r[3] = 30;
        m_dev->b3a = {r};
        click("pushButton_eph_military");
        auto* combo = child<QComboBox>(*m_panel, "comboBox_military");
        QTRY_COMPARE_WITH_TIMEOUT(combo->count(), 1, TestTime::ms(10000));
        // The entry's data holds the satellite number.
        QCOMPARE(combo->itemData(0).toUInt(), 30u);
        QVERIFY(child<QPlainTextEdit>(*m_panel, "plainTextEdit_eph_military")
                    ->toPlainText()
                    .contains(QStringLiteral("卫星号 = 30\n")));
        // The civil tab is untouched.
        QCOMPARE(child<QComboBox>(*m_panel, "comboBox_civil")->count(), 0);

        // Byte 1 is shown as the count of preloaded ephemerides.
        m_dev->composite[1] = 7;
        click("pushButton_eph_composite");
        auto* composite = child<QPlainTextEdit>(*m_panel, "plainTextEdit_eph_composite");
        QTRY_VERIFY_WITH_TIMEOUT(composite->toPlainText().contains(QStringLiteral("预装星历数目 = 7\n")),
                                 TestTime::ms(10000));
        m_dev->composite[1] = 8;
        click("pushButton_eph_composite");
        QTRY_VERIFY_WITH_TIMEOUT(composite->toPlainText().contains(QStringLiteral("预装星历数目 = 8\n")),
                                 TestTime::ms(10000));
        // The second reply replaces the text rather than appending to it.
        QVERIFY(!composite->toPlainText().contains(QStringLiteral("预装星历数目 = 7\n")));
    }

    void silentInstrumentTimesOut_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        // "silent": the instrument answers nothing; "silent:<code>": not that code;
        // "short:<code>:<n>": that code's answer carries only n bytes of its payload, whole.
        QTest::addColumn<QString>("fault");
        QTest::newRow("state") << "pushButton_netcheck"
                               << "获取设备状态：设备未应答，结果未知"
                               << "silent";
        QTest::newRow("self-check") << "pushButton_devicecheck"
                                    << "自检：设备未应答，结果未知"
                                    << "silent";
        QTest::newRow("record list") << "pushButton_getrecord"
                                     << "获取记录列表：设备未应答，结果未知"
                                     << "silent";
        QTest::newRow("B3A ephemerides") << "pushButton_eph_military"
                                         << "获取星历数据：设备未应答，结果未知"
                                         << "silent";
        QTest::newRow("timing pulse") << "pushButton_pulse"
                                      << "获取对时脉冲：设备未应答，结果未知"
                                      << "silent";
        // A setting has nothing that names its outcome: one more wait in quiet, then unknown.
        QTest::newRow("timing pulse setting") << "pushButton_setpulse"
                                              << "对时脉冲设置：设备未应答，结果未知"
                                              << "silent";
        // A start is checked by the state at once; that too is silent, and the start is unknown.
        QTest::newRow("collection start, its check lost")
            << "pushButton_record"
            << "设备未及时应答，正在核对…|未能获取设备状态，以下请求的结果未知：\n采集"
            << "silent";
        // Only the start's answer is lost: the state asked at once tells it, once.
        QTest::newRow("collection start, settled by the state")
            << "pushButton_record"
            << "设备未及时应答，正在核对…|设备未及时应答，已查询设备状态：采集中"
            << "silent:18";
        // An answer shorter than its layout reaches the desk and is told once as incomplete; a
        // start's is checked by the state at once.
        QTest::newRow("collection start answered short") << "pushButton_record"
                                                         << "设备应答不完整，已查询设备状态：采集中"
                                                         << "short:18:1";
        QTest::newRow("timing pulse setting answered short") << "pushButton_setpulse"
                                                             << "对时脉冲设置：设备应答不完整，结果未知"
                                                             << "short:35:8";
        QTest::newRow("state answered short") << "pushButton_netcheck"
                                              << "获取设备状态：设备应答不完整，结果未知"
                                              << "short:0:0";
        QTest::newRow("capacity answered short") << "pushButton_volume"
                                                 << "获取硬盘容量：设备应答不完整，结果未知"
                                                 << "short:19:4";
        QTest::newRow("record list answered short") << "pushButton_getrecord"
                                                    << "获取记录列表：设备应答不完整，结果未知"
                                                    << "short:20:2";
        QTest::newRow("timing pulse answered short") << "pushButton_pulse"
                                                     << "获取对时脉冲：设备应答不完整，结果未知"
                                                     << "short:33:26";
        QTest::newRow("leap second answered short") << "pushButton_leapsecond"
                                                    << "获取闰秒标识：设备应答不完整，结果未知"
                                                    << "short:34:3";
    }
    void silentInstrumentTimesOut()
    {
        QFETCH(QString, button);
        QFETCH(QString, message);
        QFETCH(QString, fault);
        // fault splits on ':' into kind, code and byte count.
        const QStringList f = fault.split(':');
        const bool silent = fault == "silent";
        // silent drops every answer, silentCodes drops one code, and shortCodes cuts that code's
        // payload to n bytes.
        if (silent)
            m_dev->faults().silent = true;
        else if (f.first() == "silent")
            m_dev->faults().silentCodes = {quint8(f.at(1).toInt())};
        else
            m_dev->faults().shortCodes.insert(quint8(f.at(1).toInt()), f.at(2).toInt());
        // With 100 ms timeouts, the 300 ms wait below spans several more.
        m_panel->setReplyTimeout(TestTime::ms(100));
        // Collects log lines, so the error ones can be searched for failure wording.
        QueuedSignalSpy log(FileLogger::instance(), &FileLogger::MessageLogged);
        click(qPrintable(button));
        // Each box in turn, and no other.
        const QStringList texts = message.split('|');
        QVERIFY(waitBoxes(texts.size()));
        // What the state showed is information; what stays unknown, a warning.
        QCOMPARE(kind(boxes().last()), texts.last().contains(QStringLiteral("已查询设备状态"))
                                           ? Extend518::Box::Information
                                           : Extend518::Box::Warning);
        // Titled by what was asked, never as a failure.
        QVERIFY(!boxes().first().title.contains(QStringLiteral("超时")));
        QVERIFY(!boxes().first().text.contains(QStringLiteral("失败")));
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(boxes().at(i).text, texts.at(i));
        // Nor does the status panel's log line of it.
        const QStringList errors = LinkTest::logMessages(log, FileLogger::Error);
        QVERIFY2(errors.filter(QStringLiteral("失败")).isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        // While its kind is open its control is held, with the reason beside it.
        auto* control = child<QPushButton>(*m_panel, qPrintable(button));
        // When everything is silent, the check is still open when its second box comes, so the
        // button that started it stays disabled and shows the checking tooltip.
        if (texts.size() > 1 && silent) {
            QVERIFY(!control->isEnabled());
            QCOMPARE(control->toolTip(), QStringLiteral("正在核对…"));
        }
        // 300 ms covers three timeouts; no further box may appear during it.
        QTest::qWait(TestTime::ms(300));
        QCOMPARE(boxes().size(), texts.size());
    }

    // ---- raw ephemeris files and their text exports

    void savedSetsGrowReplyByReplyAndExport()
    {
        QFile::remove(Extend518::ephemerisDir() + "/eph_b3i.dat");
        child<QCheckBox>(*m_panel, "checkBox_eph_civil_save")->setChecked(true);
        for (quint16 s = 1; s <= 14; ++s)
            m_dev->b3i << b3i(s, quint8(s));
        click("pushButton_eph_civil");
        QTRY_COMPARE_WITH_TIMEOUT(child<QComboBox>(*m_panel, "comboBox_civil")->count(), 14, TestTime::ms(10000));
        const QString path = Extend518::ephemerisDir() + "/eph_b3i.dat";
        // 3 count bytes, one per reply, plus 14 records of 210 bytes: 2943.
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(path).size(), qint64(3 + 14 * 210), TestTime::ms(10000));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray raw = f.readAll();
        f.close();
        // Blocks of 1261, 1261 and 421 bytes, each starting with the count of the whole set.
        QCOMPARE(quint8(raw[0]), quint8(14));
        QCOMPARE(quint8(raw[1261]), quint8(14));
        QCOMPARE(quint8(raw[2522]), quint8(14));
        // 1 + 1261 skips block 1 and the count of block 2, whose first record is satellite 7, so
        // the next 210 bytes are satellite 8.
        QCOMPARE(raw.mid(1 + 1261 + 210, 210), b3i(8, 8));

        const QString out = m_app->root() + "/b3i.txt";
        QString caption;
        // Captures the caption and returns the output path as the chosen file.
        m_saveAs = [&](const QString& c, const QString&) {
            caption = c;
            return out;
        };
        click("pushButton_eph_civil_trans");
        // Cleared, so later save dialogs are cancelled.
        m_saveAs = nullptr;
        QCOMPARE(caption, QStringLiteral("选择转换后文件输出位置(B3I)"));
        QFile text(out);
        QVERIFY(text.open(QIODevice::ReadOnly));
        const QString exported = QString::fromLocal8Bit(text.readAll());
        // One section per saved record.
        QCOMPARE(exported.count(QStringLiteral("//================================单颗卫星星历\r\n")), 14);
        QVERIFY(exported.startsWith(QStringLiteral(
            "//"
            "================================单颗卫星星历\r\n0xC4\t\t$星历数据标志\r\n1\t\t$星历序号\r\n1\t\t$svid\r\n"
            "900\t\t$week\r\n")));
        QVERIFY(exported.contains(QStringLiteral("5.000000000000000e-01\t\t$m0\r\n")));
        QVERIFY(exported.contains(QStringLiteral("14\t\t$svid\r\n")));
        // Sections follow satellite order.
        QVERIFY(exported.indexOf(QStringLiteral("13\t\t$svid")) < exported.indexOf(QStringLiteral("14\t\t$svid")));
        QVERIFY(exported.endsWith(QStringLiteral("1\t\t$星历有效\r\n")));

        // A new request: its first reply starts the file afresh although the count is the same.
        // Replies are counted after the decoder has run on each (it was connected first).
        int decoded = 0;
        QObject context;
        // Queued and made after the panel's own connection, so it runs after the decoder on each
        // reply; the context object disconnects it when the test returns.
        connect(
            m_panel.get(), &Extend518::PostCmdResult, &context, [&] { ++decoded; }, Qt::QueuedConnection);
        click("pushButton_eph_civil");
        QVERIFY(QTest::qWaitFor([&] { return decoded >= 3; }, TestTime::ms(10000)));
        // Same size, not doubled: the new request's first reply truncated the file.
        QCOMPARE(QFileInfo(path).size(), qint64(3 + 14 * 210));
    }

    void savingFollowsItsCheckBox()
    {
        const QString path = Extend518::ephemerisDir() + "/eph_b3a.dat";
        QDir().mkpath(Extend518::ephemerisDir());
        QByteArray old(1 + 233, '\0');
        // A one-record file: count 1, and satellite 40 in byte 3 of the record.
        old[0] = 1;
        old[1 + 3] = 40;
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(old);
        }
        QByteArray r(233, '\0');
        r[3] = 7;
        // Five records for satellite 7, so the combo shows one entry.
        m_dev->b3a = {r, r, r, r, r};
        QVERIFY(!child<QCheckBox>(*m_panel, "checkBox_eph_military_save")->isChecked());
        click("pushButton_eph_military");
        QTRY_COMPARE_WITH_TIMEOUT(child<QComboBox>(*m_panel, "comboBox_military")->count(), 1, TestTime::ms(10000));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // With saving off, the file is left untouched.
        QCOMPARE(f.readAll(), old);
        f.close();

        // Still exported as it is on disk.
        const QString out = m_app->root() + "/b3a.txt";
        m_saveAs = [&](const QString&, const QString&) { return out; };
        // Export reads the file on disk, so it shows 40 rather than the 7 just received.
        click("plainTextEdit_eph_military_trans");
        m_saveAs = nullptr;
        QFile text(out);
        QVERIFY(text.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromLocal8Bit(text.readAll()).contains(QStringLiteral("\r\n40\t$svid\r\n")));

        child<QCheckBox>(*m_panel, "checkBox_eph_military_save")->setChecked(true);
        click("pushButton_eph_military");
        // Once ticked, the five records replace the file: 1 + 5 × 233 bytes.
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(path).size(), qint64(1 + 5 * 233), TestTime::ms(10000));
    }

    void exportRefusals_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("file"); // content of the raw file; null: no file
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("exported"); // null: nothing written
        // No file: refused before the save dialog.
        QTest::newRow("missing file") << "plainTextEdit_eph_military_trans" << QByteArray() << false << "导出失败(B3A)"
                                      << "无原始星历数据失败，导出失败" << QString();
        // A count of 1 with no record behind it, and the save dialog is cancelled.
        QTest::newRow("cancelled dialog")
            << "pushButton_eph_civil_trans" << QByteArray(1, '\1') << true << "导出失败(B3I)"
            << "保存文件失败，导出失败" << QString();
        // Count 0 is exported as an empty file, with no box.
        QTest::newRow("set of none exports an empty text")
            << "pushButton_eph_civil_trans" << QByteArray(1, '\0') << false << QString() << QString() << "";
        // 100 bytes is less than one 117-byte composite block, so the export is refused before the
        // dialog.
        QTest::newRow("short composite file")
            << "pushButton_eph_composite_trans" << QByteArray(100, '\0') << false << "导出失败(综合星历)"
            << "无原始星历数据失败，导出失败" << QString();
    }
    void exportRefusals()
    {
        QFETCH(QString, button);
        QFETCH(QByteArray, file);
        QFETCH(bool, cancel);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, exported);
        // Each button exports its own raw file.
        const QString name = button.contains("composite") ? "eph_composite.dat"
                           : button.contains("civil")     ? "eph_b3i.dat"
                                                          : "eph_b3a.dat";
        const QString path = Extend518::ephemerisDir() + "/" + name;
        // Removed first, so a file left by an earlier test is never read.
        QFile::remove(path);
        if (!file.isNull()) {
            QDir().mkpath(Extend518::ephemerisDir());
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        const QString out = m_app->root() + "/export.txt";
        QFile::remove(out);
        int asked = 0;
        m_saveAs = [&](const QString&, const QString&) {
            ++asked;
            return cancel ? QString() : out;
        };
        click(qPrintable(button));
        m_saveAs = nullptr;
        if (message.isEmpty()) {
            QVERIFY(boxes().isEmpty());
        } else {
            QCOMPARE(boxes().size(), 1);
            QCOMPARE(kind(boxes().last()), Extend518::Box::Critical);
            QCOMPARE(boxes().last().title, title);
            QCOMPARE(boxes().last().text, message);
        }
        // The dialog is asked only once the raw file is found usable.
        QCOMPARE(asked, file.isNull() || file.size() == 100 ? 0 : 1);
        // A null string means nothing written; an empty one means an empty file.
        QCOMPARE(QFile::exists(out), !exported.isNull());
        if (!exported.isNull())
            QCOMPARE(QFileInfo(out).size(), qint64(exported.size()));
    }

    void truncatedSetExportsItsWholeRecords()
    {
        // Three announced, two and a half there.
        QByteArray raw(1, char(3));
        // The third record is cut at 100 bytes.
        raw += b3i(5, 1) + b3i(6, 2) + b3i(7, 3).left(100);
        QDir().mkpath(Extend518::ephemerisDir());
        QFile f(Extend518::ephemerisDir() + "/eph_b3i.dat");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(raw);
        f.close();
        const QString out = m_app->root() + "/short.txt";
        m_saveAs = [&](const QString&, const QString&) { return out; };
        click("pushButton_eph_civil_trans");
        m_saveAs = nullptr;
        QFile text(out);
        QVERIFY(text.open(QIODevice::ReadOnly));
        const QString exported = QString::fromLocal8Bit(text.readAll());
        // Only whole records are exported: satellites 5 and 6.
        QCOMPARE(exported.count(QStringLiteral("$svid")), 2);
        QVERIFY(exported.contains(QStringLiteral("6\t\t$svid")));
    }

    void compositeSavedAndExported()
    {
        QByteArray block(117, '\0');
        block[0] = char(0xCC);
        block.replace(22, 8, hex("40 4D F3 33 33 33 33 33")); // 59.9 s
        block.replace(34, 8, hex("3F F0 00 00 00 00 00 00")); // 1 rad
        block.replace(50, 8, hex("40 59 00 00 00 00 00 00")); // 100 m
        m_dev->composite = block;
        // Composite saving is on by default, unlike the military set.
        QVERIFY(child<QCheckBox>(*m_panel, "checkBox_eph_composite_save")->isChecked());
        click("pushButton_eph_composite");
        QTRY_VERIFY_WITH_TIMEOUT(
            !child<QPlainTextEdit>(*m_panel, "plainTextEdit_eph_composite")->toPlainText().isEmpty(),
            TestTime::ms(10000));
        QFile saved(Extend518::ephemerisDir() + "/eph_composite.dat");
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Saved exactly as received.
        QCOMPARE(saved.readAll(), block);
        saved.close();
        const QString out = m_app->root() + "/composite.txt";
        // The dialog's folder must end in /../Ephemeris/; any other folder cancels the export.
        m_saveAs = [&](const QString&, const QString& dir) { return dir.endsWith("/../Ephemeris/") ? out : QString(); };
        click("pushButton_eph_composite_trans");
        m_saveAs = nullptr;
        QFile text(out);
        QVERIFY(text.open(QIODevice::ReadOnly));
        const QString exported = QString::fromLocal8Bit(text.readAll());
        QVERIFY(exported.startsWith(QStringLiteral("//"
                                                   "********************************星历综合数*************************"
                                                   "*******\r\n0xCC\t\t$星历数据标志\r\n")));
        // 59.9 s is written as 59.
        QVERIFY(exported.contains(QStringLiteral("\r\n59\t$UTC秒\r\n")));
        QVERIFY(exported.contains(QStringLiteral("\r\n1.000000000000000\t$纬度 rad\r\n")));
        QVERIFY(exported.contains(QStringLiteral("\r\n100.00000\t$高度 m\r\n")));
        QVERIFY(exported.contains(QStringLiteral(
            "\r\n================================BD UTC电离层参数================================\r\n")));
        // The layout has 47 line ends in all.
        QCOMPARE(exported.count(QStringLiteral("\r\n")), 47);
    }

    void deleteWithoutAnswerFails()
    {
        m_dev->records = {10u};
        synchronise();
        refreshRecords();
        child<QTableView>(*m_panel, "tableView")->setCurrentIndex(m_panel->recordModel()->index(0, 0));
        // Every request now goes unanswered, the delete and its list check alike.
        m_dev->faults().silent = true;
        m_panel->setReplyTimeout(TestTime::ms(100));
        const int before = boxes().size();
        click("pushButton_delete");
        // Told as unanswered, once: not as a wrong selection; then that its check got no list.
        // The press does not wait for it.
        QTRY_COMPARE(boxes().size(), before + 3);
        QCOMPARE(boxes().at(before + 1).title, QStringLiteral("删除记录"));
        QCOMPARE(boxes().at(before + 1).text, QStringLiteral("记录 10：设备未及时应答，正在核对…"));
        QCOMPARE(boxes().last().text, QStringLiteral("未能获取记录列表，以下请求的结果未知：\n删除记录 10"));
    }
};

QTEST_MAIN(tst_Extend518)
#include "tst_Extend518.moc"
