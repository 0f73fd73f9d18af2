/*
 * Drives one complete first session of the main window against an in-process instrument simulator,
 * end to end through real clicks: start and stop a collection, refresh and select the new record,
 * upload it, open the local backup list, play it back for two loops, open the receiver windows,
 * and visit the settings pages. initTestCase must run first: it builds the temporary app folder
 * and starts the simulator on a free local port. It then points the configuration at that port and
 * shortens the reconnect and transfer clocks. firstSession then waits on RunStatus state changes
 * between steps, using waitState, and checks the results against the simulator's RecordHandler.
 * Screenshots of each step go to the build's test-output folder.
 */
#include <UiTestSupport.h>

#include <BackupList.h>
#include <CardDataChannel.h>
#include <CollectSet.h>
#include <ConfigSetting.h>
#include <DeviceAbout.h>
#include <LocalRecordStore.h>
#include <MainWindowUnderTest.h>
#include <PlayBackSet.h>
#include <ProtocolManager.h>
#include <ReceiverCNR.h>
#include <ReceiverDataTransportManager.h>
#include <ReceiverEphemeris.h>
#include <ReceiverStar.h>
#include <RecordAssist.h>
#include <RecordHandler.h>
#include <RecordManager.h>
#include <RunStatus.h>
#include <SystemSet2.h>
#include <TcpConnect.h>
#include <TestTime.h>
#include <UiFonts.h>
#include <UpDownLoadAssist.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <memory>

using UiTest::child;

// A user's first session against the simulated instrument as `scripts/run` starts it (the
// default preset): collect, find the new record in the record manager, upload it to the PC, play
// it back, open the receiver windows. Each step is pictured in <build>/test-output/workflow-*.png.
class tst_Workflow : public UiTest::SimPageTest
{
    Q_OBJECT

    QString m_out;

    // Saves a picture of the widget under the given name in the output folder chosen in
    // initTestCase.
    void shot(QWidget* w, const char* name)
    {
        // Flushes pending events first so that layout and repaint changes from the last click are
        // in the picture.
        QCoreApplication::processEvents();
        w->grab().save(m_out + QStringLiteral("/workflow-%1.png").arg(QLatin1String(name)));
    }
    // Polls RunStatus until it reports the wanted state or the timeout passes, and returns whether
    // the state was reached.
    static bool waitState(SystemState s, int timeout = TestTime::ms(60000))
    {
        QElapsedTimer clock;
        clock.start();
        while (RunStatus::CurrentStatus() != s && clock.elapsed() < timeout) {
            // A fresh spy is made on each pass and waits at most 500 ms, so a state change that
            // fired before the spy existed is still caught by the next check of the loop
            // condition.
            QSignalSpy spy(RunStatus::instance(), &RunStatus::GlobalChangeState);
            spy.wait(500);
        }
        // Rechecks after the loop, so running out of time gives false rather than failing here.
        return RunStatus::CurrentStatus() == s;
    }
    // Lists every dialog seen as "title|text", one per line, as the failure message when an
    // expected state is not reached.
    static QString said(const UiTest::DialogRecorder& dialogs)
    {
        QStringList out;
        for (const auto& r : dialogs.requests)
            out << r.title + QLatin1Char('|') + r.text;
        return out.join(QLatin1Char('\n'));
    }
    // Finds the table row of a record whose name is its start time in seconds since the epoch. A
    // cell matches if it contains that time written as yyyyMMddhhmmss in local time, or if it
    // equals the plain decimal number. The first matching row is returned, or -1 if none matches.
    static int rowOf(QTableView* table, quint32 name)
    {
        const QString text = QDateTime::fromSecsSinceEpoch(name).toString(QStringLiteral("yyyyMMddhhmmss"));
        for (int r = 0; r < table->model()->rowCount(); ++r)
            for (int c = 0; c < table->model()->columnCount(); ++c)
                if (table->model()->index(r, c).data().toString().contains(text)
                    || table->model()->index(r, c).data().toString() == QString::number(name))
                    return r;
        return -1;
    }

private slots:
    void initTestCase()
    {
        // All relative paths the app uses then resolve inside the temporary folder made here,
        // because it becomes the working directory.
        m_app = std::make_unique<TestAppDir>();
        QDir::setCurrent(m_app->root());
        UiTest::stageThemes(*m_app);
        UiFonts::installSubstitutes();
        m_out = QStringLiteral(QT_TESTCASE_BUILDDIR "/test-output");
        QDir().mkpath(m_out);
        m_sim = std::make_unique<InstrumentSim>();
        // Port 0 lets the system choose a free port, and the configuration reads it back on the
        // next lines.
        QVERIFY(m_sim->listen(QHostAddress::LocalHost, 0));
        ConfigSetting* c = ConfigSetting::instance();
        c->SetInit(ConfigKey::NetworkIp, "127.0.0.1");
        c->SetInit(ConfigKey::NetworkPort, m_sim->port());
        // The folder a user picks under 系统设置 / 数据保存路径 before the first upload.
        QVERIFY(QDir().mkpath(m_app->root() + QStringLiteral("/data")));
        c->SetInit(ConfigKey::DataSavePath, m_app->root() + QStringLiteral("/data"));
        // An empty config mode together with the Kelo device type are set before any window is
        // built.
        c->configMode = QString();
        c->deviceType = QStringLiteral("Kelo");
        ReceiverDataTransportManager* relay = ReceiverDataTransportManager::Instance();
        // The relay sees no network interfaces, and it listens on localhost at a free port, so it
        // does not depend on the test machine's network.
        relay->setInterfaceSource([] { return QList<NetworkInterfaceEntry>(); });
        relay->setListenForTest(QHostAddress::LocalHost, 0);
        // A short reconnect interval keeps the wait for the first connection below the 20 second
        // limit used in firstSession.
        ProtocolManager::instance()->link()->setReconnectInterval(TestTime::ms(100));
        TestTime::scaleTransferClocks(*ProtocolManager::instance(), *UpDownLoadAssist::instance());
    }

