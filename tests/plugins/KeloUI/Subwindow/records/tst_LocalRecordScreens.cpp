/*
 * Captures screenshots of the local record windows while connected to a simulated instrument on
 * localhost. Each capture is checked to have many colours, and cleanup checks after every case
 * that nothing was clipped. The cases share the BackupList and RecordImport singletons and the
 * KELO-SIM01 store, so records written earlier are still present later. The order of the cases
 * matters: the last one disconnects and clears the band list. captureDialogs polls on a timer for
 * message dialogs raised by an action, capturing each one and pressing Return.
 */
#include "LocalRecordFiles.h"

#include <UiTestSupport.h>

#include <BackupList.h>
#include <ConfigSetting.h>
#include <ImportIntroForm.h>
#include <LocalRecordStore.h>
#include <ProtocolManager.h>
#include <RecordImport.h>
#include <TcpConnect.h>
#include <TestTime.h>
#include <UiFonts.h>
#include <UpDownLoadAssist.h>
#include <UploadChoose.h>
#include <WindowPlacement.h>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <utility>

using LocalRecordFiles::kMiB;

// Pictures of the local record windows, written to <build>/test-output. Under a real display
// (xvfb-run with QT_QPA_PLATFORM=xcb) the whole screen is captured.
class tst_LocalRecordScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestAppDir> m_app;
    // Screenshot helper; setUp also provides the temporary application directory, and cleanup asks
    // it to verify clipping after each case.
    UiTest::Screenshots m_shots;
    // Lives for the whole run; it is reset in cleanupTestCase only after disconnecting, so the
    // link closes before the server goes away.
    std::unique_ptr<InstrumentSim> m_sim;

