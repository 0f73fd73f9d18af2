/*
 * Tests the CollectSet run page against an InstrumentSim that answers over a local link. init
 * starts a fresh simulator for each test, loads the loadBench profile into it and resets shared
 * config fields. Each test then builds a page, usually through UiTest::connectedPage, drives its
 * widgets and checks what it sends: the simulator's recorded requests and payloads, dialog
 * requests caught by DialogRecorder, and RunStatus. Timing cases shorten the ProtocolManager reply
 * and state waits and the page's stop delay, then inject faults such as late, lost, refused or
 * unreadable answers. cleanup restores the waits, drops the link and the simulator, and resets the
 * run state, so tests do not depend on one another.
 */
#include <UiTestSupport.h>

#include <CollectHandler.h>
#include <CollectSet.h>
#include <ConfigSetting.h>
#include <ProtocolManager.h>
#include <ReceiverCNR.h>
#include <RunStatus.h>
#include <SystemHandler.h>
#include <TcpConnect.h>
#include <TestTime.h>
#include <TimeSeletor.h>
#include <TumblerDateTime.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>
#include <QtEndian>
#include <QtTest>

#include <memory>

using UiTest::child;

namespace {
// Appends v least significant byte first (little-endian), so 44 becomes 2c 00 00 00 and 1700000000
// becomes the four bytes qFromLittleEndian reads back elsewhere in these tests.
void put32(QByteArray& out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// Bands 1 to 3 and the custom band 5 go on every channel in 2, 4 and 8 bit; band 4 only on the
// first channel and only in 4 bit. 8 bit takes two channels per band.
void loadBench(DevConfigStore& store, bool transpond)
{
    // The profile is rebuilt from nothing on each call, so a second call with transpond set to
    // true replaces the profile of the first and does not add to it.
    auto& v = store.values;
    v.clear();
    // Every capability switch is written as "false" first, so a test turns on only what it needs;
    // custom frequencies are then the only one turned on.
    for (const char* key :
         {"Config/CustomFreqEnable", "Extension/SerialPortRecord", "Transponder/TranspondEnable",
          "Transponder/DopplerEnable", "Bandwidth/BandwidthEnable", "SampleRate/SampleRateEnable", "MGC/MGCEnable",
          "FBPS/FBPSEnable", "Spectrum/SpectrumEnable", "LowPowMode/LPMEnable", "Config/ProtocolEx"})
        v[QString::fromLatin1(key)] = "false";
    v["Config/CustomFreqEnable"] = "true";
    // The transponder switch and its delay of 250 are used by the forwarding tests, which call
    // this again with true before they build the page.
    if (transpond) {
        v["Transponder/TranspondEnable"] = "true";
        v["Transponder/TranspondDelay"] = "250";
    }
    // FreqNum 5 matches the five Freq groups written below, and BitNum 3 matches the three Bit
    // groups, numbered 0 to 2.
    v["Config/FreqNum"] = "5";
    v["Config/BitNum"] = "3";
    // Writes one Freq<n>/ group: the display name, the centre frequency in Hz, the channels and
    // bit widths it is allowed on (comma lists) and the custom flag.
    auto band = [&](int n, const QString& name, const QString& freq, const QString& ch, const QString& bits,
                    const QString& custom) {
        const QString p = QStringLiteral("Freq%1/").arg(n);
        v[p + "FreqName"] = name;
        v[p + "Freq"] = freq;
        v[p + "Channel"] = ch;
        v[p + "Bit"] = bits;
        v[p + "Custom"] = custom;
    };
    // Frequencies are in Hz. The page shows them in MHz with three decimals, so 1561098000 appears
    // as 1561.098 MHz.
    band(1, "GPS L1", "1575420000", "1,2,3,4", "2,4,8", "false");
    band(2, "BDS B1I", "1561098000", "1,2,3,4", "2,4,8", "false");
    band(3, "GLO G1", "1602000000", "1,2,3,4", "2,4,8", "false");
    // Band 4 is allowed only on channel "1" and only at width "4", so the 2-bit and 8-bit lists
    // never offer it.
    band(4, "GPS L5", "1176450000", "1", "4", "false");
    // The custom flag "true" makes the page show this band with a leading "*".
    band(5, QStringLiteral("自定义1"), "1268520000", "1,2,3,4", "2,4,8", "true");
    // Writes one Bit<n>/ group: the width value, its display name and Single. Single set to "true"
    // marks a width that takes two channels per band.
    auto bit = [&](int n, const QString& width, const QString& name, const QString& single) {
        const QString p = QStringLiteral("Bit%1/").arg(n);
        v[p + "Bit"] = width;
        v[p + "BitName"] = name;
        v[p + "Single"] = single;
    };
    bit(0, "2", "2bit", "false");
    bit(1, "4", "4bit", "false");
    // Only the 8-bit width takes two channels per band here. startRefusals sets Bit0/Single to
    // "true" to make the first width a two-channel one too.
    bit(2, "8", "8bit", "true");
}
} // namespace

class tst_CollectSet : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestAppDir> m_app;
    // Made anew in init and destroyed in cleanup, so each test gets its own fault maps, request
    // log and profile.
    std::unique_ptr<InstrumentSim> m_sim;
    // Set once in initTestCase to ConfigSetting::instance(). Because that object outlives each
    // test, init writes back the fields and keys the tests change.
    ConfigSetting* c = nullptr;

    // The ProtocolManager is a single shared instance, so signal spies and wait settings on it
    // reach every page in the process.
    static ProtocolManager* pm() { return ProtocolManager::instance(); }
    // Rows are counted from 0 here, while the object names are counted from 1: row 0 is
    // "cbx_band1".
    static QComboBox* band(CollectSet& page, int row)
    {
        return child<QComboBox>(page, QStringLiteral("cbx_band%1").arg(row + 1));
    }
    // Same numbering as band(): row 2 is the widget named "widget_channel3".
    static QWidget* row(CollectSet& page, int r)
    {
        return child<QWidget>(page, QStringLiteral("widget_channel%1").arg(r + 1));
    }
    static QToolButton* startButton(CollectSet& p) { return child<QToolButton>(p, "ptn_StartCollect"); }
    static QToolButton* stopButton(CollectSet& p) { return child<QToolButton>(p, "ptn_StopCollect"); }
    // The simulator's collect handler is where tests set collect faults (refuse, silent,
    // stateReportEveryMs) and stop its progress timer.
    CollectHandler* collect() { return m_sim->handler<CollectHandler>(); }

    // Replies come in order: once the state reply is in, every earlier reply has been handled.
    bool roundTrip()
    {
        // The spy is made before the command is sent, so a reply that arrives at once is still
        // counted. Returns false on time-out, and callers wrap it in QVERIFY.
        QSignalSpy state(pm(), &ProtocolManager::UpdateDeviceState);
        pm()->SendCmd(Msg_Type::System, Msg_Cmd::DeviceState, Target_Dev::Device);
        return UiTest::waitCount(state, 1);
    }
    // Counts the requests of one type and command that the simulator has logged since its start or
    // its last clearRequests().
    int countRequests(Msg_Type type, Msg_Cmd cmd) const { return LinkTest::requestsOf(*m_sim, type, cmd).size(); }
    QList<QByteArray> payloads(Msg_Type type, Msg_Cmd cmd) const { return LinkTest::payloads(*m_sim, type, cmd); }
    // A state report (System 9) of a collection the page did not start.
    static QByteArray collectingReport(quint8 state, quint8 bitWidth, quint8 external, const QList<QByteArray>& entries,
                                       const QByteArray& note)
    {
        // Byte layout: state, four zero bytes, record name 1700000000, serial byte, bit width,
        // external-trigger byte, timed stop, timed start, entry count, the 4-byte entries, then
        // the note with no length or terminator. The first byte of an entry is the band number, so
        // "02000101" names band 2.
        QByteArray out;
        out.append(char(state));
        put32(out, 0);
        put32(out, 1700000000u);
        out.append(char(0)); // serial-port record
        out.append(char(bitWidth));
        out.append(char(external));
        put32(out, 0); // timed stop
        put32(out, 0); // timed start
        // The count is stored in one byte, so more than 255 entries would wrap. The tests pass at
        // most four.
        out.append(char(entries.size()));
        for (const QByteArray& e : entries)
            out.append(e);
        out.append(note);
        return out;
    }

private slots:
    // The shared app directory lives for the whole run. The reconnect interval is set to 100 ms
    // (scaled by TestTime) so that tests that close the link see it come back quickly.
    void initTestCase()
    {
        m_app = std::make_unique<TestAppDir>();
        c = ConfigSetting::instance();
        pm()->link()->setReconnectInterval(TestTime::ms(100));
    }
    void init()
    {
        // Port 0 lets the system pick a free local port, and listen() fails the test if it cannot
        // bind. The transponder is off by default.
        m_sim = std::make_unique<InstrumentSim>(InstrumentSim::Preset::Test);
        QVERIFY(m_sim->listen(QHostAddress::LocalHost, 0));
        loadBench(m_sim->profile().devConfig, false);
        // Tests that need another device type or config mode assign it before they build their
        // page; these lines put the defaults back.
        c->deviceType = "Kelo";
        c->configMode = "LEO";
        // Clears the debug and transport keys that startAccepted and forwardingDelayLabel turn on,
        // so a failing test cannot leave them set.
        c->SetInit(ConfigKey::DebugSameRecord, false);
        c->SetInit(ConfigKey::TransportMode, 0);
    }
    void cleanup()
    {
        // Restores the default waits that timing tests shorten. Without this, a test that failed
        // before restoring them would run every later test with the short waits.
        pm()->setReplyWaitForTest(TestTime::ms(ProtocolManager::kReplyWaitMs));
        pm()->setStateWaitForTest(TestTime::ms(ProtocolManager::kReplyWaitMs));
        // The link goes down before the simulator is destroyed. The run state is reset last, so a
        // Collecting state from this test does not disable the next test's page.
        UiTest::disconnect();
        m_sim.reset();
        LinkTest::resetRunState();
    }

    void helpMarksAreTheIconOfThePlaybackPage()
    {
        // Built without a link: the help marks are set up when the page is made, before any state
        // arrives.
        CollectSet page;
        for (const char* name : {"label_SyncTips", "label_ComTips", "label_TimingTips"}) {
            auto* mark = child<QLabel>(page, name);
            // Each mark must be an icon only, with no text, and must still carry a tooltip; the
            // label name is printed if one of them fails.
            QVERIFY2(!mark->pixmap(Qt::ReturnByValue).isNull(), name);
            QVERIFY2(mark->text().isEmpty(), name);
            QVERIFY2(!mark->toolTip().isEmpty(), name);
        }
    }

    void rebuildMakesOneRowPerChannelWithFilteredBands()
    {
        // With AsMainWindow, connectedPage returns the page once it is connected and has its
        // state, or null, which the QVERIFY catches.
        auto page = UiTest::connectedPage<CollectSet>(*m_sim, UiTest::AsMainWindow);
        QVERIFY(page);
        // Screen readers and test automation see each band list as a list named by its label.
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(band(*page, 0));
        QCOMPARE(list->role(), QAccessible::ComboBox);
        // There is exactly one Label relation, pointing to the row's number label, so the
        // accessible name of band list 1 is that label's text.
        const auto labels = list->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels[0].first->text(QAccessible::Name), QStringLiteral("频段1："));
        // The channel count comes from the simulator's Test preset, and the band count from
        // FreqNum 5 in loadBench.
        QCOMPARE(child<QLabel>(*page, "txt_ChannelCnt")->text(), QStringLiteral("通道数:4"));
        QCOMPARE(child<QLabel>(*page, "txt_FreqCnt")->text(), QStringLiteral("频段数:5"));
        QVERIFY(!child<QLabel>(*page, "label_cst_note")->isHidden());
        auto* bits = child<QComboBox>(*page, "cbx_bitwidth");
        // One item per Bit group; index 0 is 2bit, and it is chosen first.
        QCOMPARE(bits->count(), 3);
        QCOMPARE(bits->currentText(), QStringLiteral("2bit"));
        // 2 bit: band 4 is offered nowhere; each row starts on its own item.
        for (int i = 0; i < 4; ++i) {
            // In 2-bit mode band 4 is filtered out, which leaves 4 of the 5 bands in each list.
            QCOMPARE(band(*page, i)->count(), 4);
            QCOMPARE(row(*page, i)->findChild<QLabel*>("frequencyNumberText")->text(),
                     QStringLiteral("频段%1：").arg(i + 1));
        }
        // Rows start on different bands: row 0 on GPS L1, and row 3 on the custom band 5, which is
        // shown with its "*".
        QCOMPARE(band(*page, 0)->currentText(), QStringLiteral("GPS L1"));
        QCOMPARE(band(*page, 3)->currentText(), QStringLiteral("*自定义1"));
        // Qt::UserRole + 2 holds the custom flag of the current item.
        QCOMPARE(band(*page, 3)->currentData(Qt::UserRole + 2).toBool(), true);
        // Row 1's current band, BDS B1I at 1561098000 Hz, is shown as 1561.098 MHz.
        QCOMPARE(row(*page, 1)->findChild<QLabel*>("frequencyValue")->text(),
                 QStringLiteral("(中心频率: 1561.098 MHz)"));
        // Idle after the state report; no forwarding controls without the capability.
        QVERIFY(startButton(*page)->isEnabled());
        QVERIFY(!stopButton(*page)->isEnabled());
        QVERIFY(!page->findChild<QWidget*>("widget_recordForward"));
        QVERIFY(child<QGroupBox>(*page, "groupBox_channelAttenuation")->isHidden());