    void firstSession()
    {
        // Every dialog raised during the session is recorded and answered Yes, so confirmations on
        // the upload path go ahead without a person.
        UiTest::DialogRecorder dialogs;
        dialogs.answer = QDialogButtonBox::Yes;
        MainWindowUnderTest w;
        // The connection must be up before the window is shown, because the collection page fills
        // its controls from the instrument.
        QTRY_VERIFY_WITH_TIMEOUT(ProtocolManager::instance()->isConnected(), TestTime::ms(20000));
        w.resize(1366, 768);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        // Collect: every channel row starts on a band of its own.
        auto* collect = w.findChild<CollectSet*>();
        // The fourth band box appears only once the page has been built from the instrument's
        // answers. The start button is checked only after that.
        QTRY_VERIFY_WITH_TIMEOUT(collect->findChild<QComboBox*>("cbx_band4"), TestTime::ms(30000));
        auto* start = child<QToolButton>(collect, "ptn_StartCollect");
        QTRY_VERIFY_WITH_TIMEOUT(start->isEnabled(), TestTime::ms(30000));
        QSet<QString> bands;
        for (int i = 1; i <= 4; ++i)
            bands << child<QComboBox>(collect, qPrintable(QStringLiteral("cbx_band%1").arg(i)))->currentText();
        // The set drops duplicates, so a size of 4 proves that the four rows show four different
        // bands.
        QCOMPARE(bands.size(), 4);
        QCOMPARE(child<QLabel>(collect, "label_bandwidth")->text(), QStringLiteral("40"));
        QCOMPARE(child<QLabel>(collect, "label_SampleRate")->text(), QStringLiteral("62.5"));
        shot(&w, "collection");
        // The record count before the run; the stop must add exactly one record.
        const int records = m_sim->handler<RecordHandler>()->records().size();
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(waitState(SystemState::Collecting));
        auto* stop = child<QToolButton>(collect, "ptn_StopCollect");
        QTRY_VERIFY_WITH_TIMEOUT(stop->isEnabled(), TestTime::ms(30000));
        // The elapsed time on the start button is the run's, as 已执行时长 shows it, and follows the
        // instrument's clock: never below its count.
        QTRY_VERIFY_WITH_TIMEOUT(start->property("time").toUInt() >= 4, TestTime::ms(30000));
        QCOMPARE(start->text(), RecordAssist::GetRecordTimeString(RunStatus::instance()->RunSeconds()));
        // The button's count may lag behind the instrument's run seconds but must never be ahead
        // of them.
        QVERIFY2(RunStatus::instance()->RunSeconds() >= start->property("time").toUInt(), qPrintable(start->text()));
        shot(&w, "collecting");
        QTest::mouseClick(stop, Qt::LeftButton);
        QVERIFY(waitState(SystemState::Idle));
        QCOMPARE(m_sim->handler<RecordHandler>()->records().size(), records + 1);
        // The record just made is the last one in the simulator's list, and its name and size are
        // used for every later check.
        const RecordHandler::SimRecord added = m_sim->handler<RecordHandler>()->records().last();
        QVERIFY(added.duration >= 4);
        QCOMPARE(added.bands.size(), 4);

        // The new record in the record manager.
        QTest::mouseClick(child<QToolButton>(&w, "pbn_recordmanager"), Qt::LeftButton);
        auto* manager = w.findChild<RecordManager*>();
        QSignalSpy ready(RecordAssist::instance(), &RecordAssist::RecordListReady);
        QTest::mouseClick(child<QAbstractButton>(manager, "ptn_Refresh"), Qt::LeftButton);
        QVERIFY(UiTest::waitCount(ready, 1, TestTime::ms(30000)));
        auto* table = child<QTableView>(manager, "tabel_Device");
        // The table must list every instrument record, the new one included, before a row is
        // looked up.
        QTRY_COMPARE_WITH_TIMEOUT(table->model()->rowCount(), records + 1, TestTime::ms(10000));
        const int row = rowOf(table, added.name);
        QVERIFY(row >= 0);
        table->selectRow(row);
        shot(&w, "record-manager");

        // Upload to the PC: every card's file holds the instrument's data for it.
        QTest::mouseClick(child<QAbstractButton>(manager, "ptn_Upload"), Qt::LeftButton);
        // If the upload never starts, the recorded dialogs show what the app asked or reported
        // instead.
        QVERIFY2(waitState(SystemState::Uploading), qPrintable(said(dialogs)));
        shot(&w, "uploading");
        // The upload gets a longer limit than the other steps, three minutes, before the state
        // must return to Idle.
        QVERIFY(waitState(SystemState::Idle, TestTime::ms(180000)));
        const QString folder = LocalRecordStore::recordFolderPath(QStringLiteral("KELO-SIM01"), added.name);
        // The record size counts MiB and is split evenly over the boards, with integer division.
        // For example, 8 MiB over 4 boards gives 8 * 1048576 / 4 = 2097152 bytes per card file.
        const qint64 cardBytes = qint64(added.size) * 1048576 / m_sim->profile().boards.size();
        for (int card = 0; card < m_sim->profile().boards.size(); ++card) {
            QFile f(folder + QStringLiteral("/%1_%2.wdd").arg(added.name).arg(card));
            QCOMPARE(f.size(), cardBytes);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The first 2 MiB of each card file must equal what CardDataChannel::block returns for
            // this record name, this card, 0 and 2.
            QCOMPARE(f.read(2 * 1048576), CardDataChannel::block(added.name, card, 0, 2));
        }

        // The local copy in the backup list, once the page has refreshed after the upload.
        auto* local = child<QAbstractButton>(manager, "ptn_download");
        // The local-copy button becomes usable only after the page refreshes following the upload,
        // so the test waits for that.
        QTRY_VERIFY_WITH_TIMEOUT(local->isEnabled() && local->isVisible(), TestTime::ms(30000));
        QTest::mouseClick(local, Qt::LeftButton);
        BackupList* backups = BackupList::instance();
        QTRY_VERIFY_WITH_TIMEOUT(backups->isVisible(), TestTime::ms(10000));
        auto* copies = backups->findChild<QTableView*>();
        QVERIFY(copies);
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(copies, added.name) >= 0, TestTime::ms(10000));
        shot(backups, "backup-list");
        backups->close();