private slots:
    void cleanup() { m_shots.verifyNothingClipped(); }

    void initTestCase()
    {
        // Themes are requested, so each capture covers every theme the helper sets up.
        m_app = m_shots.setUp(UiTest::Screenshots::WithThemes);
        UiFonts::installSubstitutes();
        ConfigSetting::instance()->SetInit(ConfigKey::DataSavePath, m_app->root() + QStringLiteral("/data"));
        // The list singleton is created here, before the link comes up.
        BackupList::instance();
        m_sim = std::make_unique<InstrumentSim>(InstrumentSim::Preset::Test);
        // Port 0 lets the system choose a free local port.
        QVERIFY(m_sim->listen(QHostAddress::LocalHost, 0));
        ProtocolManager* pm = ProtocolManager::instance();
        // A short reconnect interval, scaled through TestTime like the other waits.
        pm->link()->setReconnectInterval(TestTime::ms(100));
        // Connecting waits for both device information and settings, so later cases see a known
        // instrument.
        QVERIFY(UiTest::connectTo(*m_sim, UiTest::DeviceInfo | UiTest::Settings));
    }
    void cleanupTestCase()
    {
        UiTest::disconnect();
        m_sim.reset();
    }

    void backupListWithRecords()
    {
        const QString store = m_app->root() + QStringLiteral("/data/KELO-SIM01/RecordData");
        LocalRecordFiles::StoredRecord s;
        s.name = 1700000000;
        s.startTime = 1700000000;
        s.duration = 125;
        s.sizeMiB = 8;
        s.bands = {1, 2, 3, 9};
        s.remark = QStringLiteral("屋顶天线 北斗与GPS");
        // 8 MiB split over two cards of 4 MiB each; one MiB downloaded gives the first row some
        // progress to show.
        s.cardBytes = {4 * kMiB, 4 * kMiB};
        s.downloaded = kMiB;
        QVERIFY(LocalRecordFiles::write(store, s));
        // s is reused, and every field that differs is set again. Card 2 now holds only 1 MiB, and
        // nothing has been downloaded.
        s.name = 1700003600;
        s.startTime = 1700003600;
        s.bands = {2};
        s.remark = QStringLiteral("未传完");
        s.cardBytes = {4 * kMiB, kMiB};
        s.downloaded = 0;
        QVERIFY(LocalRecordFiles::write(store, s));
        BackupList* list = BackupList::instance();
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list));
        // Two rows are expected right after showing, with no explicit refresh call.
        QCOMPARE(list->model()->rowCount(), 2);
        list->findChild<QTableView*>(QStringLiteral("tabel_local"))->selectRow(0);
        // Lets the selection repaint before the capture.
        QTest::qWait(200);
        QVERIFY(UiTest::hasManyColours(m_shots.capture(list, "backup-list")));
        // The delete question opens whole over the list as well.
        DialogSeam::setResponder(nullptr);
        // The slot below stays inside the question's modal loop, and this zero-delay timer fires
        // there. It captures the box and presses Escape, which keeps both records.
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box && box != list && QTest::qWaitForWindowExposed(box));
            QVERIFY(UiTest::hasManyColours(m_shots.capture(box, "backup-list-delete-question")));
            QTest::keyClick(box, Qt::Key_Escape);
        });
        // The slot is called by name through the meta-object; a false return fails the test if no
        // such slot exists.
        QVERIFY(QMetaObject::invokeMethod(list, "on_tbn_deleteRecord_clicked"));
        // Called after the real question has been shown and closed.
        UiTest::StrayDialogs::reinstall();
        QCOMPARE(list->model()->rowCount(), 2);
        list->hide();
    }

    void recordImportWithTwoFiles()
    {
        const QString src = m_app->root() + QStringLiteral("/src");
        QDir().mkpath(src);
        QStringList files;
        for (const char* name : {"/field_card1.dat", "/field_card2.dat"}) {
            QFile f(src + QLatin1String(name));
            // resize gives each file 100 MiB plus 512 bytes without writing any data.
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(100 * kMiB + 512));
            files << f.fileName();
        }
        RecordImport* w = RecordImport::Instance();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Adds the files as if they had been chosen in the window; one table row is expected per
        // file.
        w->HandleFileList(files);
        QCOMPARE(w->findChild<QTableWidget*>(QStringLiteral("tableWidget"))->rowCount(), 2);
        QTest::qWait(200);
        QVERIFY(UiTest::hasManyColours(m_shots.capture(w, "record-import")));
        w->hide();
    }

    void uploadChannelChoice()
    {
        UploadChoose w;
        // The model is filled directly with three band names for the picture.
        for (const char* name : {"GPS_L1", "BDS_B1I", "BDS_B3I"})
            w.model()->appendRow(new QStandardItem(QString::fromUtf8(name)));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Handles pending layout and paint events before capturing.
        QCoreApplication::processEvents();
        QVERIFY(UiTest::hasManyColours(m_shots.capture(&w, "upload-choose")));
    }

    void importNoteForm()
    {
        ImportIntroForm w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCoreApplication::processEvents();
        QVERIFY(UiTest::hasManyColours(m_shots.capture(&w, "import-note")));
    }

    // The dialogs that come up while and after `act` runs, one after another: each captured
    // under its name in `shots` and answered with Return, as a person pressing it would.
    void captureDialogs(const QStringList& shots, const std::function<void()>& act)
    {
        DialogSeam::setResponder(nullptr);
        // taken counts captured shots; last keeps the previous box, so a dialog still closing is
        // not captured twice.
        int taken = 0;
        QPointer<QWidget> last;
        QTimer timer;
        timer.setInterval(50);
        connect(&timer, &QTimer::timeout, [&] {
            // Takes the first visible window that visibleWindows returns for "MessageDialog".
            QWidget* box = UiTest::visibleWindows("MessageDialog").value(0);
            // Waits for a later tick while there is no box, the same box, no shot left to take, or
            // a window not yet exposed.
            if (!box || box == last || taken >= shots.size() || !box->windowHandle()->isExposed())
                return;
            last = box;
            // The timer is stopped because the waits below run the event loop, which would
            // otherwise call this handler again while it is still working.
            timer.stop();
            (void)QTest::qWaitFor([&] { return box->isActiveWindow(); }, 3000); // the focus shows once active
            QVERIFY(UiTest::hasManyColours(m_shots.captureTranslated(box, shots.at(taken++))));
            // Return goes to the focused widget when there is one, as a key press from a person
            // would.
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
            timer.start();
        });
        timer.start();
        act();
        // Polls with the event loop running, which lets the timer fire, for up to 20 seconds until
        // every named shot is taken; then no dialog may remain.
        QTRY_COMPARE_WITH_TIMEOUT(taken, shots.size(), 20000);
        QTRY_VERIFY(UiTest::visibleWindows("MessageDialog").isEmpty());
        timer.stop();
        UiTest::StrayDialogs::reinstall();
    }

    // A file below 1 MB is refused as it is added, named with its size and why.
    void recordImportWithASmallFile()
    {
        const QString src = m_app->root() + QStringLiteral("/small");
        QDir().mkpath(src);
        QFile f(src + QStringLiteral("/short.dat"));
        // 500 KiB is below the 1 MB limit, so the file is refused as it is added.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(500 * 1024));
        RecordImport* w = RecordImport::Instance();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Clears rows left in the singleton by recordImportWithTwoFiles, so the zero-row check
        // refers to this file alone.
        w->findChild<QPushButton*>(QStringLiteral("pushButton_clean"))->click();
        captureDialogs({QStringLiteral("record-import-small-file-refused")},
                       [&] { w->HandleFileList({f.fileName()}); });
        QCOMPARE(w->findChild<QTableWidget*>(QStringLiteral("tableWidget"))->rowCount(), 0);
        w->hide();
    }

    // An import to a number the PC has: the question names the number it gets and keeps the
    // originals on Return; the result says what was made and what became of them.
    void recordImportToATakenNumber()
    {
        const QString store = m_app->root() + QStringLiteral("/data/KELO-SIM01/RecordData");
        LocalRecordFiles::StoredRecord s;
        // This record occupies number 1797145197, which the import below asks for by hand.
        s.name = 1797145197;
        s.startTime = 1797145197;
        s.sizeMiB = 4;
        s.cardBytes = {2 * kMiB, 2 * kMiB};
        QVERIFY(LocalRecordFiles::write(store, s));
        const QString src = m_app->root() + QStringLiteral("/taken");
        QDir().mkpath(src);
        QStringList files;
        for (const char* name : {"/field_card1.dat", "/field_card2.dat"}) {
            QFile f(src + QLatin1String(name));
            // 3 MiB a card is not an even number of MB, which brings up the odd-size question
            // first.
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(3 * kMiB));
            files << f.fileName();
        }
        RecordImport* w = RecordImport::Instance();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->findChild<QPushButton*>(QStringLiteral("pushButton_clean"))->click();
        w->HandleFileList(files);
        w->findChild<QRadioButton*>(QStringLiteral("radioButton_manual"))->setChecked(true);
        w->findChild<QLineEdit*>(QStringLiteral("lineEdit_record_name"))->setText(QStringLiteral("1797145197"));
        // 3 MB a card: the odd-MB question first, padded on Return; then the delete question,
        // which keeps the originals on Return; then the result.
        captureDialogs({QStringLiteral("record-import-odd-size"), QStringLiteral("record-import-question"),
                        QStringLiteral("record-import-result")},
                       [&] { w->findChild<QPushButton*>(QStringLiteral("pushButton_add"))->click(); });
        QVERIFY(!w->isVisible());
        for (const QString& f : files)
            QVERIFY(QFile::exists(f));
        // The imported record is expected under the next number, 1797145198, because 1797145197 is
        // taken.
        QVERIFY(QFile::exists(store + QStringLiteral("/1797145198/1797145198.wdi")));
        // Shown again by the import's end; hidden, and known hidden before the next test shows it.
        BackupList* list = BackupList::instance();
        QVERIFY(QTest::qWaitForWindowExposed(list));
        list->hide();
        // Waiting until the list is truly unexposed means the next case's qWaitForWindowExposed
        // sees a new exposure and not this one.
        QTRY_VERIFY(!list->windowHandle()->isExposed());
    }

    // 下载 held while the answers to a download's start are owed: the reason beside it leaves
    // every button of the list in the window, in every language.
    void backupListWithTheDownloadHeld()
    {
        LocalRecordFiles::StoredRecord s = LocalRecordFiles::copyOf(1700010800, 8, {1, 2, 3, 4}, {4 * kMiB, 4 * kMiB});
        // The start time equals the name, as in the other stored records.
        s.startTime = s.name;
        QVERIFY(LocalRecordFiles::write(m_app->root() + QStringLiteral("/data/KELO-SIM01/RecordData"), s));
        RecordEx record;
        // Read back from disk as a RecordEx, the form StartDownloadCmdFromUI takes.
        QVERIFY(LocalRecordStore::ParseRecordInformationFromFile(QStringLiteral("KELO-SIM01"), s.name, record));
        // The start's answers come long after its wait; the hold lasts until they do.
        ProtocolManager::instance()->setReplyWaitForTest(TestTime::ms(1000));
        for (Msg_Cmd cmd : {Msg_Cmd::StartDownload, Msg_Cmd::StartDownloadRecordEx})
            QVERIFY(m_sim->setKindFault(QStringLiteral("late:4:%1:%2").arg(int(cmd)).arg(TestTime::ms(8000))));
        UpDownLoadAssist* assist = UpDownLoadAssist::instance();
        QVERIFY(assist->StartDownloadCmdFromUI(record, QStringLiteral("127.0.0.1"), 0));
        // Waits until the assist reports the start as held and its last method is 1.
        QTRY_VERIFY_WITH_TIMEOUT(assist->startHeld(false) && assist->GetLastMethod() == 1, TestTime::ms(7000));
        BackupList* list = BackupList::instance();
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list));
        // While the start is held, the download button must be off.
        QVERIFY(!list->findChild<QPushButton*>(QStringLiteral("pbt_ok"))->isEnabled());
        QVERIFY(UiTest::hasManyColours(m_shots.capture(list, "backup-list-download-held")));
        list->hide();
        // Faults are removed and link clocks rescaled; the wait for the hold to end keeps it from
        // leaking into the next case.
        m_sim->faults().lateMs.clear();
        TestTime::scaleLinkClocks(*ProtocolManager::instance());
        QTRY_VERIFY_WITH_TIMEOUT(!assist->startHeld(false), TestTime::ms(20000));
    }

    // Last: without an instrument the PC's copies still name their bands.
    void backupListWithoutAnInstrument()
    {
        // After disconnecting and clearing the bands, only the stored names can fill the band
        // cells.
        UiTest::disconnect();
        ProtocolManager::instance()->freqBands.clear();
        const QString store = m_app->root() + QStringLiteral("/data/KELO-SIM01/RecordData");
        LocalRecordFiles::StoredRecord s;
        s.name = 1700007200;
        s.startTime = 1700007200;
        s.duration = 65;
        s.sizeMiB = 8;
        s.bands = {1, 2, 3, 4};
        s.bandNames = QStringList{"GPS L1", "BDS B1I", "GLONASS G1", "Galileo E5b"};
        s.remark = QStringLiteral("带频段名的副本");
        s.cardBytes = {4 * kMiB, 4 * kMiB};
        QVERIFY(LocalRecordFiles::write(store, s));
        BackupList* list = BackupList::instance();
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list));
        list->on_tbn_refresh_clicked();
        QTest::qWait(200);
        QVERIFY(UiTest::hasManyColours(m_shots.capture(list, "backup-list-offline")));
        // The copy's row shows the names it stores, in columns the table shows.
        const QStandardItemModel* model = list->model();
        // The store still holds records from earlier cases, so the row is found by its name in
        // column 0 rather than by position.
        const auto rows = model->match(model->index(0, 0), Qt::EditRole, s.name, 1, Qt::MatchExactly);
        QCOMPARE(rows.size(), 1);
        const auto* table = list->findChild<QTableView*>(QStringLiteral("tabel_local"));
        QStringList shown;
        for (int i = 0; i < s.bandNames.size(); ++i) {
            // Each band column must be visible, not just filled.
            QVERIFY(!table->isColumnHidden(BackupList::kFixedColumns + i));
            shown << model->index(rows.first().row(), BackupList::kFixedColumns + i).data().toString();
        }
        QCOMPARE(shown, s.bandNames);
        list->hide();
        // The import works offline with the card count, bands and bit widths last told.
        RecordImport* w = RecordImport::Instance();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Adding must stay enabled offline, using the card count, bands and bit widths the
        // instrument last reported.
        QVERIFY(w->findChild<QPushButton*>(QStringLiteral("pushButton_add"))->isEnabled());
        QVERIFY(UiTest::hasManyColours(m_shots.capture(w, "record-import-offline")));
        w->hide();
    }
};

// Cases run in declaration order; backupListWithoutAnInstrument relies on being last, since it
// leaves the link down.
QTEST_MAIN(tst_LocalRecordScreens)
#include "tst_LocalRecordScreens.moc"
