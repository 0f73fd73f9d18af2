/*
 * Drives the device signal quality calibration window against a UDP card simulator that records
 * every datagram with its sequence, command, target, payload and checksum state. init gives each
 * slot a fresh card and window, points the window at the card's port and resets the window class's
 * shared state; cleanup destroys the window before the card. deviceReady feeds the protocol
 * manager two bands and two bit codes and emits the link-up and device answers, without which the
 * calibration controls stay disabled. Tests then move widgets, compare sent frames byte for byte
 * against ones built by header, and check status tips and recorded dialogs.
 */
#include <UiTestSupport.h>

#include <CalibrationCard.h>
#include <ConfigSetting.h>
#include <LinkLifecycle.h>
#include <ParamConfig.h>
#include <ProtocolManager.h>
#include <SimBytes.h>
#include <SimFrame.h>
#include <TestTime.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

using UiTest::child;

class tst_ParamConfig : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestAppDir> m_app;
    // Created per slot in init and destroyed after the window in cleanup.
    std::unique_ptr<CalibrationCard> m_card;
    std::unique_ptr<ParamConfig> m_window;

    QSlider* slider(const char* name) const { return child<QSlider>(*m_window, name); }
    QSpinBox* spin(const char* name) const { return child<QSpinBox>(*m_window, name); }
    // Waits until the card holds n datagrams.
    bool received(int n)
    {
        QSignalSpy spy(m_card.get(), &CalibrationCard::datagramReceived);
        QElapsedTimer clock;
        clock.start();
        // The spy only lets the loop sleep until a datagram arrives. The count is read from the
        // card's log, which already holds any datagrams that came before the spy existed. Gives up
        // after 10 seconds.
        while (m_card->received().size() < n && clock.elapsed() < 10000)
            spy.wait(200);
        return m_card->received().size() >= n;
    }
    // True when no datagram beyond the n held reaches the card while a query makes a round trip.
    bool nothingMoreThan(int n)
    {
        // A second card on its own port receives one datagram from a local socket. Waiting for
        // that round trip gives anything the window already sent time to reach m_card, and
        // processEvents lets m_card read it before the count is compared.
        CalibrationCard probe;
        probe.listen(QHostAddress::LocalHost, 0);
        QUdpSocket s;
        s.writeDatagram("x", QHostAddress::LocalHost, probe.port());
        QSignalSpy spy(&probe, &CalibrationCard::datagramReceived);
        spy.wait(5000);
        QCoreApplication::processEvents();
        return m_card->received().size() == n;
    }
    void deviceReady()
    {
        ProtocolManager* pm = ProtocolManager::instance();
        // Cleared first so that entries from earlier slots are gone; the tests expect band 2 and
        // bit code 4 at index 1 of their combo boxes.
        pm->freqBands.clear();
        pm->freqBands.insert(1, FreqBand{QStringLiteral("GPS L1"), 1575420000, 0xFF, false});
        pm->freqBands.insert(2, FreqBand{QStringLiteral("BDS B1I"), 1561098000, 0xFF, false});
        pm->bitNames.clear();
        pm->bitNames.insert(2, QStringLiteral("2bit"));
        pm->bitNames.insert(4, QStringLiteral("4bit"));
        // As the link brings them: first up, then the instrument's answers.
        emit pm->NetSuccess(true);
        emit pm->UpdateDeviceInfo(DeviceInfo());
        emit pm->GetDeviceSettingsFinished();
    }
    // Band 2, bit code 4 and the given channel index and step, as the window selects them.
    void select(int channel, int step)
    {
        child<QComboBox>(*m_window, "cbx_Channel")->setCurrentIndex(channel);
        child<QComboBox>(*m_window, "cbx_freq")->setCurrentIndex(1);
        child<QComboBox>(*m_window, "cbx_bitwide")->setCurrentIndex(1);
        // The step is set under a signal blocker because a step change sends a query by itself.
        const QSignalBlocker quiet(spin("spinBox_AttenuationNum"));
        spin("spinBox_AttenuationNum")->setValue(step);
    }
    // Builds the 16-byte request header the window is expected to send: a fixed prefix, the
    // window's source byte, target 3 and a zero byte, the sequence in 2 bytes, type 5, the
    // command, and the payload length in 4 bytes.
    static QByteArray header(quint16 sequence, quint8 cmd, quint32 length)
    {
        QByteArray h = QByteArray::fromHex("ccaabbff"
                                           "01");
        h.append(char(ProtocolManager::SourceMod.load()));
        h.append(char(3)).append(char(0));
        SimBytes::put(h, sequence, 2);
        h.append(char(5)).append(char(cmd));
        SimBytes::put(h, length, 4);
        return h;
    }
    static QByteArray reply(quint8 type, quint8 cmd, const QByteArray& data)
    {
        // Byte 10 is the type slot in the header layout above; it is overwritten with the
        // requested type, so rows can carry a type other than 5.
        QByteArray f = CalibrationCard::replyFrame(type, cmd, data);
        f[10] = char(type);
        return f;
    }