        // Playback of the new record, two loops: the loop count follows the clock.
        QTest::mouseClick(child<QToolButton>(&w, "pbn_playbackSet"), Qt::LeftButton);
        auto* playback = w.findChild<PlayBackSet*>();
        auto* records2 = child<QTableView>(playback, "tableView_freq");
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(records2, added.name) >= 0, TestTime::ms(10000));
        records2->selectRow(rowOf(records2, added.name));
        auto* unlimited = child<QCheckBox>(playback, "rdb_nolimit");
        // Unlimited looping is switched off so the loop count of 2 set next takes effect.
        if (unlimited->isChecked())
            unlimited->click();
        child<QSpinBox>(playback, "spb_loopTimes")->setValue(2);
        QTest::mouseClick(child<QToolButton>(playback, "tbn_startplayback"), Qt::LeftButton);
        QVERIFY(waitState(SystemState::Playback));
        auto* startPlayback = child<QToolButton>(playback, "tbn_startplayback");
        // The start button's text names the current loop, so this shows that the first loop is
        // running.
        QTRY_COMPARE_WITH_TIMEOUT(startPlayback->text(), QStringLiteral("第1次回放"), TestTime::ms(15000));
        // The progress bar moving above zero shows that playback data is flowing, not only that
        // the state changed.
        QTRY_VERIFY_WITH_TIMEOUT(child<QProgressBar>(playback, "progressBar")->value() > 0, TestTime::ms(15000));
        shot(&w, "playback");
        QTest::mouseClick(child<QToolButton>(playback, "tbn_stopplayback"), Qt::LeftButton);
        QVERIFY(waitState(SystemState::Idle));

        // The receiver windows fill from the instrument's receiver.
        QTest::mouseClick(child<QToolButton>(&w, "pbn_cn0"), Qt::LeftButton);
        QTest::mouseClick(child<QToolButton>(&w, "pbn_starSpace"), Qt::LeftButton);
        QTest::mouseClick(child<QToolButton>(&w, "pbn_eph"), Qt::LeftButton);
        ReceiverCNR* cnr = ReceiverCNR::Instance();
        cnr->resize(1400, 820);
        ReceiverStar::Instance()->resize(800, 600);
        ReceiverEphemeris::Instance()->resize(1400, 800);
        // Waits until the first value label holds a slash, which is taken as the sign that
        // receiver data has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(cnr->valueLabel(0)->text().contains(QLatin1Char('/')), TestTime::ms(30000));
        QTest::qWait(3000); // a few epochs for the bars and the sky plot
        shot(cnr, "receiver");
        shot(ReceiverStar::Instance(), "sky-plot");
        shot(ReceiverEphemeris::Instance(), "ephemeris");
        // The three receiver windows are closed explicitly, as they are reached through their own
        // Instance accessors.
        for (QWidget* win : {static_cast<QWidget*>(cnr), static_cast<QWidget*>(ReceiverStar::Instance()),
                             static_cast<QWidget*>(ReceiverEphemeris::Instance())})
            win->close();

        QTest::mouseClick(child<QToolButton>(&w, "pbn_systemSet"), Qt::LeftButton);
        shot(&w, "device-information");
        auto* tabs = child<QTabWidget>(&w, "tabWidget_function");
        // Switches the system settings page to its bandwidth tab for the next picture.
        tabs->setCurrentWidget(child<QWidget>(&w, "tab_bandwidth"));
        shot(&w, "bandwidth-settings");
        QTest::mouseClick(child<QToolButton>(&w, "pbn_collectSet"), Qt::LeftButton);
        shot(&w, "main-window");

        // Drops the TCP link before the window goes out of scope at the end of the test.
        ProtocolManager::instance()->DisConnectTcp();
    }
};

QTEST_MAIN(tst_Workflow)
#include "tst_Workflow.moc"