        // 4 bit: band 4 joins the first list only; the chosen bands stay.
        UiTest::DialogRecorder dialogs;
        // Row 2 takes index 0, GPS L1, the same band as row 0, before the width changes, so the
        // test can check that the refill keeps that choice.
        band(*page, 2)->setCurrentIndex(0);
        // Index 1 is 4bit, the only width allowed for band 4.
        bits->setCurrentIndex(1);
        QCOMPARE(band(*page, 0)->count(), 5);
        // Band 4 is slotted between bands 3 and 5, so its item data 4u sits at index 3 of the
        // first list.
        QCOMPARE(band(*page, 0)->findData(4u), 3);
        // Band 4 is allowed only on channel 1, so lists 2 to 4 must not hold it.
        for (int i = 1; i < 4; ++i)
            QCOMPARE(band(*page, i)->findData(4u), -1);
        // The refill keeps each row's chosen band, including the duplicate GPS L1 chosen on row 2.
        QCOMPARE(band(*page, 2)->currentText(), QStringLiteral("GPS L1"));
        QCOMPARE(band(*page, 3)->currentText(), QStringLiteral("*自定义1"));
    }

    // Each row gives the channel count, the rows left visible in 8-bit mode and the expected
    // channel-count label. With three channels the lone third channel still gets row 2, so the
    // count rounds up to 2; six channels give rows 0, 2 and 4 and a count of 3.
    void twoChannelWidthHidesEveryOddRow_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<QList<int>>("visible");
        QTest::addColumn<QString>("count");
        QTest::newRow("four channels") << 4 << QList<int>{0, 2} << "通道数:2";
        QTest::newRow("three channels") << 3 << QList<int>{0, 2} << "通道数:2";
        QTest::newRow("six channels") << 6 << QList<int>{0, 2, 4} << "通道数:3";
    }
    void twoChannelWidthHidesEveryOddRow()
    {
        QFETCH(int, channels);
        QFETCH(QList<int>, visible);
        QFETCH(QString, count);
        // The channel count goes into the profile before the page connects, because the page
        // builds its rows from what the simulator reports.
        m_sim->profile().channels = quint8(channels);
        auto page = UiTest::connectedPage<CollectSet>(*m_sim, UiTest::AsMainWindow);
        QVERIFY(page);
        // In the default 2-bit mode every channel has its own visible row.
        for (int i = 0; i < channels; ++i)
            QVERIFY(row(*page, i)->isVisibleTo(page.get()));
        // Index 2 is 8bit, the width marked Single in loadBench.
        child<QComboBox>(*page, "cbx_bitwidth")->setCurrentIndex(2);
        QCOMPARE(child<QLabel>(*page, "txt_ChannelCnt")->text(), count);
        // Only the first channel of each pair keeps its row visible; the partner rows are hidden,
        // not removed.
        for (int i = 0; i < channels; ++i)
            QCOMPARE(row(*page, i)->isVisibleTo(page.get()), visible.contains(i));
        // Rows beyond the fourth channel are offered no band.
        if (channels > 4)
            QCOMPARE(row(*page, 4)->findChild<QLabel*>("frequencyValue")->text(), QStringLiteral("--"));
        // The visible rows are renumbered one after another, so rows 0, 2 and 4 show band labels
        // 1, 2 and 3.
        for (int k = 0; k < visible.size(); ++k)
            QCOMPARE(row(*page, visible[k])->findChild<QLabel*>("frequencyNumberText")->text(),
                     QStringLiteral("频段%1：").arg(k + 1));
    }

    void sameBandOnTwoVisibleChannelsIsWarnedButHiddenRowsAreNot()
    {
        auto page = UiTest::connectedPage<CollectSet>(*m_sim, UiTest::AsMainWindow);
        QVERIFY(page);
        UiTest::DialogRecorder dialogs;
        // Row 0 starts on index 0, so this puts the same band on two visible rows.
        band(*page, 1)->setCurrentIndex(0); // row 1 takes row 0's band
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests[0].title, QStringLiteral("无效"));
        QCOMPARE(dialogs.requests[0].text, QStringLiteral("不可多通道选择同一频段"));
        // The recorder keeps the notice type as an int; the duplicate warning uses 2, the same
        // type startRefusals expects for it.
        QCOMPARE(dialogs.requests[0].type, 2);
        QCOMPARE(band(*page, 1)->currentIndex(), 0); // the choice stays as the user made it

        // Row 1 moves off the duplicate. Switching to 8bit then hides row 1, and the lists are
        // refilled.
        band(*page, 1)->setCurrentIndex(1);
        child<QComboBox>(*page, "cbx_bitwidth")->setCurrentIndex(2);
        dialogs.requests.clear();
        band(*page, 2)->setCurrentIndex(1); // row 1 holds this band, but row 1 is hidden
        // Duplicates are checked only against visible rows, so the band still held by hidden row 1
        // raises nothing.
        QCOMPARE(dialogs.requests.size(), 0);
        // The refill kept row 0 on its band without a change: its first change passes unchecked.
        band(*page, 0)->setCurrentIndex(1);
        QCOMPARE(dialogs.requests.size(), 0);
        // Index 1 is the band row 2 took above. The first move onto it went unwarned; going to
        // index 2 and back is checked, and gives exactly one warning.
        band(*page, 0)->setCurrentIndex(2);
        band(*page, 0)->setCurrentIndex(1);
        QCOMPARE(dialogs.requests.size(), 1);
    }

    void startSendsTheParametersAndStopEndsTheRun()
    {
        auto page = UiTest::connectedPage<CollectSet>(*m_sim, UiTest::AsMainWindow);
        QVERIFY(page);
        UiTest::DialogRecorder dialogs;
        // This text opens the note in the start payload checked below.
        child<QTextEdit>(*page, "txt_Note")->setPlainText(QStringLiteral("east roof"));
        // The outside radio button makes the third byte of the start payload 01.
        child<QRadioButton>(*page, "radiobtn_Outside")->setChecked(true);
        QSignalSpy result(pm(), &ProtocolManager::ControlResult);
        // Read before the press, because the sent record name must equal the time shown in this
        // field.
        const QString shownName = child<QLineEdit>(*page, "txt_recordName")->text();
        startButton(*page)->click();
        // The button's text changes to a waiting label as soon as the request goes out, before any
        // reply.
        QCOMPARE(startButton(*page)->text(), QStringLiteral("等待中"));
        // Off while it waits, and says for what.
        QCOMPARE(startButton(*page)->toolTip(), QStringLiteral("等待设备应答…"));
        // A pointer resting on it reads that; the tip goes once the start is confirmed.
        QHelpEvent rest(QEvent::ToolTip, QPoint(2, 2), startButton(*page)->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(startButton(*page), &rest);
        QCOMPARE(QToolTip::text(), QStringLiteral("等待设备应答…"));
        // The page's pending control code names the start until its result arrives.
        QCOMPARE(page->pendingControlCode(), quint8(ControlStartRecord));
        QVERIFY(UiTest::waitCount(result, 1));
        // QTRY is needed because the tooltip is hidden after the confirmed start has been handled,
        // not at once.
        QTRY_VERIFY(!QToolTip::isVisible());
        // Confirmed: the button counts the run's time at once, and 停止 says when it comes on.
        QVERIFY(QRegularExpression("^00:00:\\d\\d$").match(startButton(*page)->text()).hasMatch());
        // The stop's tooltip is checked only while it is still disabled; on a slow machine it may
        // already be on.
        if (!stopButton(*page)->isEnabled())
            QCOMPARE(stopButton(*page)->toolTip(), QStringLiteral("采集开始 5 秒后才能停止"));
        QVERIFY(dialogs.requests.isEmpty());

        // Exactly one start went out; mid(4) skips the 4-byte record name, which is checked
        // separately.
        const QList<QByteArray> starts = payloads(Msg_Type::Collect, Msg_Cmd::StartRecord);
        QCOMPARE(starts.size(), 1);
        QByteArray expected;
        expected.append(QByteArray::fromHex("00"
                                            "02"
                                            "01")); // no serial record, 2 bit, external trigger
        expected.append(QByteArray::fromHex("00000000"
                                            "00000000")); // no timed stop, no timed start
        // Entry count 4, then one 4-byte entry per row, with the band number in the first byte:
        // bands 1, 2, 3 and 5, as chosen in 2-bit mode.
        expected.append(QByteArray::fromHex("04"
                                            "01000001"
                                            "02000001"
                                            "03000001"
                                            "05000001"));
        // The page appends a fixed marker line and, for the custom band on the fourth row, a line
        // with its ID 5 and its centre frequency in Hz.
        expected.append(
            QStringLiteral("east roof\n[此注释由系统生成]\n<频段4>自定义频段ID: 5 中心频率: 1268520000\n").toUtf8());
        QCOMPARE(starts[0].mid(4).toHex(), expected.toHex());
        // The record name is the time the page showed.
        const uchar* name = reinterpret_cast<const uchar*>(starts[0].constData());
        const quint32 seconds =
            quint32(name[0]) | quint32(name[1]) << 8 | quint32(name[2]) << 16 | quint32(name[3]) << 24;
        QCOMPARE(QDateTime::fromSecsSinceEpoch(seconds).toString("yyyyMMddhhmmss"), shownName);

        // Collecting: the stop is held back until the run has gone six seconds.
        QCOMPARE(RunStatus::CurrentStatus(), SystemState::Collecting);
        QVERIFY(!stopButton(*page)->isEnabled());
        QVERIFY(!child<QComboBox>(*page, "cbx_bitwidth")->isEnabled());
        QVERIFY(child<QTextEdit>(*page, "txt_Note")->isReadOnly());
        // Up to 15 s (scaled by TestTime) for the run to pass the six seconds; the tooltip that
        // explained the wait is cleared at the same moment.
        QTRY_VERIFY_WITH_TIMEOUT(stopButton(*page)->isEnabled(), TestTime::ms(15000));
        QVERIFY(stopButton(*page)->toolTip().isEmpty());
        // The "time" property holds the elapsed seconds behind the button text, so it is at least
        // 6 when the stop comes on.
        QVERIFY(startButton(*page)->property("time").toUInt() >= 6);
        QVERIFY(QRegularExpression("^00:00:\\d\\d$").match(startButton(*page)->text()).hasMatch());
        // The page polls the instrument's progress while it collects.
        QVERIFY(countRequests(Msg_Type::System, Msg_Cmd::Progress) >= 1);

        stopButton(*page)->click();
        // The stop sets its own pending code until its result arrives.
        QCOMPARE(page->pendingControlCode(), quint8(ControlStopRecord));
        QVERIFY(UiTest::waitCount(result, 2));
        // The stop request carries one byte, 0x01.
        QCOMPARE(payloads(Msg_Type::Collect, Msg_Cmd::StopRecord), QList<QByteArray>{QByteArray(1, '\x01')});
        // QTRY because the change to Idle arrives after the stop result is handled, not within the
        // click.
        QTRY_COMPARE(RunStatus::CurrentStatus(), SystemState::Idle);
        // After the stop, nothing is pending, the start button reads its idle text again, and no
        // notice was raised along the way.
        QCOMPARE(page->pendingControlCode(), quint8(ControlNone));
        QVERIFY(startButton(*page)->isEnabled());
        QCOMPARE(startButton(*page)->text(), QStringLiteral("开始"));
        QVERIFY(!stopButton(*page)->isEnabled());
        QVERIFY(dialogs.requests.isEmpty());
    }

    void stopIsEnabledByTheTimerWhenProgressLags()
    {
        auto page = UiTest::connectedPage<CollectSet>(*m_sim, UiTest::AsMainWindow);
        QVERIFY(page);
        QSignalSpy result(pm(), &ProtocolManager::ControlResult);
        // Shortens the page's wait before it enables the stop from six seconds' worth to 300 ms
        // (scaled).
        page->setStopEnableDelayForTest(TestTime::ms(300));
        startButton(*page)->click();
        QVERIFY(UiTest::waitCount(result, 1));
        collect()->progressTimer().stop(); // the instrument's count stays below six
        QVERIFY(!stopButton(*page)->isEnabled());
        // With progress frozen below six, only the page's own timer can enable the stop.
        QTRY_VERIFY_WITH_TIMEOUT(stopButton(*page)->isEnabled(), TestTime::ms(10000));
        QVERIFY(m_sim->profile().progress < 6);
        // Back after a link loss, 停止 waits for the state report, as the main window's clock does.
        page->setStopEnableDelayForTest(0); // a timer still going fires before the link is back
        // Counts the link signals; a down and then an up make two.
        QSignalSpy link(pm(), &ProtocolManager::NetSuccess);
        bool stopAtLinkUp = false;
        // Runs at each link signal; page.get() as context ends the connection with the page. On
        // the up signal it records whether the stop was already on.
        connect(pm(), &ProtocolManager::NetSuccess, page.get(), [&](bool up) {
            if (up)
                stopAtLinkUp = stopAtLinkUp || stopButton(*page)->isEnabled();
        });
        // Dropping the connection and letting the short reconnect interval bring it back gives the
        // down and up signals counted below.
        m_sim->closeConnection();
        QVERIFY(UiTest::waitCount(link, 2));
        QVERIFY(!stopAtLinkUp);
    }

    void aStateReportOfTheShownRunChangesNothing()
    {
        // The instrument reports its state on its own every so often while it collects.
        collect()->faults().stateReportEveryMs = TestTime::ms(100);
        auto page = UiTest::connectedPage<CollectSet>(*m_sim, UiTest::AsMainWindow);
        QVERIFY(page);
        QSignalSpy result(pm(), &ProtocolManager::ControlResult);
        startButton(*page)->click();
        QVERIFY(UiTest::waitCount(result, 1));
        QTRY_VERIFY_WITH_TIMEOUT(stopButton(*page)->isEnabled(), TestTime::ms(15000));
        // Connected only after the stop is on, so every report counted here falls within the run.
        // Each report records whether the stop was locked and what the clock button showed.
        int lockedAtAReport = 0;
        QStringList clock;
        connect(pm(), &ProtocolManager::UpdateDeviceState, page.get(), [&] {
            lockedAtAReport += stopButton(*page)->isEnabled() ? 0 : 1;
            clock << startButton(*page)->text();
        });
        QSignalSpy reports(pm(), &ProtocolManager::UpdateDeviceState);
        // Five unsolicited reports, at 100 ms apart (scaled), must neither lock the stop nor reset
        // the clock of the run on screen.
        QVERIFY(UiTest::waitCount(reports, 5));
        QCOMPARE(lockedAtAReport, 0);
        // A clock reset to 00:00:00, or a button without a clock, would mean the report was taken
        // for a new run.
        for (const QString& shown : qAsConst(clock))
            QVERIFY2(shown != QStringLiteral("00:00:00") && shown.contains(QLatin1Char(':')), qPrintable(shown));
        // A stop the instrument refuses gives the stop back at once, the run going on.
        collect()->faults().refuse = true;
        UiTest::DialogRecorder dialogs;
        // The refused stop still produces a ControlResult. The stop button must be active again
        // right after it, and stay active through two more reports.
        stopButton(*page)->click();
        QVERIFY(UiTest::waitCount(result, 2));
        QVERIFY(stopButton(*page)->isEnabled());
        QVERIFY(UiTest::waitCount(reports, reports.size() + 2));
        QCOMPARE(lockedAtAReport, 0);
    }

    void anotherRunWithNoIdleReportBetweenLocksStopAgain()
    {
        // Another PC starts a run within one report period of this one's end: the next report
        // shows a run of another name, whose first seconds hold 停止.
        collect()->faults().stateReportEveryMs = TestTime::ms(100);
        auto page = UiTest::connectedPage<CollectSet>(*m_sim, UiTest::AsMainWindow);
        QVERIFY(page);
        // A short delay lets the first run's stop come on quickly. The 60000 ms delay set next
        // keeps any new lock in place for the rest of the test.
        page->setStopEnableDelayForTest(TestTime::ms(300));
        QSignalSpy result(pm(), &ProtocolManager::ControlResult);
        startButton(*page)->click();
        QVERIFY(UiTest::waitCount(result, 1));
        QTRY_VERIFY_WITH_TIMEOUT(stopButton(*page)->isEnabled(), TestTime::ms(15000));
        page->setStopEnableDelayForTest(TestTime::ms(60000));
        // The simulator's run parameters begin with the record name. Changing its lowest byte
        // makes the reports name another run; a byte of 0xFF wraps to 0x00 and still differs.
        QByteArray& run = m_sim->profile().runParameters;
        QVERIFY(run.size() >= 4);
        run[0] = char(run.at(0) + 1);
        const quint32 otherRun = qFromLittleEndian<quint32>(run.constData());
        // Progress back to 0 makes the run look freshly started.
        m_sim->profile().progress = 0;
        // Reports of this run may still be on their way: the one that names the other run counts.
        QSignalSpy reports(pm(), &ProtocolManager::UpdateDeviceState);
        // Reports captured since the spy was made are scanned on each wait, so the test goes on
        // only once one names the other run.
        QVERIFY(LinkTest::waitFor(reports, [&] {
            for (const QList<QVariant>& report : qAsConst(reports))
                if (report.at(0).value<SyncDeviceState>().Collect.RecordName == otherRun)
                    return true;
            return false;
        }));
        // A run under a new name, reported without an idle report in between, locks the stop
        // again.
        QVERIFY(!stopButton(*page)->isEnabled());
    }

    // Each row names a situation that startRefusals sets up, with the one notice expected (title,
    // text and type) and no start sent.
    void startRefusals_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::newRow("not idle") << "playback"
                                  << "采集"
                                  << "当前处于其他工作状态，采集不可用!!" << 2;
        QTest::newRow("two channels one band") << "same band"
                                               << "无效"
                                               << "不可多通道选择同一频段" << 2;
        QTest::newRow("timed mode without times") << "timed"
                                                  << "提示"
                                                  << "启动采集失败\n当前定时采集时长低于5S" << 1;
        QTest::newRow("timed mode of four seconds") << "four seconds"
                                                    << "提示"
                                                    << "启动采集失败\n当前定时采集时长低于5S" << 1;
        // The first width takes two channels, so the rebuild leaves every row numbered 1 to 4.
        QTest::newRow("empty list named as the screen labels it") << "two-channel first"
                                                                  << "无效"
                                                                  << "频段3未选择" << 2;
    }
    void startRefusals()
    {
        QFETCH(QString, situation);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(int, type);
        // Must be set before the page connects, because the widths and the band rows are built
        // from the profile at that point.
        if (situation == "two-channel first")
            m_sim->profile().devConfig.values["Bit0/Single"] = "true";
        auto page = UiTest::connectedPage<CollectSet>(*m_sim, UiTest::AsMainWindow);
        QVERIFY(page);
        UiTest::DialogRecorder dialogs;
        auto* timing = child<QRadioButton>(*page, "radiobtn_TimingMode");
        if (situation == "two-channel first") {
            // Index -1 leaves list 3 with no band chosen, so the start names that list by the
            // number its label shows.
            band(*page, 2)->setCurrentIndex(-1);
        } else if (situation == "playback") {
            // Sets the shared run state to Playback directly, without the instrument, so the page
            // sees another activity under way.
            RunStatus::instance()->slot_GlobalStatus(SystemState::Playback);
        } else if (situation == "same band") {
            // Row 2 takes row 0's band. The warning raised by the selection itself is cleared, so
            // only the start's notice is counted.
            band(*page, 2)->setCurrentIndex(0);
            dialogs.requests.clear();
        } else if (situation == "timed") {
            timing->click();
        } else {
            // The times go through slot_SetTimingTime, mode 0 for the start and 1 for the stop:
            // 1800000004 - 1800000000 = 4 seconds, under the 5-second minimum.
            timing->click();
            page->slot_SetTimingTime(1800000000u, 0);
            page->slot_SetTimingTime(1800000004u, 1);
        }
        // The slot is called by name, which works even where the button is disabled, as in the
        // "link" case of failedStartsAndStops.
        QMetaObject::invokeMethod(page.get(), "on_ptn_StartCollect_clicked");
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests[0].title, title);
        QCOMPARE(dialogs.requests[0].text, text);
        QCOMPARE(dialogs.requests[0].type, type);
        // A refused start leaves no pending control.
        QCOMPARE(page->pendingControlCode(), quint8(ControlNone));
        // qWait(0) processes pending events, so a start that had been queued would already be
        // logged when the count is taken.
        QTest::qWait(0);
        QCOMPARE(countRequests(Msg_Type::Collect, Msg_Cmd::StartRecord), 0);
    }

    void startAccepted_data()
    {
        QTest::addColumn<QString>("situation");
        // Two little-endian quint32s as sent. 200000000 is 0x0BEBC200, written as 00 c2 eb 0b, and
        // 200000005 as 05 c2 eb 0b.
        QTest::addColumn<QByteArray>("times"); // timed stop, then timed start, as sent
        QTest::newRow("one band twice with the debug switch")
            << "same record" << QByteArray::fromHex("0000000000000000");
        QTest::newRow("timed start only") << "start only" << QByteArray::fromHex("0000000000c2eb0b");
        QTest::newRow("timed stop only") << "stop only" << QByteArray::fromHex("05c2eb0b00000000");
        // Exactly five seconds passes, where four is refused in startRefusals.
        QTest::newRow("timed five seconds") << "five seconds" << QByteArray::fromHex("05c2eb0b00c2eb0b");
        // Answered within its wait, seconds after the press: 记录名 is still the record's.
        QTest::newRow("answered late: the field names the record sent") << "late answer" << QByteArray(8, '\0');
        // The instrument began when it took the request: its count, not the answer, times the run.
        QTest::newRow("answered late: the run's time is the instrument's") << "late answer time" << QByteArray(8, '\0');
    }
    void startAccepted()
    {
        QFETCH(QString, situation);
        QFETCH(QByteArray, times);
        auto page = UiTest::connectedPage<CollectSet>(*m_sim, UiTest::AsMainWindow);
        QVERIFY(page);
        UiTest::DialogRecorder dialogs;
        if (situation == "same record") {
            // With DebugSameRecord on, the duplicate band on rows 0 and 2 is sent instead of
            // refused.
            c->SetInit(ConfigKey::DebugSameRecord, true);
            band(*page, 2)->setCurrentIndex(0);
            dialogs.requests.clear();
        } else if (situation.startsWith("late answer")) {
            // Fault maps are keyed by type in the high byte and command in the low byte. This
            // delays only the start's answer, by 2.5 s (scaled).
            m_sim->faults().lateMs[quint16(quint8(Msg_Type::Collect) << 8 | quint8(Msg_Cmd::StartRecord))] =
                TestTime::ms(2500);
        } else {
            child<QRadioButton>(*page, "radiobtn_TimingMode")->click();
            // Each row sets only the times its name promises; an unset time is sent as zero.
            if (situation != "stop only")
                page->slot_SetTimingTime(200000000u, 0);
            if (situation != "start only")
                page->slot_SetTimingTime(200000005u, 1);
        }
        startButton(*page)->click();
        QVERIFY(dialogs.requests.isEmpty());
        InstrumentSim::Request start;
        QVERIFY(UiTest::waitRequest(*m_sim, Msg_Type::Collect, Msg_Cmd::StartRecord, &start));
        // Bytes 7 to 14 are the timed stop and the timed start, after the 4-byte name and the
        // serial, width and trigger bytes at offsets 4 to 6.
        QCOMPARE(start.payload.mid(7, 8).toHex(), times.toHex());
        if (situation == "same record")
            QCOMPARE(start.payload.mid(16, 12).toHex(), QByteArray("010000010200000101000001"));
        if (situation == "late answer time") {
            // Made before Collecting is awaited, so the first progress report of the run is
            // caught.
            QSignalSpy progress(pm(), &ProtocolManager::ProgressUpdate);
            QTRY_COMPARE_WITH_TIMEOUT(RunStatus::CurrentStatus(), SystemState::Collecting, TestTime::ms(5000));
            QVERIFY(UiTest::waitCount(progress, 1));
            // The simulator counts from when it took the request, so after the late answer its
            // count is at least 2. The page's run seconds must not fall behind it.
            const uint counted = progress.first().first().toUInt();
            QVERIFY2(counted >= 2, qPrintable(QString::number(counted)));
            QVERIFY2(RunStatus::instance()->RunSeconds() >= counted, qPrintable(startButton(*page)->text()));
        }
        if (situation == "late answer") {
            QTRY_COMPARE_WITH_TIMEOUT(RunStatus::CurrentStatus(), SystemState::Collecting, TestTime::ms(5000));
            // The field still shows the name that was sent, and does not move on to a later time
            // while the answer is late.
            QCOMPARE(child<QLineEdit>(*page, "txt_recordName")->text(),
                     QDateTime::fromSecsSinceEpoch(qFromLittleEndian<quint32>(start.payload.constData()))
                         .toString("yyyyMMddhhmmss"));
        }
    }

    void timeButtonsShowTheChosenTimes()
    {
        CollectSet page;
        // Idle enables the timing controls on a page that has no link.
        page.slot_ChangeState(SystemState::Idle);
        auto* start = child<QPushButton>(page, "pbn_StartTime");
        auto* stop = child<QPushButton>(page, "pbn_StopTime");
        // A time that is not set shows the fixed "not set" text on its button.
        QCOMPARE(start->text(), QStringLiteral("未设置"));
        page.slot_SetTimingTime(1800000000u, 0);
        QCOMPARE(start->text(), QDateTime::fromSecsSinceEpoch(1800000000).toString("yyyy-MM-dd hh:mm:ss"));
        QCOMPARE(page.startTime(), 1800000000u);
        page.slot_SetTimingTime(1800000600u, 7); // any mode but 0 is the stop time
        QCOMPARE(page.stopTime(), 1800000600u);
        auto* group = child<QGroupBox>(page, "gpb_RecordTimingSet");
        child<QRadioButton>(page, "radiobtn_TimingMode")->click();
        QVERIFY(group->isEnabled());
        // Leaving timed mode disables the group, sets both times to 0 and resets the stop button's
        // text.
        child<QRadioButton>(page, "radiobtn_NormalMode")->click();
        QVERIFY(!group->isEnabled());
        QCOMPARE(page.startTime(), 0u);
        QCOMPARE(page.stopTime(), 0u);
        QCOMPARE(stop->text(), QStringLiteral("未设置"));

        // Through the selector: each button sets its own time.
        child<QRadioButton>(page, "radiobtn_TimingMode")->click();
        // TimeSeletor is a single shared dialog; currentMode tells which button opened it, 1 for
        // the stop and 0 for the start.
        TimeSeletor* selector = TimeSeletor::instance();
        auto* confirm = selector->findChild<QPushButton*>("pbn_SetTime");
        QVERIFY(confirm);
        // Ten minutes ahead, so neither chosen time lies in the past.
        const uint at = uint(QDateTime::currentSecsSinceEpoch()) + 600;
        stop->click();
        QVERIFY(selector->isVisible());
        QCOMPARE(selector->currentMode, quint8(1));
        selector->dateTimeTumbler()->setDateTimeT(at + 60);
        confirm->click();
        // Confirming closes the selector and sets only the time of the button that opened it.
        QVERIFY(!selector->isVisible());
        QCOMPARE(page.stopTime(), at + 60);
        QCOMPARE(page.startTime(), 0u);
        start->click();
        QCOMPARE(selector->currentMode, quint8(0));
        selector->dateTimeTumbler()->setDateTimeT(at);
        confirm->click();
        QCOMPARE(page.startTime(), at);
        QCOMPARE(page.stopTime(), at + 60);
    }

    void forwardingCollectionOfTheCpciVariantShowsTheReceiverOutput()
    {
        // The CPCI config mode hides the sync group and shows the output channels. Forwarding
        // needs the transponder, so loadBench is called again with true.
        c->configMode = "CPCI";
        loadBench(m_sim->profile().devConfig, true);
        auto page = UiTest::connectedPage<CollectSet>(*m_sim, UiTest::AsMainWindow);
        QVERIFY(page);
        // The sync group gives way to the output channels in this variant.
        QVERIFY(child<QGroupBox>(*page, "gpb_SyncMode")->isHidden());
        QVERIFY(child<QGroupBox>(*page, "groupBox_channelOutput")->isEnabled());
        // Forwarding is on, and output 2 is off while the other outputs keep their defaults.
        child<QCheckBox>(*page, "checkBox_forward")->setChecked(true);
        child<QCheckBox>(*page, "checkBox_output_2")->setChecked(false);
        QSignalSpy output(ReceiverCNR::Instance(), &ReceiverCNR::SetReceiverOutputStatus);
        m_sim->clearRequests();
        startButton(*page)->click();
        // Output channels go out before the start.
        QVERIFY(UiTest::waitRequest(*m_sim, Msg_Type::Collect, Msg_Cmd::StartRecord));
        // System (type 1) requests are skipped, because state and progress polls may fall
        // anywhere. The rest become "type/cmd:first two payload bytes".
        QStringList order;
        for (const auto& r : m_sim->requests())
            if (r.type != 1)
                order << QStringLiteral("%1/%2:%3")
                             .arg(r.type)
                             .arg(r.cmd)
                             .arg(QString::fromLatin1(r.payload.left(2).toHex()));
        // Two type-6 command-2 requests come first, and their payloads differ with output 2
        // unchecked; the type-3 command-1 start follows them.
        QCOMPARE(order.mid(0, 2), (QStringList{"6/2:0101", "6/2:0200"}));
        QVERIFY(order.value(2).startsWith("3/1:"));
        QVERIFY(UiTest::waitCount(output, 1));
        QCOMPARE(output.last().at(0).toBool(), true);
        // The receiver output window is a shared instance and is shown for this forwarding run. It
        // is hidden at the end so later tests do not find it open.
        QVERIFY(ReceiverCNR::Instance()->isVisible());
        QCOMPARE(RunStatus::CurrentStatus(), SystemState::Collecting);
        ReceiverCNR::Instance()->hide();
    }

    // Each row names a fault that failedStartsAndStops sets up, with the first notice expected and
    // the pending code afterwards, which is 1 in every row.
    void failedStartsAndStops_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint8>("pendingAfter");
        QTest::newRow("link down") << "link"
                                   << "启动失败"
                                   << "网络发送失败" << quint8(1);
        QTest::newRow("instrument refuses") << "refuse"
                                            << "启动采集/转发失败"
                                            << "设备上报失败" << quint8(1);
        // The wait is over with the message: a late reply acts on nothing, the state reports do.
        QTest::newRow("no reply, late refusal while the instrument reports idle")
            << "silent"
            << "启动采集/转发"
            << "设备未及时应答，正在核对…" << quint8(1);
        QTest::newRow("another page's result does not end the wait") << "other result"
                                                                     << "启动采集/转发"
                                                                     << "设备未及时应答，正在核对…" << quint8(1);
        QTest::newRow("reply after the wait, the instrument runs") << "late start"
                                                                   << "启动采集/转发"
                                                                   << "设备未及时应答，正在核对…" << quint8(1);
        // A lost answer costs one check: after it the next start is its own; before it, the one
        // answer may be either's, and the state report tells what runs.
        QTest::newRow("a lost answer, checked: the next start answered at once is its own")
            << "lost, start again"
            << "启动采集/转发"
            << "设备未及时应答，正在核对…" << quint8(1);
        QTest::newRow("a lost answer, then a start pressed before the check: not sent, told why")
            << "lost, start at once"
            << "启动采集/转发"
            << "设备未及时应答，正在核对…" << quint8(1);
        // A check whose own answer is lost is told; it is asked again until a report comes.
        QTest::newRow("a lost answer whose check goes unanswered: told unknown, asked again")
            << "lost, start at once, check lost"
            << "启动采集/转发"
            << "设备未及时应答，正在核对…" << quint8(1);
        // What the checks tell of A may be read after B, pressed next, runs: each word names A.
        QTest::newRow("a lost start's words, read after the next start runs, name the earlier press")
            << "earlier press, check lost"
            << "启动采集/转发"
            << "设备未及时应答，正在核对…" << quint8(1);
        // An error stop in place of the start's result leaves the start unanswered, not the kind.
        QTest::newRow("an error stop for a result, checked: the next start is its own")
            << "error stop, start again"
            << "启动采集/转发"
            << "设备未及时应答，正在核对…" << quint8(1);
        // The instrument did start: the state report asked for after the answer says so.
        QTest::newRow("an answer too short to read is named, with the state it left")
            << "malformed"
            << "启动采集/转发"
            << "设备应答不完整，已查询设备状态：采集中" << quint8(1);
        // The state asked after it goes unanswered: told so, asked again, then told what runs.
        QTest::newRow("an answer too short to read whose state question goes unanswered: told unknown, then running")
            << "malformed, check lost"
            << "核对设备状态失败"
            << "未能获取设备状态，以下请求的结果未知：\nhh:mm:ss 按下的启动采集/转发" << quint8(1);
        // A state question out before the press, answered after the short answer, shows the state
        // from before the start: it answers nothing of it.
        QTest::newRow("an answer too short to read, behind a state question from before the press: told running")
            << "malformed, asked before"
            << "启动采集/转发"
            << "设备应答不完整，已查询设备状态：采集中" << quint8(1);
        // The state report asked at the expiry comes before the start's late answer: it settles
        // the start, and says whether it took effect after all.
        QTest::newRow("no reply before the state report, which shows it running: told started")
            << "settled running"
            << "启动采集/转发"
            << "设备未及时应答，正在核对…" << quint8(1);
        QTest::newRow("no reply before the state report, which shows it idle: nothing more")
            << "settled idle"
            << "启动采集/转发"
            << "设备未及时应答，正在核对…" << quint8(1);
        // Told it did not start, then a report shows its run going: told once, by its record.
        QTest::newRow("checked idle, its run reported after: told it runs, the page follows")
            << "settled idle, runs after"
            << "启动采集/转发"
            << "设备未及时应答，正在核对…" << quint8(1);
        // The start ran and its answer was lost; stopped by the person once the check told it ran.
        QTest::newRow("a start that ran unanswered, pressed again, then stopped: told started, then nothing")
            << "ran, start at once, stop"
            << "启动采集/转发"
            << "设备未及时应答，正在核对…" << quint8(1);
        // A state answer that does not decode answers nothing: the check is lost, told once, and
        // asked again; the report that follows shows the run, and 停止 comes on.
        QTest::newRow("a start that ran unanswered, its check answered unreadably: asked again, told started")
            << "ran, state unreadable"
            << "启动采集/转发"
            << "设备未及时应答，正在核对…" << quint8(1);
        QTest::newRow("the first start's late refusal, ahead of its check, is left to the check")
            << "late refusal, start again"
            << "启动采集/转发"
            << "设备未及时应答，正在核对…" << quint8(1);
    }
    void failedStartsAndStops()
    {
        QFETCH(QString, fault);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(quint8, pendingAfter);
        auto page = UiTest::connectedPage<CollectSet>(*m_sim, UiTest::AsMainWindow);
        QVERIFY(page);
        // The start's reply wait: an answer sent at once comes well within it on a loaded machine.
        // The simulator's delays are placed by it.
        const int wait = TestTime::ms(ProtocolManager::kReplyWaitMs) / 5;
        pm()->setReplyWaitForTest(wait);
        UiTest::DialogRecorder dialogs;
        // Catches FileLogger messages, so the late-refusal case can look for its warning.
        QueuedSignalSpy log(FileLogger::instance(), &FileLogger::MessageLogged);
        // Taken before the press. The press times named in later notices must fall between this
        // and afterPress; as hh:mm:ss strings they compare in order within one day.
        const QString beforePress = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
        // Uses the same type-and-command key as the simulator's fault maps.
        const quint16 startKind = quint16(quint8(Msg_Type::Collect) << 8 | quint8(Msg_Cmd::StartRecord));
        // The state asked for at the expiry, which settles the start, comes after any late answer
        // to it, as an instrument answering in order sends them.
        const quint16 stateKind = quint16(quint8(Msg_Type::System) << 8 | quint8(Msg_Cmd::DeviceState));
        // The state answer is held back by 3 × wait by default, so it comes after any start answer
        // delayed by 2 × wait.
        m_sim->faults().lateMs[stateKind] = 3 * wait;
        const bool checkLost = fault.endsWith("check lost");
        // With a lost check, the state wait is shortened to 3 × wait, so the loss is declared
        // soon.
        pm()->setStateWaitForTest(checkLost ? 3 * wait : TestTime::ms(ProtocolManager::kReplyWaitMs));
        if (checkLost) {
            // The state queries of the time-out and of the check both go unanswered; a short
            // answer's check alone.
            m_sim->faults().lateMs[stateKind] = 0;
            // A malformed answer leaves one state question unanswered. The other lost checks leave
            // two: the time-out's question and the check's own.
            m_sim->faults().unsentReplies[stateKind] = fault.startsWith("malformed") ? 1 : 2;
        }
        if (fault == "link") {
            // The link handler disables the page; a start that still comes finds no link.
            QSignalSpy link(pm(), &ProtocolManager::NetSuccess);
            // The test waits for the link-down signal and for the disabled button, then calls the
            // slot by name, because the disabled button cannot be clicked.
            pm()->DisConnectTcp();
            QVERIFY(UiTest::waitCount(link, 1));
            QVERIFY(!startButton(*page)->isEnabled());
            QMetaObject::invokeMethod(page.get(), "on_ptn_StartCollect_clicked");
        } else if (fault == "late refusal, start again") {
            // The refusal comes after the wait, before the state report that checks it.
            collect()->faults().refuse = true;
            // The refusal arrives after the reply wait but before the state answer, delayed by 3 ×
            // wait.
            m_sim->faults().lateMs[startKind] = 2 * wait;
            startButton(*page)->click();
        } else if (fault.startsWith("ran")) {
            // The stop may come on 50 ms after the run is confirmed, so the check that finds the
            // run enables it quickly.
            page->setStopEnableDelayForTest(TestTime::ms(50));
            // Sets the StartRecord fault through the simulator's text form; setKindFault returns
            // false if the text is not accepted.
            QVERIFY(m_sim->setKindFault(QStringLiteral("unanswered:3:%1").arg(int(Msg_Cmd::StartRecord))));
            if (fault.endsWith("state unreadable"))
                m_sim->faults().malformedReplies[stateKind] = 1;
            startButton(*page)->click();
        } else if (fault.startsWith("malformed")) {
            // The start's answer is cut short once, so it cannot be read.
            m_sim->faults().malformedReplies[startKind] = 1;
            // Asked before the press, as after a missed heartbeat; its answer comes after the start's.
            if (fault.endsWith("asked before"))
                pm()->SendCmd(Msg_Type::System, Msg_Cmd::DeviceState, Target_Dev::Device);
            startButton(*page)->click();
        } else if (fault == "settled running") {
            // The instrument starts at once; its answer comes long after the state report.
            m_sim->faults().lateMs[startKind] = 8 * wait;
            // An answer delayed by 8 × wait arrives well after the state report that settles the
            // start.
            startButton(*page)->click();
        } else {
            (fault == "refuse" ? collect()->faults().refuse : collect()->faults().silent) = true;
            // In the refuse case the refusal answers within the wait. Every other case here gets
            // no answer at all.
            startButton(*page)->click();
            if (fault.startsWith("error stop"))
                collect()->errorStop(3);
            if (fault == "late start") {
                // It runs from the start on; only its answer is late.
                QVERIFY(LinkTest::waitRequests(*m_sim, Msg_Type::Collect, Msg_Cmd::StartRecord, 1));
                m_sim->profile().runParameters =
                    LinkTest::requestsOf(*m_sim, Msg_Type::Collect, Msg_Cmd::StartRecord).first().payload;
                m_sim->profile().state = 2;
            }
        }
        if (fault == "other result") {
            // A stop-playback result (another page's wait) comes while the start waits.
            pm()->expectReplyForTest(Msg_Type::Collect, Msg_Cmd::StopPlayback);
            QSignalSpy result(pm(), &ProtocolManager::ControlResult);
            LinkTest::sendReport(*m_sim, Msg_Type::Collect, Msg_Cmd::StopPlayback, QByteArray(1, '\x01'));
            QVERIFY(UiTest::waitCount(result, 1));
            // The foreign result leaves the start still pending.
            QCOMPARE(page->pendingControlCode(), quint8(ControlStartRecord));
        }
        // A short answer's check asked again may tell its finding right after its loss.
        const bool malformed = fault.startsWith("malformed");
        // A malformed case may raise its second notice right after the first, so it waits for at
        // least one; the other cases wait for exactly one.
        QTRY_VERIFY_WITH_TIMEOUT(malformed ? !dialogs.requests.isEmpty() : dialogs.requests.size() == 1,
                                 TestTime::ms(10000));
        // Taken once the first notice has been raised, which closes the range the press times must
        // fall in.
        const QString afterPress = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
        QCOMPARE(dialogs.requests[0].title, title);
        QCOMPARE(dialogs.requests[0].text, text);
        // A time-out is not a failure: it is being checked.
        QCOMPARE(dialogs.requests[0].type, malformed && !checkLost ? 3 : fault == "link" || fault == "refuse" ? 1 : 2);
        QCOMPARE(page->pendingControlCode(), pendingAfter);
        if (malformed) {
            // The instrument did start, so the check finds it collecting. roundTrip makes sure any
            // further notice has been raised before the texts are compared.
            QTRY_COMPARE_WITH_TIMEOUT(RunStatus::CurrentStatus(), SystemState::Collecting, TestTime::ms(10000));
            QVERIFY(roundTrip());
            QCOMPARE(dialogs.texts().mid(1),
                     checkLost ? QStringList{"设备应答不完整，已查询设备状态：采集中"} : QStringList());
            return;
        }
        // A start that ran out of its wait is checked: 开始 is held, with the reason, until then.
        const bool ended = fault == "link" || fault == "refuse";
        QCOMPARE(startButton(*page)->isEnabled(), ended);
        QCOMPARE(startButton(*page)->toolTip(), ended ? QString() : QStringLiteral("正在核对…"));
        QCOMPARE(startButton(*page)->text(), QStringLiteral("开始"));
        QVERIFY(!stopButton(*page)->isEnabled());
        if (fault == "silent" || fault == "late start") {
            // The reply after the wait is left to its check: the state report says what runs.
            const bool runs = fault == "late start";
            QSignalSpy state(pm(), &ProtocolManager::UpdateDeviceState);
            // The late answer is sent as an unsolicited report, 0x01 if the instrument runs and
            // 0x00 if not. The page must leave it to the state report that follows.
            LinkTest::sendReport(*m_sim, Msg_Type::Collect, Msg_Cmd::StartRecord, QByteArray(1, runs ? '\x01' : '\0'));
            QVERIFY(UiTest::waitCount(state, 1));
            QVERIFY(roundTrip());
            QCOMPARE(RunStatus::CurrentStatus(), runs ? SystemState::Collecting : SystemState::Idle);
            QCOMPARE(startButton(*page)->isEnabled(), !runs);
            QCOMPARE(child<QComboBox>(*page, "cbx_bitwidth")->isEnabled(), !runs);
            // A start settled by its check sends no attenuation afterwards.
            QCOMPARE(countRequests(Msg_Type::Collect, Msg_Cmd::AttenuationPower), 0);
            // Told once what the check found.
            QCOMPARE(
                dialogs.texts().mid(1),
                QStringList{runs ? QStringLiteral("hh:mm:ss 按下的启动采集/转发：设备在响应超时后已开始采集/转发")
                                 : QStringLiteral(
                                     "hh:mm:ss 按下的启动采集/转发未生效：设备未及时应答，核对时设备的状态：空闲中")});
        }
        if (fault.startsWith("settled")) {
            const bool runs = fault == "settled running";
            QSignalSpy state(pm(), &ProtocolManager::UpdateDeviceState);
            // The state answer, held back by 3 × wait, settles the start: a second notice of type
            // 3 if the run started, or type 1 if it did not.
            QVERIFY(UiTest::waitCount(state, 1));
            QVERIFY(roundTrip());
            QCOMPARE(RunStatus::CurrentStatus(), runs ? SystemState::Collecting : SystemState::Idle);
            // Told once what the check found.
            QCOMPARE(dialogs.requests.size(), 2);
            QCOMPARE(
                dialogs.requests[1].text,
                runs ? QStringLiteral("hh:mm:ss 按下的启动采集/转发：设备在响应超时后已开始采集/转发")
                     : QStringLiteral("hh:mm:ss 按下的启动采集/转发未生效：设备未及时应答，核对时设备的状态：空闲中"));
            QCOMPARE(dialogs.requests[1].type, runs ? 3 : 1);
        }
        if (fault == "settled idle, runs after") {
            // The instrument starts the start's run after all; the next report shows it.
            const QByteArray start =
                LinkTest::requestsOf(*m_sim, Msg_Type::Collect, Msg_Cmd::StartRecord).first().payload;
            m_sim->profile().runParameters = start;
            m_sim->profile().state = 2;
            QSignalSpy state(pm(), &ProtocolManager::UpdateDeviceState);
            pm()->SendCmd(Msg_Type::System, Msg_Cmd::DeviceState, Target_Dev::Device);
            QVERIFY(UiTest::waitCount(state, 1));
            QVERIFY(roundTrip());
            // The notice names the run by the record name in the start payload, formatted as the
            // field shows it.
            const QString name = QDateTime::fromSecsSinceEpoch(qFromLittleEndian<quint32>(start.constData()))
                                     .toString(QStringLiteral("yyyyMMddhhmmss"));
            QCOMPARE(dialogs.texts().mid(2),
                     QStringList{QStringLiteral("采集/转发正在进行：记录 %1（此前告知未启动）").arg(name)});
            QCOMPARE(RunStatus::CurrentStatus(), SystemState::Collecting);
            // The page follows the reported run and holds the start button.
            QVERIFY(!startButton(*page)->isEnabled());
        }
        if (fault.startsWith("lost") || fault.startsWith("error stop")) {
            // The instrument answers again, so the next start after the check succeeds straight
            // away.
            collect()->faults().silent = false;
            QSignalSpy results(pm(), &ProtocolManager::ControlResult);
            if (!fault.endsWith("start again")) {
                // Pressed another way while the lost start is checked: nothing goes out, and the
                // person is told why.
                QMetaObject::invokeMethod(page.get(), "on_ptn_StartCollect_clicked");
                // A second press during the check raises one more notice and sends nothing: the
                // log still holds a single StartRecord.
                QCOMPARE(dialogs.requests.size(), 2);
                QCOMPARE(dialogs.requests[1].text, QStringLiteral("上一次请求尚未结束（正在核对…），本次未发送"));
                QCOMPARE(countRequests(Msg_Type::Collect, Msg_Cmd::StartRecord), 1);
            }
            if (checkLost) {
                // The lost check raises a third notice, and the start button keeps its "checking"
                // tooltip while the question is asked again.
                QTRY_COMPARE_WITH_TIMEOUT(dialogs.requests.size(), 3, TestTime::ms(15000));
                QCOMPARE(dialogs.requests[2].title, QStringLiteral("核对设备状态失败"));
                QCOMPARE(dialogs.requests[2].text,
                         QStringLiteral("未能获取设备状态，以下请求的结果未知：\nhh:mm:ss 按下的启动采集/转发"));
                QCOMPARE(startButton(*page)->toolTip(), QStringLiteral("正在核对…"));
            }
            // Its check settles it; the next start answered at once is then its own.
            QTRY_VERIFY_WITH_TIMEOUT(startButton(*page)->isEnabled(), TestTime::ms(15000));
            QCOMPARE(RunStatus::CurrentStatus(), SystemState::Idle);
            // Counted before the new start, which must add no further notice.
            const int told = dialogs.requests.size();
            startButton(*page)->click();
            QVERIFY(UiTest::waitCount(results, 1));
            // The result's second argument is true: the new start succeeded.
            QVERIFY(results.at(0).at(1).toBool());
            QCOMPARE(dialogs.requests.size(), told);
            QTRY_COMPARE_WITH_TIMEOUT(RunStatus::CurrentStatus(), SystemState::Collecting, TestTime::ms(10000));
        }
        if (fault == "ran, state unreadable") {
            // The unreadable state answer counts as a lost check, giving one notice. The question
            // is asked again and finds the run, which turns the stop on.
            QTRY_COMPARE_WITH_TIMEOUT(dialogs.requests.size(), 2, TestTime::ms(15000));
            QCOMPARE(dialogs.requests[1].title, QStringLiteral("核对设备状态失败"));
            QCOMPARE(startButton(*page)->toolTip(), QStringLiteral("正在核对…"));
            QTRY_VERIFY_WITH_TIMEOUT(stopButton(*page)->isEnabled(), TestTime::ms(15000));
            QCOMPARE(RunStatus::CurrentStatus(), SystemState::Collecting);
            QCOMPARE(dialogs.texts().mid(2),
                     QStringList{"hh:mm:ss 按下的启动采集/转发：设备在响应超时后已开始采集/转发"});
            return;
        }
        if (fault.startsWith("ran")) {
            // Pressed again while it is checked: nothing goes out. The check says it ran; once
            // the person has stopped the run, nothing more is told of either start.
            QMetaObject::invokeMethod(page.get(), "on_ptn_StartCollect_clicked");
            // The press during the check adds its own notice, and still only the first start went
            // out.
            QCOMPARE(dialogs.requests.size(), 2);
            QCOMPARE(countRequests(Msg_Type::Collect, Msg_Cmd::StartRecord), 1);
            QTRY_VERIFY_WITH_TIMEOUT(stopButton(*page)->isEnabled(), TestTime::ms(15000));
            QCOMPARE(RunStatus::CurrentStatus(), SystemState::Collecting);
            QCOMPARE(dialogs.texts().mid(2),
                     QStringList{"hh:mm:ss 按下的启动采集/转发：设备在响应超时后已开始采集/转发"});
            // Stopping the run that the check found must not raise any more notice about either
            // start.
            stopButton(*page)->click();
            QTRY_COMPARE_WITH_TIMEOUT(RunStatus::CurrentStatus(), SystemState::Idle, TestTime::ms(10000));
            // waitQuiet lets any late traffic settle before the texts are compared a second time.
            QVERIFY(UiTest::waitQuiet(*m_sim));
            QCOMPARE(dialogs.texts().mid(2),
                     QStringList{"hh:mm:ss 按下的启动采集/转发：设备在响应超时后已开始采集/转发"});
        }
        if (fault == "earlier press, check lost") {
            // Told unknown, then checked again: A did not start. B, pressed then, runs at once.
            collect()->faults().silent = false;
            // Once the check settles that A did not start, the start button comes back and B is
            // sent and answered at once.
            QTRY_VERIFY_WITH_TIMEOUT(startButton(*page)->isEnabled(), TestTime::ms(15000));
            QSignalSpy results(pm(), &ProtocolManager::ControlResult);
            startButton(*page)->click();
            QVERIFY(UiTest::waitCount(results, 1));
            QTRY_COMPARE_WITH_TIMEOUT(RunStatus::CurrentStatus(), SystemState::Collecting, TestTime::ms(10000));
            QVERIFY(roundTrip());
            QCOMPARE(dialogs.texts().mid(1),
                     (QStringList{"未能获取设备状态，以下请求的结果未知：\nhh:mm:ss 按下的启动采集/转发",
                                  "hh:mm:ss 按下的启动采集/转发未生效：设备未及时应答，核对时设备的状态：空闲中"}));
            // Both name the time A was pressed, not B's.
            QCOMPARE(dialogs.pressTimes.size(), 2);
            for (const QString& at : qAsConst(dialogs.pressTimes))
                QVERIFY2(at >= beforePress && at <= afterPress, qPrintable(at));
        }
        if (fault == "late refusal, start again") {
            // The late refusal is only logged as a warning, and the check decides the outcome.
            QTRY_VERIFY_WITH_TIMEOUT(!LinkTest::logMessages(log, FileLogger::Warning)
                                          .filter("设备在核对期间应答，以核对结果为准[类型:3][指令:1]")
                                          .isEmpty(),
                                     TestTime::ms(10000));
            // The simulator answers at once again and accepts, so the second start runs.
            m_sim->faults().lateMs[startKind] = 0;
            collect()->faults().refuse = false;
            QTRY_VERIFY_WITH_TIMEOUT(startButton(*page)->isEnabled(), TestTime::ms(10000));
            QSignalSpy results(pm(), &ProtocolManager::ControlResult);
            startButton(*page)->click();
            QVERIFY(UiTest::waitCount(results, 1));
            QVERIFY(results.at(0).at(1).toBool());
            // Either condition shows that the page took the second start as running.
            QTRY_VERIFY_WITH_TIMEOUT(stopButton(*page)->isVisible() || !startButton(*page)->isEnabled(),
                                     TestTime::ms(5000));
            QCOMPARE(RunStatus::CurrentStatus(), SystemState::Collecting);
            // The first start's check is told once; the second start says nothing more.
            QCOMPARE(dialogs.texts().mid(1),
                     QStringList{"hh:mm:ss 按下的启动采集/转发未生效：设备未及时应答，核对时设备的状态：空闲中"});
        }
    }

    void stopRefusedOrUnansweredKeepsTheRun_data()
    {
        // Each row says how the stop fails and what the first notice reads. The late, again and
        // cut columns select the other fault setups below.
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("late");  // done at once, answered after the state report
        QTest::addColumn<bool>("again"); // the stop is lost on its way; pressed again during its check
        // Done, and answered too short to read: "answered" when the state asked after it is, "check
        // lost" when that question goes unanswered once, "asked before" behind a state question
        // from before the press whose answer comes after the stop's.
        QTest::addColumn<QString>("cut");
        QTest::newRow("instrument refuses") << false << "设备上报失败" << false << false << QString();
        QTest::newRow("no reply") << true << "设备未及时应答，正在核对…" << false << false << QString();
        QTest::newRow("no reply before the state report, which shows it stopped: told stopped")
            << false << "设备未及时应答，正在核对…" << true << false << QString();
        QTest::newRow("a lost stop pressed again during its check: not sent, told why, still running")
            << false << "设备未及时应答，正在核对…" << false << true << QString();
        // Told once, by the state report asked after it.
        QTest::newRow("a stop done and answered too short to read: one word, stopped")
            << false << "设备应答不完整，已查询设备状态：空闲中" << false << false << "answered";
        QTest::newRow("a stop answered too short, its state question unanswered: told unknown, then stopped")
            << false << "未能获取设备状态，以下请求的结果未知：\nhh:mm:ss 按下的停止采集/转发" << false << false
            << "check lost";
        QTest::newRow("a stop answered too short, behind a state question from before the press: told stopped")
            << false << "设备应答不完整，已查询设备状态：空闲中" << false << false << "asked before";
    }
    void stopRefusedOrUnansweredKeepsTheRun()
    {
        QFETCH(bool, silent);
        QFETCH(QString, text);
        QFETCH(bool, late);
        QFETCH(bool, again);
        QFETCH(QString, cut);
        auto page = UiTest::connectedPage<CollectSet>(*m_sim, UiTest::AsMainWindow);
        QVERIFY(page);
        // A 300 ms reply wait lets the stop time out quickly; the 50 ms stop delay lets the run be
        // stopped soon after it starts.
        pm()->setReplyWaitForTest(TestTime::ms(300));
        page->setStopEnableDelayForTest(TestTime::ms(50));
        // Uses the same type-and-command key as the simulator's fault maps.
        const quint16 stateKind = quint16(quint8(Msg_Type::System) << 8 | quint8(Msg_Cmd::DeviceState));
        UiTest::DialogRecorder dialogs;
        QSignalSpy result(pm(), &ProtocolManager::ControlResult);
        startButton(*page)->click();
        QVERIFY(UiTest::waitCount(result, 1));
        QTRY_VERIFY_WITH_TIMEOUT(stopButton(*page)->isEnabled(), TestTime::ms(10000));
        if (late) {
            // The stop takes effect at once, but its answer comes 8 s late, after the state answer
            // that is held back by 2 s.
            m_sim->faults().lateMs[quint16(quint8(Msg_Type::Collect) << 8 | quint8(Msg_Cmd::StopRecord))] =
                TestTime::ms(8000);
            m_sim->faults().lateMs[stateKind] = TestTime::ms(2000);
        } else if (again) {
            // Loses the stop on its way, so the instrument never sees it and the run goes on.
            QVERIFY(m_sim->setKindFault(QStringLiteral("lose:3:%1").arg(int(Msg_Cmd::StopRecord))));
            m_sim->faults().lateMs[stateKind] = TestTime::ms(2000);
        } else if (!cut.isEmpty()) {
            // The stop is carried out, but its answer is cut short once.
            m_sim->faults().malformedReplies[quint16(quint8(Msg_Type::Collect) << 8 | quint8(Msg_Cmd::StopRecord))] = 1;
            if (cut == "check lost") {
                // One state answer goes unsent, and a 1 s state wait declares it lost.
                m_sim->faults().unsentReplies[stateKind] = 1;
                pm()->setStateWaitForTest(TestTime::ms(1000));
            }
            if (cut == "asked before") {
                m_sim->faults().lateMs[stateKind] = TestTime::ms(1000);
                // Sent before the press; its answer, held back by 1 s, arrives behind the stop's
                // short answer.
                pm()->SendCmd(Msg_Type::System, Msg_Cmd::DeviceState, Target_Dev::Device);
            }
        } else {
            (silent ? collect()->faults().silent : collect()->faults().refuse) = true;
        }
        stopButton(*page)->click();
        // The stop button turns off at the click, before any answer arrives.
        QVERIFY(!stopButton(*page)->isEnabled());
        // A quick check may tell its finding right after the time-out.
        QTRY_VERIFY_WITH_TIMEOUT(dialogs.requests.size() >= 1, TestTime::ms(10000));
        const bool checkLost = cut == "check lost";
        // A lost check gives the check-failure title. A refusal gives the failure title, and every
        // other case gives the plain stop title.
        QCOMPARE(dialogs.requests[0].title, checkLost ? QStringLiteral("核对设备状态失败")
                                            : silent || late || again || !cut.isEmpty()
                                                ? QStringLiteral("停止采集/转发")
                                                : QStringLiteral("停止采集/转发失败"));
        QCOMPARE(dialogs.requests[0].text, text);
        if (!cut.isEmpty()) {
            // A malformed stop whose check succeeds raises a type 3 notice; a lost check raises
            // type 2.
            QCOMPARE(dialogs.requests[0].type, checkLost ? 2 : 3);
            QTRY_COMPARE_WITH_TIMEOUT(RunStatus::CurrentStatus(), SystemState::Idle, TestTime::ms(10000));
            QTRY_VERIFY_WITH_TIMEOUT(startButton(*page)->isEnabled(), TestTime::ms(5000));
            QVERIFY(UiTest::waitQuiet(*m_sim));
            // After a lost check, the repeated question later tells that the instrument is idle.
            QCOMPARE(dialogs.texts().mid(1),
                     checkLost ? QStringList{"设备应答不完整，已查询设备状态：空闲中"} : QStringList());
            return;
        }
        if (late) {
            QSignalSpy state(pm(), &ProtocolManager::UpdateDeviceState);
            QVERIFY(UiTest::waitCount(state, 1));
            // The state report shows the instrument idle before the late answer arrives. The
            // second notice says the stop took effect after the time-out.
            QCOMPARE(RunStatus::CurrentStatus(), SystemState::Idle);
            QTRY_COMPARE_WITH_TIMEOUT(dialogs.requests.size(), 2, TestTime::ms(5000));
            QCOMPARE(dialogs.requests[1].text,
                     QStringLiteral("hh:mm:ss 按下的停止采集/转发：设备在响应超时后已停止采集/转发"));
            QVERIFY(startButton(*page)->isEnabled());
            return;
        }
        if (again) {
            // The second press sends nothing while the first is checked; the check's report says
            // the run goes on, and the person is told so once.
            QMetaObject::invokeMethod(page.get(), "on_ptn_StopCollect_clicked");
            QCOMPARE(dialogs.requests.size(), 2);
            QCOMPARE(dialogs.requests[1].text, QStringLiteral("上一次请求尚未结束（正在核对…），本次未发送"));
            QCOMPARE(countRequests(Msg_Type::Collect, Msg_Cmd::StopRecord), 1);
            QSignalSpy state(pm(), &ProtocolManager::UpdateDeviceState);
            QVERIFY(UiTest::waitCount(state, 1));
            QVERIFY(roundTrip());
            // The check finds the instrument still collecting and says so once.
            QCOMPARE(dialogs.texts().mid(2),
                     QStringList{"hh:mm:ss 按下的停止采集/转发未生效：设备未及时应答，核对时设备的状态：采集中"});
        }
        // In every case that reaches here, the run goes on: the start button stays held and the
        // stop comes back.
        QCOMPARE(RunStatus::CurrentStatus(), SystemState::Collecting);
        QVERIFY(!startButton(*page)->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(stopButton(*page)->isEnabled(), TestTime::ms(10000));
    }

    void forwardOnlyUnitStartsForwardingAndMayStopAtOnce()
    {
        // A TRANS unit only forwards. Forwarding needs the transponder, so loadBench is called
        // again with true.
        c->deviceType = "TRANS";
        loadBench(m_sim->profile().devConfig, true);
        auto page = UiTest::connectedPage<CollectSet>(*m_sim, UiTest::AsMainWindow);
        QVERIFY(page);
        auto* record = child<QCheckBox>(*page, "checkBox_record");
        auto* forward = child<QCheckBox>(*page, "checkBox_forward");
        // Recording is hidden, unchecked and disabled, while forwarding is checked and locked on.
        QVERIFY(record->isHidden() && !record->isChecked() && !record->isEnabled());
        QVERIFY(forward->isChecked() && !forward->isEnabled());
        QCOMPARE(child<QGroupBox>(*page, "groupBox_recordParm")->title(), QStringLiteral("转发参数"));
        QVERIFY(child<QGroupBox>(*page, "gpb_SyncMode")->isHidden());
        QCOMPARE(child<QLabel>(*page, "label_recordtitle")->text(), QStringLiteral("当前时间："));
        QVERIFY(!child<QGroupBox>(*page, "groupBox_channelAttenuation")->isHidden());

        // 12 is the attenuation sent after the start, 0x0c in the payload.
        child<QSpinBox>(*page, "spb_AttenPower")->setValue(12);
        m_sim->clearRequests();
        QSignalSpy result(pm(), &ProtocolManager::ControlResult);
        startButton(*page)->click();
        QVERIFY(UiTest::waitCount(result, 1));
        const QByteArray start = payloads(Msg_Type::Collect, Msg_Cmd::StartRecord).value(0);
        // The count 04 at offset 15, then bands 1, 2, 3 and 5. The last two bytes of each entry
        // are 01 00 here, where a recording start sends 00 01.
        QCOMPARE(start.mid(15, 17).toHex(), QByteArray("0401000100020001000300010005000100"));
        QVERIFY(page->isForwarding() && page->isForwardOnly());
        // A forward-only start sets RunStatus to Forwarding, and the stop is on at once, with no
        // six-second hold.
        QTRY_COMPARE(RunStatus::CurrentStatus(), SystemState::Forwarding);
        QCOMPARE(startButton(*page)->text(), QStringLiteral("转发中"));
        QVERIFY(stopButton(*page)->isEnabled());
        // After the start the attenuation goes out for every channel.
        QVERIFY(UiTest::waitRequest(*m_sim, Msg_Type::Collect, Msg_Cmd::AttenuationPower));
        // 0xff is the all-channel value, 0x0c the 12 set above, followed by three zero bytes.
        QCOMPARE(payloads(Msg_Type::Collect, Msg_Cmd::AttenuationPower).last().toHex(), QByteArray("ff0c000000"));
    }

    void stateReportRestoresARunningCollection()
    {
        // With the transponder on, the report's forwarding flags show on the page.
        loadBench(m_sim->profile().devConfig, true);
        auto page = UiTest::connectedPage<CollectSet>(*m_sim, UiTest::AsMainWindow);
        QVERIFY(page);
        m_sim->clearRequests();
        QSignalSpy state(pm(), &ProtocolManager::UpdateDeviceState);
        // Collecting (state 2) at 4 bit with the external trigger. The entries name bands 2, 9 and
        // 4; band 9 is not in the profile.
        const QByteArray report = collectingReport(
            2, 4, 1,
            {QByteArray::fromHex("02000101"), QByteArray::fromHex("09000101"), QByteArray::fromHex("04000101")},
            QByteArray("bench note"));
        LinkTest::sendReport(*m_sim, Msg_Type::System, Msg_Cmd::DeviceStateReport, report);
        QVERIFY(UiTest::waitCount(state, 1));
        QCOMPARE(RunStatus::CurrentStatus(), SystemState::Collecting);
        // The record name 1700000000 from the report is shown in the page's yyyyMMddhhmmss form.
        QCOMPARE(child<QLineEdit>(*page, "txt_recordName")->text(),
                 QDateTime::fromSecsSinceEpoch(1700000000).toString("yyyyMMddhhmmss"));
        QCOMPARE(child<QTextEdit>(*page, "txt_Note")->toPlainText(), QStringLiteral("bench note"));
        QCOMPARE(child<QComboBox>(*page, "cbx_bitwidth")->currentText(), QStringLiteral("4bit"));
        QCOMPARE(band(*page, 0)->currentText(), QStringLiteral("BDS B1I"));
        // A band missing from the profile is shown by its number, with no item chosen (index -1).
        QCOMPARE(band(*page, 1)->currentText(), QStringLiteral("未知的频段:9"));
        QCOMPARE(band(*page, 1)->currentIndex(), -1);
        // Band 4 exists, but list 2 does not offer it: its name is shown.
        QCOMPARE(band(*page, 2)->currentText(), QStringLiteral("GPS L5"));
        // The report has only three entries; row 3 shows the custom band.
        QCOMPARE(band(*page, 3)->currentText(), QStringLiteral("*自定义1"));
        // The entries end in 01 01, and both record and forward come out checked.
        QVERIFY(child<QCheckBox>(*page, "checkBox_record")->isChecked());
        QVERIFY(child<QCheckBox>(*page, "checkBox_forward")->isChecked());
        // The external byte 1 selects the outside trigger.
        QVERIFY(child<QRadioButton>(*page, "radiobtn_Outside")->isChecked());
        QVERIFY(!child<QRadioButton>(*page, "radiobtn_Inside")->isChecked());
        QCOMPARE(child<QPushButton>(*page, "pbn_StartTime")->text(), QStringLiteral("未设置"));
        QVERIFY(!child<QGroupBox>(*page, "gpb_RecordTimingSet")->isEnabled());
        // During a run this page did not start, both the start button and the band area stay
        // locked.
        QVERIFY(!startButton(*page)->isEnabled());
        QVERIFY(!child<QWidget>(*page, "freqwidget")->isEnabled());
        // The progress poll runs although this page sent no start.
        QVERIFY(UiTest::waitRequest(*m_sim, Msg_Type::System, Msg_Cmd::Progress));
        // Polling progress for the reported run does not send a start of its own.
        QCOMPARE(countRequests(Msg_Type::Collect, Msg_Cmd::StartRecord), 0);
        QTRY_VERIFY_WITH_TIMEOUT(startButton(*page)->text().startsWith("00:00:"), TestTime::ms(10000));

        // A playback report disables the page and runs the record-name clock again.
        m_sim->profile().state = 3;
        // deviceStatePayload builds the report from the profile, now set to state 3.
        LinkTest::sendReport(*m_sim, Msg_Type::System, Msg_Cmd::DeviceStateReport,
                             m_sim->system().deviceStatePayload());
        QVERIFY(UiTest::waitCount(state, 2));
        QVERIFY(!startButton(*page)->isEnabled());
        QVERIFY(!stopButton(*page)->isEnabled());
        // Once the run is over, the record-name field follows the current time again; up to 3 s
        // for its clock to tick.
        QTRY_COMPARE_WITH_TIMEOUT(child<QLineEdit>(*page, "txt_recordName")->text(),
                                  QDateTime::currentDateTime().toString("yyyyMMddhhmmss"), TestTime::ms(3000));
    }

    void aReportedRunEndsWithSelectionsAStartSends_data()
    {
        QTest::addColumn<quint8>("bitWidth");
        QTest::addColumn<QByteArray>("bands");
        // Each row puts something into the report that the idle lists cannot show: band 9 on row
        // 1, or width 6.
        QTest::newRow("band the list does not hold") << quint8(2) << QByteArray::fromHex("01090305");
        QTest::newRow("bit width the list does not hold") << quint8(6) << QByteArray::fromHex("01020305");
    }
    void aReportedRunEndsWithSelectionsAStartSends()
    {
        QFETCH(quint8, bitWidth);
        QFETCH(QByteArray, bands);
        auto page = UiTest::connectedPage<CollectSet>(*m_sim, UiTest::AsMainWindow);
        QVERIFY(page);
        QSignalSpy state(pm(), &ProtocolManager::UpdateDeviceState);
        QList<QByteArray> entries;
        // Each band byte becomes one entry, with 00 00 01 after it.
        for (char b : bands)
            entries << QByteArray(1, b) + QByteArray::fromHex("000001");
        LinkTest::sendReport(*m_sim, Msg_Type::System, Msg_Cmd::DeviceStateReport,
                             collectingReport(2, bitWidth, 0, entries, ""));
        QVERIFY(UiTest::waitCount(state, 1));
        auto* widths = child<QComboBox>(*page, "cbx_bitwidth");
        // The missing value leaves the width list or list 2 with no item chosen.
        QVERIFY(widths->currentIndex() < 0 || band(*page, 1)->currentIndex() < 0);

        // The run ends: every list shows one of its items again, and a start sends just those.
        m_sim->profile().state = 1;
        // State 1 reports idle, which ends the reported run.
        LinkTest::sendReport(*m_sim, Msg_Type::System, Msg_Cmd::DeviceStateReport,
                             m_sim->system().deviceStatePayload());
        QVERIFY(UiTest::waitCount(state, 2));
        QTRY_COMPARE(RunStatus::CurrentStatus(), SystemState::Idle);
        QVERIFY(widths->currentIndex() >= 0);
        QByteArray shown;
        for (int i = 0; i < 4; ++i) {
            QVERIFY(band(*page, i)->currentIndex() >= 0);
            // Qt::UserRole holds the band number, taken from each list's current item.
            shown.append(char(band(*page, i)->currentData(Qt::UserRole).toUInt()));
        }
        UiTest::DialogRecorder dialogs;
        m_sim->clearRequests();
        startButton(*page)->click();
        QVERIFY(dialogs.requests.isEmpty());
        InstrumentSim::Request start;
        QVERIFY(UiTest::waitRequest(*m_sim, Msg_Type::Collect, Msg_Cmd::StartRecord, &start));
        // Byte 5 is the width, byte 15 the entry count, and the band numbers sit at 16 + 4 × i.
        QCOMPARE(int(quint8(start.payload.at(5))), widths->currentData().toInt());
        QCOMPARE(int(quint8(start.payload.at(15))), 4);
        QByteArray sent;
        for (int i = 0; i < 4; ++i)
            sent.append(start.payload.at(16 + 4 * i));
        QCOMPARE(sent.toHex(), shown.toHex());
    }

    void stateReportOfATwoChannelWidthFillsTheUsedRows()
    {
        auto page = UiTest::connectedPage<CollectSet>(*m_sim, UiTest::AsMainWindow);
        QVERIFY(page);
        QSignalSpy state(pm(), &ProtocolManager::UpdateDeviceState);
        // 8 bit with entries for bands 3 and 1 and no external trigger.
        LinkTest::sendReport(
            *m_sim, Msg_Type::System, Msg_Cmd::DeviceStateReport,
            collectingReport(2, 8, 0, {QByteArray::fromHex("03000001"), QByteArray::fromHex("01000001")}, ""));
        QVERIFY(UiTest::waitCount(state, 1));
        QCOMPARE(child<QComboBox>(*page, "cbx_bitwidth")->currentText(), QStringLiteral("8bit"));
        // At a two-channel width, the two entries fill rows 0 and 2. Rows 1 and 3 are hidden.
        QCOMPARE(band(*page, 0)->currentText(), QStringLiteral("GLO G1"));
        QCOMPARE(band(*page, 2)->currentText(), QStringLiteral("GPS L1"));
        QVERIFY(row(*page, 2)->isVisibleTo(page.get()));
        QVERIFY(!row(*page, 1)->isVisibleTo(page.get()));
        QVERIFY(!row(*page, 3)->isVisibleTo(page.get()));
        // External byte 0 selects the inside trigger; the entries' trailing 00 01 leaves
        // forwarding off.
        QVERIFY(child<QRadioButton>(*page, "radiobtn_Inside")->isChecked());
        QVERIFY(!page->isForwarding());
    }

    void linkLossDisablesThePage()
    {
        auto page = UiTest::connectedPage<CollectSet>(*m_sim, UiTest::AsMainWindow);
        QVERIFY(page);
        QVERIFY(startButton(*page)->isEnabled());
        QSignalSpy link(pm(), &ProtocolManager::NetSuccess);
        // The link-down signal alone must lock the start, the width, the band area and the note.
        m_sim->closeConnection();
        QVERIFY(UiTest::waitCount(link, 1));
        QVERIFY(!startButton(*page)->isEnabled());
        QVERIFY(!child<QComboBox>(*page, "cbx_bitwidth")->isEnabled());
        QVERIFY(!child<QWidget>(*page, "freqwidget")->isEnabled());
        QVERIFY(child<QTextEdit>(*page, "txt_Note")->isReadOnly());
    }

    void startWithoutChannelRowsIsRefused()
    {
        // Built directly, not through connectedPage, and connected only afterwards. After a state
        // reply, the start is refused with a type 3 notice that there is no channel.
        CollectSet page;
        QVERIFY(UiTest::connectTo(*m_sim));
        QSignalSpy state(pm(), &ProtocolManager::UpdateDeviceState);
        pm()->SendCmd(Msg_Type::System, Msg_Cmd::DeviceState, Target_Dev::Device);
        QVERIFY(UiTest::waitCount(state, 1));
        UiTest::DialogRecorder dialogs;
        startButton(page)->click();
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests[0].title, QStringLiteral("提示"));
        QCOMPARE(dialogs.requests[0].text, QStringLiteral("无可用通道!"));
        QCOMPARE(dialogs.requests[0].type, 3);
    }

    void attenuationGoesToTheChosenChannelAndReportsAreNotSentBack()
    {
        loadBench(m_sim->profile().devConfig, true);
        auto page = UiTest::connectedPage<CollectSet>(*m_sim, UiTest::AsMainWindow);
        QVERIFY(page);
        auto* all = child<QCheckBox>(*page, "checkBox_AllChannel");
        auto* channel = child<QSpinBox>(*page, "spb_AttenChannel");
        auto* power = child<QSpinBox>(*page, "spb_AttenPower");
        auto* slider = child<QSlider>(*page, "hSlider_AttenPower");
        // The channel spin box runs up to the unit's four channels.
        QCOMPARE(channel->maximum(), 4);
        all->setChecked(false);
        QVERIFY(channel->isEnabled());
        channel->setValue(2);
        m_sim->clearRequests();
        // Channel 2 is sent as index 01, and 30 is 0x1e, followed by three zero bytes. The slider
        // follows the spin box.
        power->setValue(30);
        QCOMPARE(slider->value(), 30);
        QVERIFY(UiTest::waitRequest(*m_sim, Msg_Type::Collect, Msg_Cmd::AttenuationPower));
        QCOMPARE(payloads(Msg_Type::Collect, Msg_Cmd::AttenuationPower).last().toHex(), QByteArray("011e000000"));
        // The page stores one value per channel, with the 30 at index 1.
        QCOMPARE(page->channelAttenuations(), (QVector<int>{0, 30, 0, 0}));
        // Back to channel 1: its own stored value is shown (and sent for it).
        channel->setValue(1);
        // Switching channels shows the stored value for that channel, 0 for channel 1.
        QCOMPARE(power->value(), 0);
        slider->setValue(7);
        QCOMPARE(power->value(), 7);
        // QTRY because the send from the slider arrives only after the event loop runs.
        QTRY_COMPARE(payloads(Msg_Type::Collect, Msg_Cmd::AttenuationPower).last().toHex(), QByteArray("0007000000"));

        // Reports: another channel than the one shown stores the value only. The instrument's
        // answers to the sends above come first.
        QVERIFY(roundTrip());
        // Spies on attenuation reports only after the answers to the sends above, so each count
        // below is one report.
        QSignalSpy reported(pm(), &ProtocolManager::AttenuationPowerChanged);
        const int sentBefore = countRequests(Msg_Type::Collect, Msg_Cmd::AttenuationPower);
        // Channel index 2, with the value 44 written little-endian.
        QByteArray r;
        r.append(char(2));
        put32(r, 44);
        LinkTest::sendReport(*m_sim, Msg_Type::Collect, Msg_Cmd::AttenuationPower, r);
        QVERIFY(UiTest::waitCount(reported, 1));
        // A report for a channel that is not shown is only stored: the display keeps 7, and the
        // all-channel box stays unchecked.
        QCOMPARE(page->channelAttenuations(), (QVector<int>{7, 30, 44, 0}));
        QCOMPARE(power->value(), 7);
        QVERIFY(!all->isChecked());
        // Every channel: shown, box checked, nothing sent back.
        r[0] = char(255);
        // Only the low byte of the value changes, so 44 becomes 21; index 255 means every channel.
        r[1] = char(21);
        LinkTest::sendReport(*m_sim, Msg_Type::Collect, Msg_Cmd::AttenuationPower, r);
        QVERIFY(UiTest::waitCount(reported, 2));
        QCOMPARE(page->channelAttenuations(), (QVector<int>{21, 21, 21, 21}));
        QCOMPARE(power->value(), 21);
        QVERIFY(all->isChecked());
        // A report of the value already shown must not swallow the user's next change.
        LinkTest::sendReport(*m_sim, Msg_Type::Collect, Msg_Cmd::AttenuationPower, r);
        // A repeated report of the value shown sends nothing back, as the unchanged request count
        // shows.
        QVERIFY(UiTest::waitCount(reported, 3));
        QVERIFY(roundTrip());
        QCOMPARE(countRequests(Msg_Type::Collect, Msg_Cmd::AttenuationPower), sentBefore);
        // The user's next change still goes out as ff 16 (22 for every channel), and it is
        // answered with a report.
        power->setValue(22);
        QVERIFY(UiTest::waitCount(reported, 4));
        QCOMPARE(payloads(Msg_Type::Collect, Msg_Cmd::AttenuationPower).last().toHex(), QByteArray("ff16000000"));
        // A channel the unit does not have is ignored.
        r[0] = char(4);
        // Index 4 is a fifth channel, which this unit does not have: the report is counted but
        // changes nothing.
        r[1] = char(50);
        LinkTest::sendReport(*m_sim, Msg_Type::Collect, Msg_Cmd::AttenuationPower, r);
        QVERIFY(UiTest::waitCount(reported, 5));
        QCOMPARE(page->channelAttenuations(), (QVector<int>{22, 22, 22, 22}));
        QVERIFY(all->isChecked());
    }

    void sampleInfo_data()
    {
        QTest::addColumn<QString>("showMode");
        // Each item is split at its first "=" into a profile key and a value.
        QTest::addColumn<QStringList>("settings"); // key=value items of the instrument
        QTest::addColumn<int>("bitIndex");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("bandwidth");
        QTest::addColumn<QString>("sampleRate");
        // Bandwidth list and rate list are paired by position, with the rate bound to the
        // bandwidth: 20 MHz shows rate 50, and a bandwidth not in the list shows no rate.
        const QStringList bound{"Bandwidth/BandwidthEnable=true",
                                "SampleRate/SampleRateEnable=true",
                                "Bandwidth/BandwidthList=10000000,20000000",
                                "SampleRate/SampleRateList=25000000,50000000",
                                "SampleRate/BindBandwidth=true",
                                "SampleRate/SampleRate=1"};
        QTest::newRow("rate bound to the bandwidth")
            << "" << (bound + QStringList{"Bandwidth/Bandwidth=20000000"}) << 0 << true << "20"
            << "50";
        QTest::newRow("bandwidth not in its list")
            << "" << (bound + QStringList{"Bandwidth/Bandwidth=30000000"}) << 0 << true << "30"
            << "--";
        QTest::newRow("rate of its own") << ""
                                         << QStringList{"SampleRate/SampleRateEnable=true",
                                                        "SampleRate/SampleRate=62500000"}
                                         << 0 << true << "--"
                                         << "62.5";
        QTest::newRow("nothing to show") << "" << QStringList{} << 0 << false << "--"
                                         << "--";
        // In ShowMode "9009", at the two-channel width (index 2), 200500000 Hz is shown as 100,
        // while 201000000 Hz stays 201.
        QTest::newRow("two-channel width at 200 MHz halves it")
            << "9009" << QStringList{"Bandwidth/BandwidthEnable=true", "Bandwidth/Bandwidth=200500000"} << 2 << true
            << "100"
            << "--";
        QTest::newRow("two-channel width at 201 MHz keeps it")
            << "9009" << QStringList{"Bandwidth/BandwidthEnable=true", "Bandwidth/Bandwidth=201000000"} << 2 << true
            << "201"
            << "--";
    }
    void sampleInfo()
    {
        QFETCH(QString, showMode);
        QFETCH(QStringList, settings);
        QFETCH(int, bitIndex);
        QFETCH(bool, shown);
        QFETCH(QString, bandwidth);
        QFETCH(QString, sampleRate);
        // ShowMode is set only while the page is built, then cleared, so later tests do not see
        // it.
        c->SetInit(ConfigKey::ShowMode, showMode);
        for (const QString& item : settings)
            m_sim->profile().devConfig.values[item.section('=', 0, 0)] = item.section('=', 1);
        auto page = UiTest::connectedPage<CollectSet>(*m_sim, UiTest::AsMainWindow);
        c->SetInit(ConfigKey::ShowMode, QString());
        QVERIFY(page);
        child<QComboBox>(*page, "cbx_bitwidth")->setCurrentIndex(bitIndex);
        QCOMPARE(child<QWidget>(*page, "widget_sampleinfo")->isVisibleTo(page.get()), shown);
        QCOMPARE(child<QLabel>(*page, "label_bandwidth")->text(), bandwidth);
        QCOMPARE(child<QLabel>(*page, "label_SampleRate")->text(), sampleRate);
    }

    void loopRecordingCollectsStopsAndStartsAgain()
    {
        // The debug flag is read when the page is built and cleared right after, so it shows the
        // loop-recording group in this page only.
        c->SetInit(ConfigKey::DebugLoopRecord, true);
        auto page = UiTest::connectedPage<CollectSet>(*m_sim, UiTest::AsMainWindow);
        c->SetInit(ConfigKey::DebugLoopRecord, false);
        QVERIFY(page);
        QVERIFY(!child<QGroupBox>(*page, "groupBox_debug")->isHidden());
        QVERIFY(!child<QGroupBox>(*page, "groupBox_recordtest")->isHidden());
        QVERIFY(child<QGroupBox>(*page, "groupBox_attenuationtest")->isHidden());
        // Each loop runs for 8 seconds before it stops.
        child<QLineEdit>(*page, "lineEdit_test_time")->setText("8");
        QList<uint> elapsedAtStop;
        // Records the elapsed "time" at each type 3, command 2 request, the stop sent by the loop.
        connect(m_sim.get(), &InstrumentSim::requestReceived, page.get(), [&](const InstrumentSim::Request& r) {
            if (r.type == 3 && r.cmd == 2)
                elapsedAtStop << startButton(*page)->property("time").toUInt();
        });
        child<QPushButton>(*page, "pushButton_test_start")->click();
        // Two starts mean that at least one stop and one restart have happened.
        QTRY_VERIFY_WITH_TIMEOUT(countRequests(Msg_Type::Collect, Msg_Cmd::StartRecord) >= 2, TestTime::ms(20000));
        child<QPushButton>(*page, "pushButton_test_stop")->click();
        // Stopped at the set length, not before, then started again once idle.
        QVERIFY(!elapsedAtStop.isEmpty());
        // The first stop came after the full 8 seconds, not earlier.
        QVERIFY2(elapsedAtStop.first() >= 8, qPrintable(QString::number(elapsedAtStop.first())));
    }

    void randomAttenuationSendsValuesBelowSixtyUntilStopped()
    {
        // The debug flag is read while the page is built, then cleared right away. With it on,
        // only the attenuation test group is shown.
        c->SetInit(ConfigKey::DebugRandomAttenuation, true);
        loadBench(m_sim->profile().devConfig, true);
        auto page = UiTest::connectedPage<CollectSet>(*m_sim, UiTest::AsMainWindow);
        c->SetInit(ConfigKey::DebugRandomAttenuation, false);
        QVERIFY(page);
        QVERIFY(!child<QGroupBox>(*page, "groupBox_attenuationtest")->isHidden());
        QVERIFY(child<QGroupBox>(*page, "groupBox_recordtest")->isHidden());
        // Sets the speed of the random sends before the loop starts.
        child<QLineEdit>(*page, "lineEdit_test_atten_speed")->setText("20");
        m_sim->clearRequests();
        child<QPushButton>(*page, "pushButton_test_start_2")->click();
        // A draw equal to the shown value sends nothing, so wait for a few sends.
        QTRY_VERIFY_WITH_TIMEOUT(countRequests(Msg_Type::Collect, Msg_Cmd::AttenuationPower) >= 3, TestTime::ms(10000));
        child<QPushButton>(*page, "pushButton_test_stop_2")->click();
        // Each send is five bytes: 0xff for all channels, a value under 60, and three zero bytes.
        for (const QByteArray& p : payloads(Msg_Type::Collect, Msg_Cmd::AttenuationPower)) {
            QCOMPARE(p.size(), 5);
            QCOMPARE(quint8(p[0]), quint8(255));
            QVERIFY(quint8(p[1]) < 60 && p.mid(2) == QByteArray(3, '\0'));
        }
        QVERIFY(roundTrip());
        // Counted after one round trip, so the loop must not add a send in the three round trips
        // that follow.
        const int sent = countRequests(Msg_Type::Collect, Msg_Cmd::AttenuationPower);
        // Nothing more in the next round trips, through which a running timer would send.
        for (int i = 0; i < 3; ++i)
            QVERIFY(roundTrip());
        QCOMPARE(countRequests(Msg_Type::Collect, Msg_Cmd::AttenuationPower), sent);
    }

    void transponderDelayGoesOutBeforeTheStart()
    {
        // The CHEAT mode on a TRANS unit shows the forwarding delay field, filled from the
        // profile's 250.
        c->deviceType = "TRANS";
        c->configMode = "CHEAT";
        loadBench(m_sim->profile().devConfig, true);
        auto page = UiTest::connectedPage<CollectSet>(*m_sim, UiTest::AsMainWindow);
        QVERIFY(page);
        auto* delay = child<QLineEdit>(*page, "lineEdit_forward");
        QVERIFY(delay->isVisibleTo(page.get()));
        QCOMPARE(delay->text(), QStringLiteral("250"));
        QCOMPARE(child<QLabel>(*page, "label_forward_value")->text(), QStringLiteral("( 250.00 ns )"));
        delay->setText("1500");
        // The instrument's value replaces the text typed into the field.
        emit pm()->UpdateTranspondDelay(1200); // the instrument's value replaces the field
        QCOMPARE(delay->text(), QStringLiteral("1200"));
        m_sim->clearRequests();
        QSignalSpy result(pm(), &ProtocolManager::ControlResult);
        startButton(*page)->click();
        QVERIFY(UiTest::waitCount(result, 1));
        // The simulator's profile now holds 1200, so the delay was written to the instrument.
        QCOMPARE(m_sim->profile().devConfig.values.value("Transponder/TranspondDelay"), QStringLiteral("1200"));
        int setAt = -1, startAt = -1;
        // Finds the first type 1, command 12 request, which carries the delay, and the last type
        // 3, command 1 request, the start; the delay must come first.
        for (int i = 0; i < m_sim->requests().size(); ++i) {
            const auto& r = m_sim->requests()[i];
            if (r.type == 1 && r.cmd == 12 && setAt < 0)
                setAt = i;
            if (r.type == 3 && r.cmd == 1)
                startAt = i;
        }
        QVERIFY(setAt >= 0 && setAt < startAt);
        QTRY_COMPARE(RunStatus::CurrentStatus(), SystemState::Forwarding);
    }

    void forwardingDelayLabel_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        // Mode 1 counts in steps of 100/6 ns, so 60 steps are 1000 ns, shown as 1.00 μs.
        QTest::newRow("steps of 100/6 ns make a microsecond") << 1 << "60"
                                                              << "( 1.00 μs )";
        // Mode 0 counts in ns: 2500000 ns is shown as 2.50 ms, 999 stays in ns, and exactly 1000
        // becomes 1.00 μs.
        QTest::newRow("nanoseconds into milliseconds") << 0 << "2500000"
                                                       << "( 2.50 ms )";
        QTest::newRow("below a microsecond") << 0 << "999"
                                             << "( 999.00 ns )";
        QTest::newRow("exactly a microsecond") << 0 << "1000"
                                               << "( 1.00 μs )";
        QTest::newRow("unknown mode shows nothing") << 2 << "123456"
                                                    << "( 0.00 ns )";
    }
    void forwardingDelayLabel()
    {
        QFETCH(int, mode);
        QFETCH(QString, text);
        QFETCH(QString, label);
        // The transport mode must be set before the page is built. init sets it back to 0.
        c->SetInit(ConfigKey::TransportMode, mode);
        CollectSet page;
        child<QLineEdit>(page, "lineEdit_forward")->setText(text);
        QCOMPARE(child<QLabel>(page, "label_forward_value")->text(), label);
    }

    void sceneValuesRoundTrip()
    {
        loadBench(m_sim->profile().devConfig, true);
        auto page = UiTest::connectedPage<CollectSet>(*m_sim, UiTest::AsMainWindow);
        QVERIFY(page);
        QVector<quint32> bands;
        int width = 0, attenuation = -1;
        // In the default 2-bit state, the scene holds bands 1, 2, 3 and 5, width 2 and attenuation
        // 0.
        page->getSceneConfig(&bands, &width, &attenuation);
        QCOMPARE(bands, (QVector<quint32>{1, 2, 3, 5}));
        QCOMPARE(width, 2);
        QCOMPARE(attenuation, 0);

        // Two-channel width: two used lists, surplus ignored, an unoffered band leaves its list.
        m_sim->clearRequests();
        // At 8 bit, only two lists are used: band 5 goes to row 0, and band 2 is dropped as
        // surplus. Band 4 is not offered at this width, so row 2 keeps GLO G1.
        page->applySceneConfig({5, 4, 2}, 8, 17);
        QCOMPARE(child<QComboBox>(*page, "cbx_bitwidth")->currentText(), QStringLiteral("8bit"));
        QCOMPARE(band(*page, 0)->currentText(), QStringLiteral("*自定义1"));
        QCOMPARE(band(*page, 2)->currentText(), QStringLiteral("GLO G1"));
        QCOMPARE(child<QSpinBox>(*page, "spb_AttenPower")->value(), 17);
        QVERIFY(UiTest::waitRequest(*m_sim, Msg_Type::Collect, Msg_Cmd::AttenuationPower));
        // The scene's attenuation of 17 goes out for every channel as ff 11.
        QCOMPARE(payloads(Msg_Type::Collect, Msg_Cmd::AttenuationPower).last().toHex(), QByteArray("ff11000000"));
        // Null is passed for the outputs that are not needed; the bands come back as 5 and 3.
        page->getSceneConfig(&bands, nullptr, nullptr);
        QCOMPARE(bands, (QVector<quint32>{5, 3}));
        QCOMPARE(page->recordParam().BitWidth, qint8(8));
    }
};

// Creates the application object that the widget tests need, then runs each private slot in order,
// with init and cleanup around each one.
QTEST_MAIN(tst_CollectSet)
#include "tst_CollectSet.moc"