private slots:
    void initTestCase()
    {
        m_app = std::make_unique<TestAppDir>();
        // The window's two card address fields show this value at construction.
        ConfigSetting::instance()->SetInit(ConfigKey::NetworkIp, "127.0.0.1");
    }
    void init()
    {
        m_card = std::make_unique<CalibrationCard>();
        QVERIFY(m_card->listen(QHostAddress::LocalHost, 0));
        // Points the window at this slot's card port before the window is constructed.
        ParamConfig::setPortsForTest(0, m_card->port());
        // Shared state of the window class is reset, so sequence numbers and pending queries start
        // fresh in every slot.
        ParamConfig::resetSharedStateForTest();
        // CPCI leads to the calibration page after login, and LEO to the AD9009 page, as
        // accessCodeAndVariantChooseThePage shows.
        ConfigSetting::instance()->configMode = "CPCI";
        m_window = std::make_unique<ParamConfig>();
        QVERIFY(m_window->isBound());
    }
    void cleanup()
    {
        // The window goes first, while the card it talks to still exists.
        m_window.reset();
        m_card.reset();
    }

    void construction()
    {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("设备信号质量校准"));
        QVERIFY(m_window->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(child<QStackedWidget>(*m_window, "stackedWidget")->currentIndex(), 0);
        // Started without an instrument: off with the reason, as after a drop.
        QCOMPARE(child<QLabel>(*m_window, "lb_Tips")->text(), QStringLiteral("设备未连接，校准在连接后可用"));
        for (const char* name : {"page_9361", "page_9009"})
            QVERIFY2(!child<QWidget>(*m_window, name)->isEnabled(), name);
        QCOMPARE(child<QLineEdit>(*m_window, "lineEdit_boardIP")->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(child<QLineEdit>(*m_window, "lineEdit_boardIP_9009")->text(), QStringLiteral("127.0.0.1"));
        // The attenuation interval starts at 1000, and every table entry starts at 0.
        QCOMPARE(child<QLineEdit>(*m_window, "txt_AttenuationInterval")->text(), QStringLiteral("1000"));
        for (const char* name : {"pbt_search", "groupBox_Attenuation", "groupBox_Calibration",
                                 "txt_AttenuationInterval", "groupBox_DeviceControl"})
            QVERIFY2(!child<QWidget>(*m_window, name)->isEnabled(), name);
        for (qint32 v : m_window->attenuationTable())
            QCOMPARE(v, 0);
        // Once the device is ready the calibration group is enabled, and the tip says that device
        // data has arrived but the card has not answered yet.
        deviceReady();
        QVERIFY(child<QWidget>(*m_window, "groupBox_Calibration")->isEnabled());
        QCOMPARE(child<QLabel>(*m_window, "lb_Tips")->text(), QStringLiteral("已取得设备信息，采集卡尚未应答"));
        // A second fetch of the configuration replaces the items rather than adding to them.
        emit ProtocolManager::instance()->GetDeviceSettingsFinished();
        for (const char* name : {"cbx_freq", "cbx_freq_9009"}) {
            auto* c = child<QComboBox>(*m_window, name);
            // Each combo box has two items: band 2 at index 1, with its key as the item data.
            QCOMPARE(c->count(), 2);
            QCOMPARE(c->itemText(1), QStringLiteral("BDS B1I"));
            QCOMPARE(c->itemData(1).toUInt(), 2u);
        }
        for (const char* name : {"cbx_bitwide", "cbx_bitwide_9009"}) {
            auto* c = child<QComboBox>(*m_window, name);
            QCOMPARE(c->count(), 2);
            QCOMPARE(c->itemData(1).toUInt(), 4u);
        }
    }

    void queryFrameByteExactAndTheSequenceCounts()
    {
        deviceReady();
        // Channel index 0, band 2, bit code 4, step 0.
        select(0, 0);
        child<QPushButton>(*m_window, "pbt_search")->click();
        QVERIFY(received(1));
        const CalibrationCard::Datagram d = m_card->received().at(0);
        // 27 bytes: 16 of header, 7 of payload and a 4-byte CRC over everything before it. The
        // payload is the channel, the band as 4 bytes little-endian, the bit code and the step.
        QCOMPARE(d.bytes.size(), 27);
        QByteArray expected = header(0, 10, 7)
                            + QByteArray::fromHex("00"
                                                  "02000000"
                                                  "04"
                                                  "00");
        SimBytes::put(expected, SimFrame::crc(expected), 4);
        QCOMPARE(d.bytes.toHex(' '), expected.toHex(' '));
        QCOMPARE(child<QLabel>(*m_window, "lb_Tips")->text(), QStringLiteral("查询AD配置"));
        QVERIFY(received(1));
        // A step change queries again, with the next sequence number; so does the other page.
        spin("spinBox_AttenuationNum")->setValue(7);
        QVERIFY(received(2));
        // Sequence numbers count every frame sent, across both pages: 0, 1 and 2 here, leaving 3
        // as the next.
        QCOMPARE(m_card->received().at(1).sequence, quint16(1));
        QCOMPARE(m_card->received().at(1).payload.toHex(' '), QByteArray("00 02 00 00 00 04 07"));
        child<QComboBox>(*m_window, "cbx_freq_9009")->setCurrentIndex(1);
        child<QComboBox>(*m_window, "cbx_bitwide_9009")->setCurrentIndex(1);
        child<QPushButton>(*m_window, "pbn_9009_query")->click();
        QVERIFY(received(3));
        const CalibrationCard::Datagram q = m_card->received().at(2);
        QCOMPARE(q.sequence, quint16(2));
        QCOMPARE(q.cmd, quint8(16));
        QCOMPARE(q.bytes.size(), 25);
        // The AD9009 query has a 5-byte payload, the band then the bit code, with no channel or
        // step, making 16 + 5 + 4 = 25 bytes.
        QCOMPARE(q.payload.toHex(' '), QByteArray("02 00 00 00 04"));
        QVERIFY(q.crcGood);
        QCOMPARE(ParamConfig::calibrationSequence(), quint16(3));

        // From 65535 the next frame wraps to 0; the set button is pressed twice to see both
        // values.
        ParamConfig::setCalibrationSequenceForTest(65535);
        child<QPushButton>(*m_window, "pbn_9009_set")->click();
        child<QPushButton>(*m_window, "pbn_9009_set")->click();
        QVERIFY(received(5));
        QCOMPARE(m_card->received().at(3).sequence, quint16(65535));
        QCOMPARE(m_card->received().at(4).sequence, quint16(0));
    }

    void controlsSendTheirCommands_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("cmd");
        QTest::addColumn<QByteArray>("value_bytes");
        QTest::addColumn<QString>("status");
        // Each row sets one control and expects its command number and value bytes. 32-bit values
        // are little-endian, so 5000 is 88 13 00 00. Clock and delay share one byte as high and
        // low nibble, so 15 and 15 give ff and TxClk 2 gives 20. Single-byte values travel as they
        // are.
        QTest::newRow("attenuation") << "AttenuationAdjust" << 5000 << 1 << QByteArray::fromHex("88130000")
                                     << "衰减值:5000dBm";
        QTest::newRow("rx clock with rx delay 15") << "RxClk" << 15 << 2 << QByteArray::fromHex("ff00") << "RxClk:15";
        QTest::newRow("rx delay with rx clock 15")
            << "RxDelay" << 15 << 3 << QByteArray::fromHex("ff00") << "RxDelay:15";
        QTest::newRow("tx clock") << "TxClk" << 2 << 4 << QByteArray::fromHex("2000") << "TxClk:2";
        QTest::newRow("tx delay") << "TxDelay" << 9 << 5 << QByteArray::fromHex("0900") << "TxDelay:9";
        QTest::newRow("phase") << "Phase" << 200 << 6 << QByteArray::fromHex("c8") << "Phase:200";
        QTest::newRow("gain") << "Gain" << 255 << 7 << QByteArray::fromHex("ff") << "Gain:255";
        QTest::newRow("i offset") << "IOff" << 1 << 8 << QByteArray::fromHex("01") << "IOff:1";
        QTest::newRow("q offset") << "QOff" << 128 << 9 << QByteArray::fromHex("80") << "QOff:128";
    }
    void controlsSendTheirCommands()
    {
        QFETCH(QString, control);
        QFETCH(int, value);
        QFETCH(int, cmd);
        QFETCH(QByteArray, value_bytes);
        QFETCH(QString, status);
        deviceReady();
        // Channel index 1 and step 3 appear in the payload as 01 and 03.
        select(1, 3);
        // The other half of a clock/delay pair, set quietly.
        if (cmd == 2 || cmd == 3) {
            const QSignalBlocker a(slider("hSlider_RxClk")), b(slider("hSlider_RxDelay"));
            // Under the blockers the partner slider changes without sending; with 15 in both
            // halves the packed byte is ff, whichever half the row sets.
            slider(cmd == 2 ? "hSlider_RxDelay" : "hSlider_RxClk")->setValue(15);
        }
        // Typed into the spin box, the value travels through the slider.
        spin(qPrintable("spinBox_" + control))->setValue(value);
        QCOMPARE(slider(qPrintable("hSlider_" + control))->value(), value);
        QVERIFY(received(1));
        const CalibrationCard::Datagram d = m_card->received().at(0);
        QCOMPARE(int(d.cmd), cmd);
        // Target 3 for every control command; the length field equals the payload size.
        QCOMPARE(int(d.target), 3);
        QCOMPARE(d.payload.toHex(' '), (QByteArray::fromHex("01"
                                                            "02000000"
                                                            "04"
                                                            "03")
                                        + value_bytes)
                                           .toHex(' '));
        QCOMPARE(d.length, quint32(d.payload.size()));
        QVERIFY(d.crcGood);
        QCOMPARE(child<QLabel>(*m_window, "lb_Tips")->text(), status);
        // Only one datagram: the spin box and slider updating each other must not send twice.
        QVERIFY(nothingMoreThan(1));
    }

    void beforeTheDeviceIsKnownAStepChangeSendsNothing()
    {
        // Before deviceReady a step change sends nothing; afterwards the same kind of change sends
        // a query, command 10.
        spin("spinBox_AttenuationNum")->setValue(4);
        QVERIFY(nothingMoreThan(0));
        deviceReady();
        spin("spinBox_AttenuationNum")->setValue(5);
        QVERIFY(received(1));
        QCOMPARE(m_card->received().at(0).cmd, quint8(10));
    }

    void aPendingQueryHoldsTheSlidersBack_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("the card answers") << true;
        QTest::newRow("no card answers: the query times out") << false;
    }
    void aPendingQueryHoldsTheSlidersBack()
    {
        QFETCH(bool, answered);
        UiTest::DialogRecorder dialogs;
        deviceReady();
        select(0, 0);
        // A silent card records the query but never replies, which leaves the query pending.
        m_card->silent = true;
        child<QPushButton>(*m_window, "pbt_search")->click();
        QVERIFY(received(1));
        QVERIFY(ParamConfig::queryPending());
        // While the query is pending the slider still updates its spin box, but no phase command
        // goes out and the tip keeps the query text.
        slider("hSlider_Phase")->setValue(9);
        QCOMPARE(spin("spinBox_Phase")->value(), 9);
        QCOMPARE(child<QLabel>(*m_window, "lb_Tips")->text(), QStringLiteral("查询AD配置"));
        // Save and the AD9009 buttons are not held back.
        child<QPushButton>(*m_window, "pbn_9009_set")->click();
        // The AD9009 set goes out during the pending query, so the card holds two datagrams and no
        // third.
        QVERIFY(received(2));
        QVERIFY(nothingMoreThan(2));
        // The answer releases them, or the end of the wait, which says so.
        if (answered)
            m_card->sendToPc(CalibrationCard::replyFrame(5, 10, m_card->parameters));
        // Waits past kQueryWaitMs plus a margin. A timeout shows one dialog and the timeout tip;
        // an answer shows neither.
        QTRY_VERIFY_WITH_TIMEOUT(!ParamConfig::queryPending(), ParamConfig::kQueryWaitMs + TestTime::ms(10000));
        QCOMPARE(dialogs.of(DialogSeam::Request::Show).size(), answered ? 0 : 1);
        QCOMPARE(child<QLabel>(*m_window, "lb_Tips")->text() == QStringLiteral("查询超时，采集卡无应答"), !answered);
        // Once the query is released, moving the phase slider sends command 6.
        slider("hSlider_Phase")->setValue(10);
        QVERIFY(received(3));
        QCOMPARE(m_card->received().at(2).cmd, quint8(6));
    }

    void whileTheLinkIsDownThePagesAreOffAndSaySo_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<bool>("hung"); // the link stays up, the instrument does not answer on it
        QTest::newRow("device known before the drop") << true << false;
        QTest::newRow("device not yet known") << false << false;
        QTest::newRow("instrument not answering") << true << true;
    }
    void whileTheLinkIsDownThePagesAreOffAndSaySo()
    {
        QFETCH(bool, known);
        QFETCH(bool, hung);
        ProtocolManager* pm = ProtocolManager::instance();
        LinkLifecycle* lifecycle = LinkLifecycle::instance();
        auto* tips = child<QLabel>(*m_window, "lb_Tips");
        // When the device is known, a query is left pending on a silent card, so the drop can be
        // seen to clear it.
        if (known) {
            deviceReady();
            m_card->silent = true;
            child<QPushButton>(*m_window, "pbt_search")->click();
            QVERIFY(received(1));
        }
        // hung keeps the link up and reports that the instrument does not answer; otherwise the
        // link itself goes down. Both turn the pages off, with different tips.
        if (hung)
            emit lifecycle->healthChanged(LinkLifecycle::Health::NotAnswering);
        else
            emit pm->NetSuccess(false);
        for (const char* name : {"page_9361", "page_9009"})
            QVERIFY2(!child<QWidget>(*m_window, name)->isEnabled(), name);
        QCOMPARE(tips->text(), hung ? QStringLiteral("设备无应答，校准在设备恢复应答后可用")
                                    : QStringLiteral("设备未连接，校准在连接后可用"));
        // No answer comes on a dropped link: the query no longer holds the sliders back.
        QVERIFY(!ParamConfig::queryPending());
        if (hung)
            emit lifecycle->healthChanged(LinkLifecycle::Health::Answering);
        else
            emit pm->NetSuccess(true);
        for (const char* name : {"page_9361", "page_9009"})
            QVERIFY2(child<QWidget>(*m_window, name)->isEnabled(), name);
        // On recovery both pages are enabled again. The tip and the calibration group show whether
        // device information had arrived before the drop.
        QCOMPARE(tips->text(), known ? QStringLiteral("设备已重新连接") : QStringLiteral("设备未初始化"));
        QCOMPARE(child<QWidget>(*m_window, "groupBox_Calibration")->isEnabled(), known);
    }

    void theParameterReplyIsShownAndSendsNothingBack()
    {
        deviceReady();
        select(0, 0);
        child<QPushButton>(*m_window, "pbt_search")->click();
        // e8 03 00 00: 1000; 3a: RxClk 3, RxDelay 10; 5c: TxClk 5, TxDelay 12; Phase 0x10,
        // Gain 0x20, QOff 0x80 (128, not -128), IOff 0x40.
        QTRY_COMPARE(spin("spinBox_AttenuationAdjust")->value(), 1000);
        const QList<QPair<const char*, int>> shown{{"AttenuationAdjust", 1000},
                                                   {"RxClk", 3},
                                                   {"RxDelay", 10},
                                                   {"TxClk", 5},
                                                   {"TxDelay", 12},
                                                   {"Phase", 16},
                                                   {"Gain", 32},
                                                   {"QOff", 128},
                                                   {"IOff", 64}};
        for (const auto& p : shown) {
            QCOMPARE(spin(qPrintable(QStringLiteral("spinBox_") + p.first))->value(), p.second);
            QCOMPARE(slider(qPrintable(QStringLiteral("hSlider_") + p.first))->value(), p.second);
        }
        // The reply ends the pending query but leaves the tip and the attenuation table as they
        // were, and filling the widgets sends no command back.
        QVERIFY(!ParamConfig::queryPending());
        QCOMPARE(child<QLabel>(*m_window, "lb_Tips")->text(), QStringLiteral("查询AD配置"));
        QCOMPARE(m_window->attenuationTable()[0], 0);
        QVERIFY(nothingMoreThan(1));
    }

    void repliesThatAreNotTakenChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        // A well-formed parameter block: 10000 as 4 bytes little-endian, then six single bytes.
        const QByteArray params = QByteArray::fromHex("10270000"
                                                      "ff"
                                                      "ff"
                                                      "01"
                                                      "01"
                                                      "01"
                                                      "01");
        // A wrong command for type 5, and the right command with the wrong type, are both refused.
        QTest::newRow("type 5, command 11") << reply(5, 11, params);
        QTest::newRow("type 1, command 10") << reply(1, 10, params);
        QByteArray lying = reply(5, 10, params);
        // Byte 12 is the first byte of the length field; 40 claims more payload than the datagram
        // holds.
        lying[12] = char(40);
        QTest::newRow("length beyond the datagram") << lying;
        // 12 bytes, fewer than the 16 of a header.
        QTest::newRow("shorter than a header") << QByteArray::fromHex("ccaabbff0100010000000505");
        // The table is read from offset 17 whatever the length says: 265 bytes are needed.
        QTest::newRow("table reply of 264 bytes") << reply(5, 16, QByteArray(248, '\x01')).left(264);
        // A query of the window come back, from wherever: long enough to read as a reply.
        QByteArray query = header(3, 10, 10) + params;
        // With its CRC, the window's own query is a complete frame of command 10, yet it must not
        // be taken as the card's reply.
        SimBytes::put(query, SimFrame::crc(query), 4);
        QTest::newRow("a request frame") << query;
    }
    void repliesThatAreNotTakenChangeNothing()
    {
        QFETCH(QByteArray, datagram);
        deviceReady();
        m_card->silent = true;
        child<QPushButton>(*m_window, "pbt_search")->click();
        QVERIFY(received(1));
        // Handed to the parser directly: over the socket a later good reply of the same burst
        // would hide whether this one was refused.
        m_window->AnalysisCmd(datagram);
        // Each refused datagram leaves the query pending and leaves every shown value, the base
        // offset and the table untouched.
        QVERIFY(ParamConfig::queryPending());
        QCOMPARE(spin("spinBox_AttenuationAdjust")->value(), 0);
        QCOMPARE(spin("spinBox_RxClk")->value(), 0);
        QCOMPARE(m_window->baseOffset(), 0u);
        QCOMPARE(m_window->attenuationTable()[0], 0);
        // A sound reply is taken.
        QByteArray table = QByteArray::fromHex("07000000"
                                               "01000000");
        // 4 bytes of base offset 7, entry 0 as 1, then 240 zero bytes: the 248-byte block of the
        // base plus 61 entries.
        table.append(QByteArray(240, '\0'));
        m_window->AnalysisCmd(CalibrationCard::replyFrame(5, 16, table));
        QVERIFY(!ParamConfig::queryPending());
        QCOMPARE(m_window->baseOffset(), 7u);
        QCOMPARE(m_window->attenuationTable()[0], 1);
    }

    void theWindowsOwnDatagramsAreNoAnswer()
    {
        // The card address is the PC's own, where the window itself listens (the simulator on
        // loopback without a card): what comes back is the window's own query.
        UiTest::DialogRecorder dialogs;
        ParamConfig::setPortsForTest(0, m_window->localPort());
        deviceReady();
        select(0, 0);
        auto* tips = child<QLabel>(*m_window, "lb_Tips");
        child<QPushButton>(*m_window, "pbt_search")->click();
        // The window's own query comes back on its own port and is ignored, so the wait ends in a
        // timeout with its tip and one dialog.
        QTRY_VERIFY_WITH_TIMEOUT(!ParamConfig::queryPending(), ParamConfig::kQueryWaitMs + TestTime::ms(10000));
        QCOMPARE(tips->text(), QStringLiteral("查询超时，采集卡无应答"));
        QCOMPARE(dialogs.of(DialogSeam::Request::Show).size(), 1);
        for (const char* name : {"spinBox_AttenuationAdjust", "spinBox_Phase", "spinBox_Gain", "spinBox_IOff"})
            QVERIFY2(spin(name)->value() == 0, name);
        // No card has answered: a save asks first, and the safe answer sends nothing.
        const QString ask = QStringLiteral("自程序启动以来没有采集卡应答过查询，无法确认采集卡 %1 在线，"
                                           "表中的值也未从采集卡读取。仍要发送保存参数吗？")
                                .arg(child<QLineEdit>(*m_window, "lineEdit_boardIP")->text());
        // Answer 1 declines the question, so the save is not sent.
        dialogs.answer = 1;
        child<QPushButton>(*m_window, "pbn_SavePara")->click();
        QCOMPARE(dialogs.of(DialogSeam::Request::Ask).size(), 1);
        QCOMPARE(dialogs.of(DialogSeam::Request::Ask).at(0).text, ask);
        QCOMPARE(tips->text(), QStringLiteral("保存参数未发送"));
        // Sent when the person says so, and never told as saved.
        dialogs.answer = 0;
        child<QPushButton>(*m_window, "pbn_SavePara")->click();
        QCOMPARE(dialogs.of(DialogSeam::Request::Ask).size(), 2);
        QCOMPARE(tips->text(), QStringLiteral("保存参数已发送，采集卡不回复确认"));
        QVERIFY(!tips->text().contains(QStringLiteral("!!")));
    }

    void onlyTheLastReplyOfABurstIsApplied()
    {
        deviceReady();
        // The card stays silent, so the test itself sends the two replies back to back.
        m_card->silent = true;
        child<QPushButton>(*m_window, "pbt_search")->click();
        QVERIFY(received(1));
        m_card->sendToPc(CalibrationCard::replyFrame(5, 10,
                                                     QByteArray::fromHex("64000000"
                                                                         "11"
                                                                         "11"
                                                                         "01"
                                                                         "01"
                                                                         "01"
                                                                         "01")));
        m_card->sendToPc(CalibrationCard::replyFrame(5, 10,
                                                     QByteArray::fromHex("c8000000"
                                                                         "22"
                                                                         "22"
                                                                         "02"
                                                                         "02"
                                                                         "02"
                                                                         "02")));
        // The values come from the second reply: 200, and RxClk 2 from the high nibble of its 22
        // byte.
        QTRY_VERIFY(!ParamConfig::queryPending());
        QCOMPARE(spin("spinBox_AttenuationAdjust")->value(), 200);
        QCOMPARE(spin("spinBox_RxClk")->value(), 2);
    }

    void attenuationEqualToTheTableSendsNothing()
    {
        deviceReady();
        select(0, 0);
        // Table entry 0 is 0: moving the slider to 0 from elsewhere sends nothing.
        {
            const QSignalBlocker quiet(slider("hSlider_AttenuationAdjust"));
            slider("hSlider_AttenuationAdjust")->setValue(300);
        }
        // Moving to 0 updates the spin box, but since 0 matches table entry 0, nothing is sent.
        slider("hSlider_AttenuationAdjust")->setValue(0);
        QCOMPARE(spin("spinBox_AttenuationAdjust")->value(), 0);
        QVERIFY(nothingMoreThan(0));
    }

    void saveFillsTheTableFromTheStep_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QList<int>>("tail");
        // Save writes the slider value into the step's entry and adds the interval for each later
        // entry up to 60. Step 58 with 5000 and 1000 gives 5000, 6000, 7000; step 60 sets only
        // entry 60; an empty interval adds 0.
        QTest::newRow("step 58, interval 1000") << 58 << "1000" << QList<int>{5000, 6000, 7000};
        QTest::newRow("step 60 changes only 60") << 60 << "1000" << QList<int>{5000};
        QTest::newRow("empty interval counts 0") << 59 << "" << QList<int>{5000, 5000};
    }
    void saveFillsTheTableFromTheStep()
    {
        QFETCH(int, step);
        QFETCH(QString, interval);
        QFETCH(QList<int>, tail);
        UiTest::DialogRecorder sendAnyway; // no card has answered in this test: the save asks first
        deviceReady();
        select(0, step);
        child<QLineEdit>(*m_window, "txt_AttenuationInterval")->setText(interval);
        {
            const QSignalBlocker quiet(slider("hSlider_AttenuationAdjust"));
            slider("hSlider_AttenuationAdjust")->setValue(5000);
        }
        // Command 11 carries the channel, band, bit code and step in 7 bytes, then 61 entries of 4
        // bytes: 7 + 244 = 251.
        child<QPushButton>(*m_window, "pbn_SavePara")->click();
        QVERIFY(received(1));
        const CalibrationCard::Datagram d = m_card->received().at(0);
        QCOMPARE(d.cmd, quint8(11));
        QCOMPARE(d.length, 251u);
        QCOMPARE(d.payload.left(7).toHex(' '),
                 QByteArray("00 02 00 00 00 04 ") + QByteArray::number(step, 16).rightJustified(2, '0'));
        // Entries below the step keep their 0, and the window's own table matches what was sent.
        for (int k = 0; k < 61; ++k) {
            const int expected = k < step ? 0 : tail.at(k - step);
            QCOMPARE(int(qint32(SimBytes::get(d.payload, 7 + 4 * k, 4))), expected);
            QCOMPARE(m_window->attenuationTable()[size_t(k)], expected);
        }
        QCOMPARE(child<QLabel>(*m_window, "lb_Tips")->text(), QStringLiteral("保存参数已发送，采集卡不回复确认"));
    }

    void accessCodeAndVariantChooseThePage_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("page");
        // The code is compared exactly, so a trailing blank fails, and only the variant spelled
        // LEO, case included, opens page 2.
        QTest::newRow("calibration page") << "CPCI"
                                          << "8305162749" << 1;
        QTest::newRow("AD9009 page for LEO") << "LEO"
                                             << "8305162749" << 2;
        QTest::newRow("variant is case-sensitive") << "leo"
                                                   << "8305162749" << 1;
        QTest::newRow("wrong code") << "LEO"
                                    << "8305162748" << 0;
        QTest::newRow("code with a blank") << "CPCI"
                                           << "8305162749 " << 0;
    }
    void accessCodeAndVariantChooseThePage()
    {
        QFETCH(QString, variant);
        QFETCH(QString, code);
        QFETCH(int, page);
        UiTest::DialogRecorder dialogs;
        ConfigSetting::instance()->configMode = variant;
        child<QLineEdit>(*m_window, "ManagerMM")->setText(code);
        child<QPushButton>(*m_window, "pbn_DL")->click();
        auto* pages = child<QStackedWidget>(*m_window, "stackedWidget");
        QCOMPARE(pages->currentIndex(), page);
        // A wrong code says so.
        QCOMPARE(dialogs.of(DialogSeam::Request::Show).size(), page == 0 ? 1 : 0);
        QCOMPARE(child<QLineEdit>(*m_window, "ManagerMM")->text(), code);
        // Closing hides the window, returns to page 0 and empties the code field, whatever page
        // was reached.
        m_window->show();
        child<QPushButton>(*m_window, "pbn_close")->click();
        QVERIFY(!m_window->isVisible());
        QCOMPARE(pages->currentIndex(), 0);
        // The code is not left behind for the next person at the window.
        QVERIFY(child<QLineEdit>(*m_window, "ManagerMM")->text().isEmpty());
    }

    void ad9009ReplyAndSetButtons()
    {
        ConfigSetting::instance()->configMode = "LEO";
        deviceReady();
        child<QComboBox>(*m_window, "cbx_freq_9009")->setCurrentIndex(1);
        child<QComboBox>(*m_window, "cbx_bitwide_9009")->setCurrentIndex(1);
        // Not on the AD9009 page: the choices send nothing by themselves.
        QVERIFY(nothingMoreThan(0));
        child<QLineEdit>(*m_window, "ManagerMM")->setText(ParamConfig::kAccessCode);
        child<QPushButton>(*m_window, "pbn_DL")->click();
        auto* attenuationStep = child<QSlider>(*m_window, "horizontalSlider_9009_attenuation");
        // The step slider's label follows its value.
        attenuationStep->setValue(2);
        QCOMPARE(child<QLabel>(*m_window, "label_9009_attenuation")->text(), QStringLiteral("2"));
        // base 60000 (above the slider's end), step 0: 20000, step 2: -12000.
        QByteArray table;
        // The stored table: base 60000, entries 0 to 2 as 20000, 5 and -12000, padded with zeros
        // to 248 bytes.
        SimBytes::put(table, 60000, 4);
        SimBytes::put(table, 20000, 4);
        SimBytes::put(table, 5, 4);
        SimBytes::put(table, quint32(-12000), 4);
        table.append(QByteArray(248 - table.size(), '\0'));
        m_card->table = table;
        // On the AD9009 page a band change queries the card with command 16, for band 1 and bit
        // code 4, and the card replies with the table.
        child<QComboBox>(*m_window, "cbx_freq_9009")->setCurrentIndex(0);
        QVERIFY(received(1));
        QCOMPARE(m_card->received().at(0).cmd, quint8(16));
        QCOMPARE(m_card->received().at(0).payload.toHex(' '), QByteArray("01 00 00 00 04"));
        QCOMPARE(child<QLabel>(*m_window, "lb_Tips")->text(), QStringLiteral("查询AD9009配置"));
        QTRY_COMPARE(m_window->baseOffset(), 60000u);
        QCOMPARE(m_window->attenuationTable()[0], 20000);
        QCOMPARE(m_window->attenuationTable()[2], -12000);
        // Shown values are clamped to their sliders: the base 60000 to 50000, and step 2's -12000
        // to -10000, while the table keeps the received values.
        QCOMPARE(child<QSlider>(*m_window, "horizontalSlider_9009_val")->value(), 50000);
        QCOMPARE(child<QLineEdit>(*m_window, "lineEdit_9009_offset")->text(), QStringLiteral("50000"));
        QCOMPARE(child<QSlider>(*m_window, "horizontalSlider_9009_AD")->value(), -10000);
        QCOMPARE(child<QLineEdit>(*m_window, "lineEdit_9009_AD")->text(), QStringLiteral("-10000"));

        m_card->clear();
        child<QPushButton>(*m_window, "pbn_9009_set")->click();
        QVERIFY(received(1));
        QCOMPARE(m_card->received().at(0).cmd, quint8(17));
        // 50000 travels little-endian as 50 c3 00 00.
        QCOMPARE(m_card->received().at(0).payload.toHex(' '), QByteArray("01 00 00 00 04 50 c3 00 00"));
        QCOMPARE(child<QLabel>(*m_window, "lb_Tips")->text(), QStringLiteral("基础偏移参数 50000 已发送"));
        // A typed compensation goes to the slider and, on set, into the table and to the card.
        child<QLineEdit>(*m_window, "lineEdit_9009_AD")->setText("-250");
        QCOMPARE(child<QSlider>(*m_window, "horizontalSlider_9009_AD")->value(), -250);
        child<QPushButton>(*m_window, "pbn_9009_set_2")->click();
        QVERIFY(received(2));
        QCOMPARE(m_card->received().at(1).cmd, quint8(18));
        // Step 2, then -250 as 4 bytes little-endian, 06 ff ff ff; the table takes -250 for step
        // 2.
        QCOMPARE(m_card->received().at(1).payload.toHex(' '), QByteArray("01 00 00 00 04 02 06 ff ff ff"));
        QCOMPARE(child<QLabel>(*m_window, "lb_Tips")->text(), QStringLiteral("衰减值 2 的AD衰减补偿 -250 已发送"));
        QCOMPARE(m_window->attenuationTable()[2], -250);
        // Back at step 0 the field shows table entry 0, which is 20000, as 10000, the slider's
        // end.
        attenuationStep->setValue(0);
        QCOMPARE(child<QLineEdit>(*m_window, "lineEdit_9009_AD")->text(), QStringLiteral("10000"));
    }

    // As 保存参数, each AD9009 setting asks first while no card has answered.
    void ad9009SetsAskUntilACardAnswered_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("cmd");
        QTest::newRow("base offset") << "pbn_9009_set"
                                     << "基础偏移参数" << 17;
        QTest::newRow("a step's compensation") << "pbn_9009_set_2"
                                               << "AD衰减补偿" << 18;
    }
    void ad9009SetsAskUntilACardAnswered()
    {
        QFETCH(QString, button);
        QFETCH(QString, what);
        QFETCH(int, cmd);
        ConfigSetting::instance()->configMode = "LEO";
        deviceReady();
        child<QLineEdit>(*m_window, "ManagerMM")->setText(ParamConfig::kAccessCode);
        child<QPushButton>(*m_window, "pbn_DL")->click();
        UiTest::DialogRecorder dialogs(1); // 取消
        auto* tips = child<QLabel>(*m_window, "lb_Tips");
        child<QPushButton>(*m_window, button)->click();
        QCOMPARE(dialogs.of(DialogSeam::Request::Ask).size(), 1);
        QCOMPARE(dialogs.of(DialogSeam::Request::Ask).at(0).text,
                 QStringLiteral("自程序启动以来没有采集卡应答过查询，无法确认采集卡 %1 在线，页上的值也未从采集卡读取。"
                                "仍要发送%2吗？")
                     .arg(child<QLineEdit>(*m_window, "lineEdit_boardIP_9009")->text(), what));
        // Declining leaves a tip that names the setting as not sent, and no datagram goes out;
        // answer 0 then sends the setting's command.
        QCOMPARE(tips->text(), what + QStringLiteral("未发送"));
        QVERIFY(nothingMoreThan(0));
        dialogs.answer = 0;
        child<QPushButton>(*m_window, button)->click();
        QVERIFY(received(1));
        QCOMPARE(int(m_card->received().at(0).cmd), cmd);
    }

    void framelessEdgesAndDragging()
    {
        m_window->resize(600, 500);
        m_window->move(100, 100);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        const int W = m_window->width() - 1;
        const int H = m_window->height() - 1;
        // A press on the bottom-right pixel shows the diagonal resize cursor, and the release
        // restores the arrow.
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, QPoint(W, H));
        QCOMPARE(m_window->cursor().shape(), Qt::SizeFDiagCursor);
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, QPoint(W, H));
        QCOMPARE(m_window->cursor().shape(), Qt::ArrowCursor);

        m_window->setCursor(Qt::CrossCursor);
        const QSize size = m_window->size();
        const QPoint at = m_window->pos();
        // A press at x 3 on the left side keeps the cursor set before it, and dragging from there
        // neither resizes nor moves the window.
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, QPoint(3, 100));
        QCOMPARE(m_window->cursor().shape(), Qt::CrossCursor);
        QMouseEvent move(QEvent::MouseMove, QPoint(40, 130), m_window->mapToGlobal(QPoint(40, 130)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window.get(), &move);
        QCOMPARE(m_window->size(), size);
        QCOMPARE(m_window->pos(), at);
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, QPoint(40, 130));
    }

    void cardAddressFollowsTheLinkUnlessTypedOver()
    {
        // A typed AD9009 address is kept across a connection to another host, while the
        // calibration page's address takes the link's host.
        child<QLineEdit>(*m_window, "lineEdit_boardIP_9009")->setText("127.0.0.7");
        ProtocolManager* pm = ProtocolManager::instance();
        pm->ConnectTcp("127.0.0.5", 1);
        pm->DisConnectTcp();
        QCOMPARE(child<QLineEdit>(*m_window, "lineEdit_boardIP")->text(), QStringLiteral("127.0.0.5"));
        QCOMPARE(child<QLineEdit>(*m_window, "lineEdit_boardIP_9009")->text(), QStringLiteral("127.0.0.7"));
        // Reconnecting to the loopback host leaves the address fields as later slots expect.
        pm->ConnectTcp("127.0.0.1", 1);
        pm->DisConnectTcp();
    }
};

QTEST_MAIN(tst_ParamConfig)
#include "tst_ParamConfig.moc"
