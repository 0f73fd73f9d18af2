/*
 * Tests the local record manager window against a simulated instrument, with record folders
 * written to a temporary store by LocalRecordFiles and read back after each action. Each test
 * writes one or more stored records, builds a BackupList, refreshes or shows it, then checks the
 * table cells, the message boxes captured by DialogRecorder, the files left on disk and the
 * transfer starts seen by the simulator's TransferHandler. init wipes the store and resets the
 * shared band table, configuration and record list, so no test depends on another's records.
 * cleanup waits until the link is idle before the next test, because a download begun in one test
 * would otherwise still be running in the next.
 */
#include "LocalRecordFiles.h"

#include <LinkTest.h>
#include <QueuedSignalSpy.h>
#include <TestTime.h>
#include <UiTestSupport.h>
#include <UrlCatcher.h>
#include <WidgetInput.h>

#include <BackupList.h>
#include <CardDataChannel.h>
#include <ConfigSetting.h>
#include <FileLogger.h>
#include <LocalRecordStore.h>
#include <ProtocolManager.h>
#include <RecordAssist.h>
#include <RecordHandler.h>
#include <RecordImport.h>
#include <RunStatus.h>
#include <StandardMessageBox.h>
#include <TcpConnect.h>
#include <TransferHandler.h>
#include <UpDownLoadAssist.h>

#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include <ctime>
#include <memory>

using UiTest::child;

using LocalRecordFiles::kMiB;
using LocalRecordFiles::StoredRecord;

// Fixture whose store path and start counter are shared by every test; the simulator, protocol
// manager and application come from the SimPageTest base.
class tst_BackupList : public UiTest::SimPageTest
{
    Q_OBJECT

    QString m_base;
    // Number of transfer starts already logged by the simulator when the current test began; init
    // resets it, so newStarts sees only this test's starts.
    int m_startsBefore = 0;

    // Slices the simulator's ever-growing start log past m_startsBefore. If 3 starts were logged
    // before the test and 5 are logged now, this returns the last 2.
    QList<TransferHandler::Start> newStarts() const
    {
        return m_sim->handler<TransferHandler>()->starts().mid(m_startsBefore);
    }

    // Folder that the list reads for a device, built as <base>/<device>/RecordData. The default
    // matches the identifier reportDevice gives unless told otherwise.
    QString recordData(const QString& device = QStringLiteral("KELO-SIM01")) const
    {
        return m_base + QLatin1Char('/') + device + QStringLiteral("/RecordData");
    }
    // The instrument reports itself again, with the channel count given.
    bool reportDevice(int channels, const QByteArray& identifier = "KELO-SIM01")
    {
        // The profile is changed before the fetch so that the device info the list receives
        // carries the new channel count and identifier.
        m_sim->profile().channels = quint8(channels);
        m_sim->profile().identifier = identifier;
        return UiTest::fetchDeviceInfo();
    }
    // Display-role text of one cell, which is what the user sees. Sort keys may be stored under
    // another role.
    static QString cell(const BackupList& list, int row, int column)
    {
        return list.model()->data(list.model()->index(row, column)).toString();
    }
    // Column index of a header text, or -1 when no column has that header, going by
    // QStringList::indexOf.
    static int columnOf(const BackupList& list, const QString& header)
    {
        return UiTest::headers(list.model()).indexOf(header);
    }
    // Selects through the table view itself, so the list's selection model and selectedId behave
    // as they would after a click.
    static void selectRow(BackupList& list, int row)
    {
        auto* view = list.findChild<QTableView*>(QStringLiteral("tabel_local"));
        view->selectRow(row);
    }
    // A record whose band count, bit width and completeness are given, listed and selected.
    void listAndSelect(BackupList& list, const StoredRecord& s)
    {
        // A failed check ends only this helper, returning early; the test's failure is still
        // recorded, but the calling test then goes on.
        QVERIFY(LocalRecordFiles::write(recordData(), s));
        list.on_tbn_refresh_clicked();
        const int row = rowOf(list, s.name);
        QVERIFY(row >= 0);
        selectRow(list, row);
        QCOMPARE(list.selectedId(), s.name);
    }
    // Path of a record's info file, <record data>/<name>/<name>.wdi. Tests read it before and
    // after an action to see whether the list rewrote it.
    QString infoFile(quint32 name) const { return recordData() + QStringLiteral("/%1/%1.wdi").arg(name); }
    // The transfer is over and the instrument has answered its stops: the link is kept from row
    // to row, and nothing of one row is left open for the next.
    static bool waitIdle(int timeout = TestTime::ms(30000))
    {
        // Polls for up to 30 s, scaled by TestTime. It is true only when the assist's last method
        // reads 1 and neither stop command is still awaiting the instrument's answer.
        return QTest::qWaitFor(
            [] {
                return UpDownLoadAssist::instance()->GetLastMethod() == 1
                    && !pm()->isOpen(Msg_Type::UploadDownload, Msg_Cmd::StopDownload)
                    && !pm()->isOpen(Msg_Type::UploadDownload, Msg_Cmd::StopUpload);
            },
            timeout);
    }
    // Linear search on column 0 read as unsigned, so it finds the row after any sort. Returns -1
    // when the record is not listed.
    static int rowOf(const BackupList& list, quint32 name)
    {
        for (int r = 0; r < list.model()->rowCount(); ++r) {
            if (list.model()->data(list.model()->index(r, 0)).toUInt() == name)
                return r;
        }
        return -1;
    }

private slots:
    void initTestCase()
    {
        // The local store is set up before the simulator starts, so the first connection already
        // sees the store path in m_base.
        m_base = startWithLocalStore();
        QVERIFY(startSim());
    }
    void init()
    {
        // First wipe: gives the device report below an empty store to write into.
        QVERIFY(QDir(m_base).removeRecursively());
        QVERIFY(QDir().mkpath(m_base));
        {
            // The last report reaches the class-wide copy through a window that listens.
            BackupList listening;
            QVERIFY(reportDevice(4));
        }
        // Second wipe: removes the device folders that the report above may have created, so tests
        // such as the empty-store one start from nothing.
        QVERIFY(QDir(m_base).removeRecursively());
        QVERIFY(QDir().mkpath(m_base));
        // Taken after the report, so starts caused by setup never count as this test's starts.
        m_startsBefore = m_sim->handler<TransferHandler>()->starts().size();
        pm()->freqBands.clear();
        // Band ids 1 to 4 map to these names in order. The record rows expect exactly these four
        // names, and "--" or an unsupported-band text for anything else.
        const char* names[] = {"GPS L1", "BDS B1", "GLO G1", "GAL E1"};
        for (uint id = 1; id <= 4; ++id) {
            FreqBand band;
            band.name = QLatin1String(names[id - 1]);
            pm()->freqBands.insert(id, band);
        }
        ConfigSetting::instance()->configMode = QString();
        ConfigSetting::instance()->SetInit(ConfigKey::DebugSingleChannel, false);
        pm()->singleBits.clear();
        RecordAssist::instance()->Records.clear();
        // Transfer settings are reset each time: one test turns on blocksFromRecord, and
        // blocksPerCard of 2 matches the 2 MiB per card used by most copies.
        m_sim->handler<TransferHandler>()->downloadAccepted = true;
        m_sim->handler<TransferHandler>()->blocksPerCard = 2;
        m_sim->handler<TransferHandler>()->blocksFromRecord = false;
    }
    void cleanup()
    {
        // A test that started a transfer must not leave it running into the next test's setup.
        QVERIFY(waitIdle());
        LinkTest::resetRunState();
    }
    void cleanupTestCase()
    {
        UiTest::disconnect();
        m_sim.reset();
    }

    void formAndHeaderFollowTheChannelCount()
    {
        BackupList list;
        QCOMPARE(list.objectName(), QStringLiteral("BackupList"));
        // Named as the button that opens it.
        QCOMPARE(list.windowTitle(), QStringLiteral("本地记录管理"));
        // Frameless, translucent and application-modal: the window draws its own frame and blocks
        // the rest of the application while open.
        QVERIFY(list.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(list.testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(list.windowModality(), Qt::ApplicationModal);
        // Before any refresh the path label shows only the base. After a refresh it shows the
        // device folder (see rowShowsTheRecord).
        QCOMPARE(child<QLabel>(list, "label_BackupPath")->text(), m_base);
        // Fourteen columns with four channels: seven before the bands, one band column per
        // channel, then remark, upload and download progress.
        QCOMPARE(UiTest::headers(list.model()),
                 (QStringList{"记录编号", "记录名", "开始时间", "采集时长", "大小", "位宽", "是否可用", "频段1",
                              "频段2", "频段3", "频段4", "备注", "上传进度", "下载进度"}));
        QVERIFY(reportDevice(2));
        list.on_tbn_refresh_clicked();
        // The band columns follow the reported channel count. With 2 channels the count is the
        // fixed columns plus 2 band columns plus the 3 trailing ones.
        QCOMPARE(list.model()->columnCount(), BackupList::kFixedColumns + 2 + 3);
        // A store of seven records shows whole, without scrolling.
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QTableView* table = list.findChild<QTableView*>();
        // The viewport must be at least seven default rows tall.
        QVERIFY(table->viewport()->height() >= 7 * table->verticalHeader()->defaultSectionSize());
    }

    // Each row gives the stored record's mode, bit width, bands and uploaded bytes, and the cells
    // the list must show for them. The size of a copy is always 100 MiB.
    void rowShowsTheRecord_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("bit");
        QTest::addColumn<QList<int>>("bands");
        QTest::addColumn<qint64>("uploaded");
        QTest::addColumn<QString>("bitCell");
        QTest::addColumn<QStringList>("bandCells");
        QTest::addColumn<QString>("available");
        QTest::addColumn<QString>("upCell");
        QTest::addColumn<QStringList>("bandNames"); // as the copy stores them
        QTest::addColumn<QString>("sizeCell");      // a copy not yet whole: what the PC holds

        // 50 of 100 MiB held: the copy is not available, upload reads 50%, and the size cell shows
        // held / total.
        QTest::newRow("half uploaded") << "" << 8 << QList<int>{1, 2, 3, 4} << 50 * kMiB << "8 Bit"
                                       << QStringList{"GPS L1", "BDS B1", "GLO G1", "GAL E1"} << "不可用"
                                       << "50%" << QStringList{} << "50 MB / 100 MB";
        QTest::newRow("complete") << "" << 8 << QList<int>{1, 2, 3, 4} << 100 * kMiB << "8 Bit"
                                  << QStringList{"GPS L1", "BDS B1", "GLO G1", "GAL E1"} << "可用"
                                  << "100%" << QStringList{} << "100 MB";
        // One byte under 100 MiB still reads 99%, and 99 MB held. The percentage and the MB figure
        // are truncated, not rounded up, and one missing byte is enough to make the copy
        // unavailable.
        QTest::newRow("one byte short") << "" << 8 << QList<int>{1} << 100 * kMiB - 1 << "8 Bit"
                                        << QStringList{"GPS L1", "--", "--", "--"} << "不可用"
                                        << "99%" << QStringList{} << "99 MB / 100 MB";
        QTest::newRow("no bands on four channels")
            << "" << 4 << QList<int>{} << 0ll << "4 Bit" << QStringList{"--", "--", "--", "--"} << "不可用"
            << "0%" << QStringList{} << "0 MB / 100 MB";
        // Five bands on four channels: only the first four are shown, mapped through the band
        // table in the order stored.
        QTest::newRow("more bands than channels") << "" << 2 << QList<int>{4, 3, 2, 1, 2} << 0ll << "2 Bit"
                                                  << QStringList{"GAL E1", "GLO G1", "BDS B1", "GPS L1"} << "不可用"
                                                  << "0%" << QStringList{} << "0 MB / 100 MB";
        // Id 7 is absent from the table set up in init, so its cell names the id as unsupported
        // instead of leaving it blank.
        QTest::newRow("band missing from the table") << "" << 8 << QList<int>{7, 1} << 0ll << "8 Bit"
                                                     << QStringList{"不支持的频段:7", "GPS L1", "--", "--"} << "不可用"
                                                     << "0%" << QStringList{} << "0 MB / 100 MB";
        // The copy's own names stand, beside the table's for a band it does not name.
        QTest::newRow("names kept with the copy")
            << "" << 8 << QList<int>{7, 1} << 0ll << "8 Bit" << QStringList{"B3I", "GPS L1", "--", "--"} << "不可用"
            << "0%" << QStringList{"B3I"} << "0 MB / 100 MB";
        QTest::newRow("LEO counts I and Q") << "LEO" << 8 << QList<int>{1} << 0ll << "16(I&Q) Bit"
                                            << QStringList{"GPS L1", "--", "--", "--"} << "不可用"
                                            << "0%" << QStringList{} << "0 MB / 100 MB";
    }
    void rowShowsTheRecord()
    {
        QFETCH(QString, mode);
        QFETCH(int, bit);
        QFETCH(QList<int>, bands);
        QFETCH(qint64, uploaded);
        QFETCH(QString, bitCell);
        QFETCH(QStringList, bandCells);
        QFETCH(QString, available);
        QFETCH(QString, upCell);
        QFETCH(QStringList, bandNames);
        QFETCH(QString, sizeCell);
        // The mode must be set before the list builds its rows, because the bit cell is formatted
        // from it.
        ConfigSetting::instance()->configMode = mode;

        StoredRecord s;
        s.name = 1700000000;      // 2023-11-14 22:13:20 UTC
        s.startTime = 1700000005; // five seconds later
        s.duration = 3725;        // 1 h 2 min 5 s
        s.sizeMiB = 100;
        s.bit = bit;
        s.bands = bands;
        s.bandNames = bandNames;
        s.remark = QStringLiteral("屋顶天线");
        // One card holding the row's uploaded bytes. The upload percentage and size cell come from
        // this against sizeMiB.
        s.cardBytes = {uploaded};
        s.downloaded = 25 * kMiB;
        QVERIFY(LocalRecordFiles::write(recordData(), s));

        BackupList list;
        list.on_tbn_refresh_clicked();
        QCOMPARE(child<QLabel>(list, "lab_state")->text(), QStringLiteral("本地记录查找完毕"));
        QCOMPARE(list.model()->rowCount(), 1);
        QCOMPARE(list.model()->columnCount(), BackupList::kFixedColumns + 4 + 3);
        // Column 0 is stored as an unsigned integer, not as text, which lets names sort by number.
        QCOMPARE(list.model()->data(list.model()->index(0, 0), Qt::EditRole).type(), QVariant::UInt);
        QCOMPARE(cell(list, 0, 0), QStringLiteral("1700000000"));
        // Column 1 is the record name turned into a yyyyMMddhhmmss string. Column 2 is the start
        // time, five seconds later, in a readable form.
        QCOMPARE(cell(list, 0, 1), QStringLiteral("20231114221320"));
        QCOMPARE(cell(list, 0, 2), QStringLiteral("2023-11-14 22:13:25"));
        // 3725 s = 1 h, 2 min and 5 s, written as 01:02:05.
        QCOMPARE(cell(list, 0, 3), QStringLiteral("01:02:05"));
        QCOMPARE(cell(list, 0, 4), sizeCell);
        QCOMPARE(cell(list, 0, 5), bitCell);
        QCOMPARE(cell(list, 0, 6), available);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(cell(list, 0, 7 + i), bandCells.at(i));
        QCOMPARE(cell(list, 0, 11), QStringLiteral("屋顶天线"));
        QCOMPARE(cell(list, 0, 12), upCell);
        // 25 MiB downloaded of 100 MiB.
        QCOMPARE(cell(list, 0, 13), QStringLiteral("25%"));
        // After a refresh the label shows the device folder in the platform's native separators.
        QCOMPARE(child<QLabel>(list, "label_BackupPath")->text(),
                 QDir::toNativeSeparators(m_base + QStringLiteral("/KELO-SIM01")));
        // As wide as it opens on a 1366 px screen: the progress columns in view, the bands and
        // the remark giving way.
        list.resize(1366, list.height());
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const auto* table = child<QTableView>(list, "tabel_local");
        const int last = list.model()->columnCount() - 1;
        // The right edge of the last column, download progress, must lie inside the viewport once
        // the window is 1366 px wide. The message prints the edge when the check fails.
        QTRY_VERIFY2(table->columnViewportPosition(last) + table->columnWidth(last) <= table->viewport()->width(),
                     qPrintable(QString::number(table->columnViewportPosition(last) + table->columnWidth(last))));
    }

    void onlyReadableRecordFoldersAreListed()
    {
        StoredRecord good;
        good.name = 1700000100;
        good.sizeMiB = 2;
        good.cardBytes = {2 * kMiB};
        QVERIFY(LocalRecordFiles::write(recordData(), good));
        // Its folder is named 1700000200 but the info file inside says 1700000201. The mismatch
        // leaves this record out of the list.
        StoredRecord wrongName = good;
        wrongName.name = 1700000200;
        wrongName.nameInFile = 1700000201;
        QVERIFY(LocalRecordFiles::write(recordData(), wrongName));
        StoredRecord otherBlock = good;
        otherBlock.name = 1700000300;
        // A block size other than the default also leaves the record out.
        otherBlock.blockMiB = 4;
        QVERIFY(LocalRecordFiles::write(recordData(), otherBlock));
        // Folders that are not a plain decimal name, or that have no readable record inside, are
        // skipped, as are a sign prefix and leading zeros.
        for (const char* junk : {"notes", "+1700000400", "0017", "1700000500"})
            QVERIFY(QDir().mkpath(recordData() + QLatin1Char('/') + QLatin1String(junk)));

        BackupList list;
        list.on_tbn_refresh_clicked();
        // records() and the model agree: only the readable record is kept, not merely hidden.
        QCOMPARE(list.records().size(), 1);
        QCOMPARE(list.model()->rowCount(), 1);
        QCOMPARE(cell(list, 0, 0), QStringLiteral("1700000100"));
    }

    // What a replacement of a copy cut short left beside the records is settled as the list reads
    // the store, told once; anything else of that name is left as it is and named in the log.
    void leftoversAreSettledByTheList_data()
    {
        // "moved aside" leaves only the .replaced folder. "old copy" leaves it beside a full new
        // folder. "link" leaves a symlink to the record folder under that name.
        QTest::addColumn<QString>("leftover"); // "moved aside", "old copy" or "link"
        QTest::addColumn<QString>("told");
        QTest::newRow("the copy moved aside goes back")
            << "moved aside"
            << "记录 20231114221320 上次替换本地副本时被中断，原来的完整副本已恢复。";
        QTest::newRow("the old copy beside the new goes")
            << "old copy"
            << "记录 20231114221320 上次替换本地副本时被中断，当时替换已完成，留下的旧副本已删除。";
        QTest::newRow("a link to the record's own folder is left alone") << "link"
                                                                         << "";
    }
    void leftoversAreSettledByTheList()
    {
        QFETCH(QString, leftover);
        QFETCH(QString, told);
        // Two cards of 2 MiB each make a complete 4 MiB copy, so the folder holds an info file and
        // two data files.
        const StoredRecord s = LocalRecordFiles::copyOf(1700000000, 4, {1}, {2 * kMiB, 2 * kMiB});
        QVERIFY(LocalRecordFiles::write(recordData(), s));
        const QString folder = recordData() + QStringLiteral("/1700000000");
        const QString aside = recordData() + QStringLiteral("/.replaced-1700000000");
        if (leftover == QLatin1String("link")) {
            QVERIFY(QFile::link(folder, aside));
        } else {
            // The rename leaves no record folder, just as an interrupted replace would after
            // moving the old copy aside.
            QVERIFY(QDir().rename(folder, aside));
            if (leftover == QLatin1String("old copy"))
                QVERIFY(LocalRecordFiles::write(recordData(), s));
        }
        QueuedSignalSpy log(FileLogger::instance(), &FileLogger::MessageLogged);
        // Records every box the list opens, so a box's text can be checked without a user
        // answering.
        UiTest::DialogRecorder boxes(-1);
        BackupList list;
        list.on_tbn_refresh_clicked();
        QCOMPARE(list.model()->rowCount(), 1);
        // In every case the record folder ends up whole with its three files. Either the aside
        // copy was moved back, or the new copy stayed and the aside one was deleted.
        QCOMPARE(LocalRecordFiles::tree(folder),
                 (QStringList{"1700000000.wdi", "1700000000_0.wdd", "1700000000_1.wdd"}));
        QCOMPARE(QFileInfo(folder + QStringLiteral("/1700000000_1.wdd")).size(), 2 * kMiB);
        // Settled leftovers are gone; the link stays, never followed.
        QCOMPARE(QFileInfo(aside).isSymLink(), told.isEmpty());
        QTRY_COMPARE(boxes.texts(), told.isEmpty() ? QStringList() : QStringList{told});
        // The link case is logged once as a warning naming the path as not a plain folder. The
        // settled cases log no such warning.
        const bool named = LinkTest::logMessages(log, FileLogger::Warning)
                               .filter(QDir::toNativeSeparators(aside) + QStringLiteral(" 不是普通文件夹"))
                               .size()
                        == 1;
        QCOMPARE(named, told.isEmpty());
    }

    void emptyStoreSaysSoAndTheFoldersAreMade()
    {
        BackupList list;
        list.on_tbn_refresh_clicked();
        QCOMPARE(child<QLabel>(list, "lab_state")->text(), QStringLiteral("未找到备份记录"));
        QCOMPARE(list.model()->rowCount(), 0);
        // Refreshing an empty store still creates the device's RecordData folder.
        QVERIFY(QFileInfo(recordData()).isDir());
    }

    void identifierWithPathCharactersStaysBelowTheBase()
    {
        BackupList list;
        // Each '/' in the identifier becomes '_', so the device folder stays a single level
        // directly under the base.
        QVERIFY(reportDevice(4, "../../ESCAPE"));
        list.on_tbn_refresh_clicked();
        QCOMPARE(LocalRecordFiles::tree(m_base), (QStringList{".._.._ESCAPE/", ".._.._ESCAPE/RecordData/"}));
        // Neither the application root nor the base has gained an ESCAPE folder above it.
        QVERIFY(!QFileInfo::exists(m_app->root() + QStringLiteral("/../ESCAPE")));
        QVERIFY(!QFileInfo::exists(m_base + QStringLiteral("/../ESCAPE")));
    }

    void sortsNumericallyByNameAndSize()
    {
        // Names and sizes 9, 10 and 100: as text they would sort 10, 100, 9. By number they sort
        // 9, 10, 100.
        for (quint32 name : {9u, 10u, 100u}) {
            StoredRecord s;
            s.name = name;
            s.sizeMiB = name; // 9, 10, 100 MiB
            s.cardBytes = {0};
            QVERIFY(LocalRecordFiles::write(recordData(), s));
        }
        BackupList list;
        list.on_tbn_refresh_clicked();
        for (int column : {0, 4}) {
            // The same order is expected for column 0 (name) and column 4 (size).
            list.model()->sort(column, Qt::AscendingOrder);
            // The size reads with its unit (none of these copies is whole: what the PC holds
            // first) and still sorts by its number.
            const QString held = column == 4 ? QStringLiteral("0 MB / ") : QString();
            const QString unit = column == 4 ? QStringLiteral(" MB") : QString();
            QCOMPARE((QStringList{cell(list, 0, column), cell(list, 1, column), cell(list, 2, column)}),
                     (QStringList{held + "9" + unit, held + "10" + unit, held + "100" + unit}));
        }
    }

    void selectionGivesTheIdAndDeselectionZero()
    {
        for (quint32 name : {1700000001u, 1700000002u}) {
            StoredRecord s;
            s.name = name;
            s.cardBytes = {0};
            QVERIFY(LocalRecordFiles::write(recordData(), s));
        }
        BackupList list;
        list.on_tbn_refresh_clicked();
        selectRow(list, rowOf(list, 1700000002));
        QCOMPARE(list.selectedId(), 1700000002u);
        auto* view = child<QTableView>(list, "tabel_local");
        // Clearing the selection keeps a valid current index, and selectedId still reads 0. It
        // goes by the selected rows, not by the current index.
        view->clearSelection();
        QVERIFY(view->selectionModel()->currentIndex().isValid());
        QCOMPARE(list.selectedId(), 0u);
    }

    void deleteAsksAndRemovesOnlyThatRecord_data()
    {
        QTest::addColumn<bool>("select");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("removed");
        // The question shows both the name as a timestamp string and the number, so the user can
        // match either column.
        const QString question = QStringLiteral("是否删除本地记录？\n记录名：20231114221322\n记录编号：1700000002");
        QTest::newRow("confirmed") << true << 0 << question << true;
        QTest::newRow("cancelled") << true << 1 << question << false;
        // An answer of -1 means the box was closed without a button. Like cancel, it removes
        // nothing.
        QTest::newRow("box closed") << true << -1 << question << false;
        QTest::newRow("nothing selected says so and asks nothing")
            << false << 0 << "尚未选择任何本地记录。\n请点选要删除的记录后重试。" << false;
    }
    void deleteAsksAndRemovesOnlyThatRecord()
    {
        QFETCH(bool, select);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(bool, removed);
        // 17000000 is a shorter name that shares a prefix with the others, so deletion must not
        // match names by prefix.
        for (quint32 name : {1700000001u, 1700000002u, 17000000u}) {
            StoredRecord s;
            s.name = name;
            s.sizeMiB = 2;
            s.cardBytes = {2 * kMiB, kMiB};
            QVERIFY(LocalRecordFiles::write(recordData(), s));
        }
        // A side file of the record, and a file of the user's beside the records.
        QVERIFY(QFile(recordData() + QStringLiteral("/1700000002/1700000002.ini")).open(QIODevice::WriteOnly));
        QVERIFY(QFile(recordData() + QStringLiteral("/readme.txt")).open(QIODevice::WriteOnly));
        const QStringList before = LocalRecordFiles::tree(m_base);

        BackupList list;
        list.on_tbn_refresh_clicked();
        QCOMPARE(list.model()->rowCount(), 3);
        if (select)
            selectRow(list, rowOf(list, 1700000002));
        UiTest::DialogRecorder boxes(-1);
        boxes.answers << answer;
        list.on_tbn_deleteRecord_clicked();
        // Exactly one box either way: the confirmation when a row is selected, or the notice when
        // none is.
        QCOMPARE(boxes.requests.size(), 1);
        QCOMPARE(boxes.requests[0].title, select ? QStringLiteral("删除确认") : QStringLiteral("未选择记录"));
        QCOMPARE(boxes.requests[0].text, question);
        QCOMPARE(boxes.requests[0].buttons, (select ? QStringList{"是", "否"} : QStringList{"OK"}));
        // Only the confirmation is marked destructive.
        QCOMPARE(boxes.requests[0].destructive, select);

        QStringList expected = before;
        if (removed) {
            // Keeps every path outside RecordData/1700000002/. The five entries removed are the
            // folder itself, its info file, two data files and the side .ini.
            expected = before.filter(QRegularExpression(QStringLiteral("^(?!.*RecordData/1700000002/)")));
            QCOMPARE(expected.size(), before.size() - 5);
            QCOMPARE(list.model()->rowCount(), 2);
            QCOMPARE(rowOf(list, 1700000002), -1);
        } else {
            QCOMPARE(list.model()->rowCount(), 3);
        }
        QCOMPARE(LocalRecordFiles::tree(m_base), expected);
    }

    // Rows come from WidgetInput: one closes with Escape, the other by the window's own close.
    void showRefreshesAndCloseTellsTheRecordManager_data() { WidgetInput::addClosingRows(); }
    void showRefreshesAndCloseTellsTheRecordManager()
    {
        QFETCH(bool, escape);
        BackupList list;
        StoredRecord s;
        s.name = 1700000001;
        s.cardBytes = {0};
        // Written after the list is built but before it is shown: the row can only appear through
        // the refresh that showing performs.
        QVERIFY(LocalRecordFiles::write(recordData(), s));
        QSignalSpy closed(&list, &BackupList::closed);
        list.show();
        QCOMPARE(list.model()->rowCount(), 1);
        QVERIFY(WidgetInput::closeByHand(&list, list.findChild<QTableView*>(), escape));
        QVERIFY(!list.isVisible());
        QCOMPARE(closed.count(), 1);

        s.name = 1700000002;
        QVERIFY(LocalRecordFiles::write(recordData(), s));
        list.show();
        // A second show refreshes again and picks up the record written while the window was
        // hidden.
        QCOMPARE(list.model()->rowCount(), 2);
        list.close();
        // closed is emitted on each close, however it was closed.
        QCOMPARE(closed.count(), 2);
    }

    void importButtonSwitchesToRecordImport()
    {
        BackupList list;
        list.show();
        QSignalSpy closed(&list, &BackupList::closed);
        QTest::mouseClick(child<QPushButton>(list, "pushButton_import"), Qt::LeftButton);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!list.isVisible());
        QVERIFY(RecordImport::Instance()->isVisible());
        QCOMPARE(RecordImport::Instance()->objectName(), QStringLiteral("RecordImport"));
        // RecordImport is a single shared instance. It is hidden here so later tests do not start
        // with it open.
        RecordImport::Instance()->hide();
    }

    void openFolderHandsTheRecordFolderToTheDesktop()
    {
        UrlCatcher catcher;
        // File URLs are routed to the catcher's open slot instead of the desktop, so nothing is
        // really opened. The handler is removed again straight after the click.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        BackupList list;
        list.on_tbn_refresh_clicked();
        QTest::mouseClick(child<QPushButton>(list, "pushButton"), Qt::LeftButton);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(catcher.urls.size(), 1);
        QVERIFY(catcher.urls[0].isLocalFile());
        // The folder handed over is the device's RecordData folder, not the base shown when the
        // list opened.
        QCOMPARE(catcher.urls[0].toLocalFile(), recordData());
    }

    void downloadChecksChannelsThenCompleteness_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bands");
        QTest::addColumn<bool>("singleBit");
        QTest::addColumn<bool>("singleChannel");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("shown");

        // Shown when the record has more bands than the device has channels, with the choice to
        // continue or cancel.
        const QString more = QStringLiteral("当前记录包含通道大于设备通道，若继续下载将丢弃超出设备通道数的频点");
        // What the record has, what the instrument needs, what can be done.
        const auto refused = [](int bands, int channels, int least, bool each) {
            return QStringLiteral("记录 20231114221330 有 %1 个频段，设备有 %2 个通道，无法下载。\n")
                       .arg(bands)
                       .arg(channels)
                 + (each ? QStringLiteral("8 Bit 的记录须每个通道各有一个频段，本设备需要 %1 个。\n")
                         : QStringLiteral("8 Bit 的记录在本设备上至少需要 %1 个频段。\n"))
                       .arg(least)
                 + QStringLiteral("本地副本不受影响")
                 + (bands > 0 ? QStringLiteral("，可下载到通道数为 %1 的设备").arg(bands) : QString())
                 + QStringLiteral("；要在本设备上回放，请在采集设置中为至少 %1 个通道选择频段后重新采集。").arg(least);
        };
        const QString incomplete = QStringLiteral("当前记录本地数据不完整，无法下载!!!\n"
                                                  "采集卡 2：数据文件只有 1 MB，应有 2 MB，缺 1 MB");
        // Each row passes the band check or is refused by it. A passing row then always fails
        // completeness, because card 2 holds 1 of its 2 MiB.
        QTest::newRow("C=4 F=4") << 4 << 4 << false << false << QList<int>{} << QStringList{incomplete};
        // Four channels take two bands only when singleBits is set. The "neither" row below is
        // refused and needs four bands.
        QTest::newRow("C=4 F=2 single bit") << 4 << 2 << true << false << QList<int>{} << QStringList{incomplete};
        QTest::newRow("C=4 F=2 neither") << 4 << 2 << false << false << QList<int>{}
                                         << QStringList{refused(2, 4, 4, true)};
        // Single channel on four channels needs at least two bands, so one is refused. On three
        // channels, two bands pass.
        QTest::newRow("C=4 F=1 single channel")
            << 4 << 1 << false << true << QList<int>{} << QStringList{refused(1, 4, 2, false)};
        QTest::newRow("C=3 F=2 single channel") << 3 << 2 << false << true << QList<int>{} << QStringList{incomplete};
        QTest::newRow("C=3 F=2 single bit") << 3 << 2 << true << false << QList<int>{} << QStringList{incomplete};
        QTest::newRow("C=3 F=2 neither") << 3 << 2 << false << false << QList<int>{}
                                         << QStringList{refused(2, 3, 3, true)};
        QTest::newRow("C=1 F=0 single bit")
            << 1 << 0 << true << false << QList<int>{} << QStringList{refused(0, 1, 1, false)};
        // Three bands on two channels warns first. Continuing goes on to the completeness check;
        // cancelling or closing the box stops there.
        QTest::newRow("C=2 F=3 continued")
            << 2 << 3 << false << false << QList<int>{0} << QStringList{more, incomplete};
        QTest::newRow("C=2 F=3 cancelled") << 2 << 3 << false << false << QList<int>{1} << QStringList{more};
        QTest::newRow("C=2 F=3 box closed") << 2 << 3 << false << false << QList<int>{-1} << QStringList{more};
    }
    void downloadChecksChannelsThenCompleteness()
    {
        QFETCH(int, channels);
        QFETCH(int, bands);
        QFETCH(bool, singleBit);
        QFETCH(bool, singleChannel);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, shown);
        QVERIFY(reportDevice(channels));
        // Must come after reportDevice, because init resets it and the check reads it when the
        // button is pressed.
        ConfigSetting::instance()->SetInit(ConfigKey::DebugSingleChannel, singleChannel);
        if (singleBit)
            pm()->singleBits = {2, 8};

        StoredRecord s;
        s.name = 1700000010;
        s.sizeMiB = 4;
        s.bit = 8;
        // Band ids cycle through 1 to 4, so every band has a name in the table.
        for (int i = 0; i < bands; ++i)
            s.bands << 1 + i % 4;
        s.cardBytes = {2 * kMiB, kMiB}; // one MiB short
        BackupList list;
        listAndSelect(list, s);
        const QStringList before = LocalRecordFiles::tree(m_base);
        // Snapshot of the info file, to show that a refused download rewrites nothing.
        const QByteArray info = LocalRecordFiles::readAll(infoFile(s.name));
        QSignalSpy starting(&list, &BackupList::StartingDownload);

        UiTest::DialogRecorder boxes(-1);
        boxes.answers = answers;
        list.on_pbt_ok_clicked();
        QCOMPARE(boxes.texts(), shown);
        for (const auto& r : boxes.requests) {
            QCOMPARE(r.parent, &list);
            // Only the channel warning, first of two boxes, has its own icon and buttons: continue
            // by default, and an escape index of -1.
            if (r.text == shown.first() && shown.size() == 2) {
                QCOMPARE(r.icon, QMessageBox::Warning);
                QCOMPARE(r.buttons, (QStringList{"继续下载", "取消"}));
                QCOMPARE(r.defaultIndex, 0);
                QCOMPARE(r.escapeIndex, -1);
            } else {
                QCOMPARE(r.title, QStringLiteral("下载"));
            }
        }
        // The state label reads as a failed start only when completeness was the last box. A
        // refusal or cancel at the band check leaves the refresh's state.
        QCOMPARE(child<QLabel>(list, "lab_state")->text(),
                 shown.last().startsWith(QStringLiteral("当前记录本地数据不完整"))
                     ? QStringLiteral("启动下载失败")
                     : QStringLiteral("本地记录查找完毕"));
        // No row reaches the point of announcing a start or of sending anything to the instrument.
        QCOMPARE(starting.count(), 0);
        QCOMPARE(LocalRecordFiles::tree(m_base), before);
        QCOMPARE(LocalRecordFiles::readAll(infoFile(s.name)), info);
        QVERIFY(newStarts().isEmpty());
    }

    void downloadRefusesWithoutAFittingSelection()
    {
        StoredRecord s;
        s.name = 1700000011;
        s.cardBytes = {0};
        QVERIFY(LocalRecordFiles::write(recordData(), s));
        BackupList list;
        list.on_tbn_refresh_clicked();
        UiTest::DialogRecorder boxes(-1);
        list.on_pbt_ok_clicked();
        QCOMPARE(boxes.texts(), QStringList{"未选择需要下载的记录"});
        QCOMPARE(boxes.requests[0].buttons, QStringList{"Ok"});
    }

    void completenessIsByTheByte_data()
    {
        QTest::addColumn<qint64>("card0");
        QTest::addColumn<qint64>("card1");
        QTest::addColumn<bool>("complete");
        // Each card's file against its share of the record, 5 MiB: a download sends no byte a
        // file lacks.
        QTest::addColumn<QString>("told");
        const QString incomplete = QStringLiteral("当前记录本地数据不完整，无法下载!!!");
        // A 10 MiB record on two cards gives each card a 5 MiB share. Card 2 lacking one byte
        // reads 5.000 MB with three decimals, and the shortfall is given in bytes.
        QTest::newRow("one byte short") << 5 * kMiB << 5 * kMiB - 1 << false
                                        << incomplete
                                               + QStringLiteral(
                                                   "\n采集卡 2：数据文件只有 5.000 MB，应有 5 MB，缺 1 Byte");
        QTest::newRow("exactly the size") << 5 * kMiB << 5 * kMiB << true << QString();
        // 2 + 8 MiB equals the full 10 MiB, but card 1 holds 2 of its 5 MiB share and the check is
        // per card.
        QTest::newRow("the size in all, a card short of its share")
            << 2 * kMiB << 8 * kMiB << false
            << incomplete + QStringLiteral("\n采集卡 1：数据文件只有 2 MB，应有 5 MB，缺 3 MB");
    }
    void completenessIsByTheByte()
    {
        QFETCH(qint64, card0);
        QFETCH(qint64, card1);
        QFETCH(bool, complete);
        QFETCH(QString, told);
        StoredRecord s = LocalRecordFiles::copyOf(1700000012, 10, {1, 2, 3, 4}, {card0, card1});
        // This start time is what the question quotes as the original recording's.
        s.startTime = 1690000000;
        BackupList list;
        listAndSelect(list, s);
        // On the instrument already: a complete record comes to the question, cancelled here.
        RecordEx there;
        there.SetRecordValue(QStringLiteral("Name"), s.name);
        RecordAssist::instance()->Records << there;
        const QByteArray info = LocalRecordFiles::readAll(infoFile(s.name));
        UiTest::DialogRecorder boxes(-1);
        boxes.answers << 1;
        list.on_pbt_ok_clicked();
        if (complete) {
            QCOMPARE(boxes.requests.size(), 1);
            // It names the new record's name and keeps the recording's start time; Return cancels.
            // No list was read from an instrument here: it may be there, not it is.
            QVERIFY(boxes.requests[0].text.startsWith(QStringLiteral("设备记录列表尚未获取，设备上可能已有该记录")));
            QVERIFY(boxes.requests[0].text.contains(QStringLiteral("新记录的记录名为当前时间（约 20")));
            QVERIFY(boxes.requests[0].text.contains(QStringLiteral("开始时间仍为原记录的 2023-07-22 04:26:40")));
            QCOMPARE(boxes.requests[0].title, QStringLiteral("下载确认"));
            QCOMPARE(boxes.requests[0].buttons, (QStringList{"作为新记录下载", "取消下载"}));
            QCOMPARE(boxes.requests[0].escapeIndex, 1);
        } else {
            QCOMPARE(boxes.texts(), QStringList{told});
        }
        // Neither cancelling nor refusing touches the info file or starts a transfer.
        QCOMPARE(LocalRecordFiles::readAll(infoFile(s.name)), info);
        QVERIFY(newStarts().isEmpty());
    }

    // Through the simulated instrument, which lists what it took whole under the id it was sent.
    void completeRecordGoesToTheInstrumentFromBlockZero_data()
    {
        // listState: "fetched" has the list read after the link came up, "unknown" drops the link
        // after reading, and "fetching" has a new read in flight when the button is pressed.
        QTest::addColumn<bool>("onInstrument");
        QTest::addColumn<QString>("listState");
        QTest::addColumn<quint32>("earlierNewName");
        QTest::addColumn<bool>("asNew");
        QTest::newRow("record the instrument lacks") << false << "fetched" << 0u << false;
        QTest::newRow("record on the instrument, as a new record beside it") << true << "fetched" << 0u << true;
        QTest::newRow("list not fetched since the link came up: asked, as new") << false << "unknown" << 0u << true;
        QTest::newRow("list being fetched: asked, as new") << false << "fetching" << 0u << true;
        // An earlier as-new name in the copy is not reused: a plain download goes under the
        // record's own number.
        QTest::newRow("plain download after an earlier as new goes under its own number")
            << false << "fetched" << 1700000099u << false;
    }
    void completeRecordGoesToTheInstrumentFromBlockZero()
    {
        QFETCH(bool, onInstrument);
        QFETCH(QString, listState);
        QFETCH(quint32, earlierNewName);
        QFETCH(bool, asNew);
        constexpr quint32 kName = 1700000020;
        // The simulated cards check the blocks they receive against the blocks this record would
        // produce.
        m_sim->handler<TransferHandler>()->blocksFromRecord = true;
        // Seeds the simulated instrument with one record of this name, or with none.
        m_sim->handler<RecordHandler>()->seed(int(onInstrument), kName);
        QSignalSpy listed(RecordAssist::instance(), &RecordAssist::RecordListReady);
        RecordAssist::instance()->SeachRecord();
        QVERIFY(UiTest::waitCount(listed, 1));
        if (listState == QLatin1String("unknown")) {
            QSignalSpy link(pm(), &ProtocolManager::NetSuccess);
            // Two NetSuccess signals are waited for: the connection coming up again clears what
            // the list knew of the instrument's records.
            m_sim->closeConnection();
            QVERIFY(UiTest::waitCount(link, 2));
        }
        StoredRecord s = LocalRecordFiles::copyOf(kName, 8, {1, 2, 3, 4}, {4 * kMiB, 4 * kMiB});
        // A half-finished earlier download that must not be resumed: the new start goes from block
        // zero.
        s.downloaded = 2 * kMiB; // half of an earlier download
        s.downloadName = earlierNewName;
        QVERIFY(LocalRecordFiles::write(recordData(), s));
        for (int card = 0; card < 2; ++card) {
            // Each card's file holds two real 2 MiB blocks, 4 MiB in all, matching the 4 MiB per
            // card the copy declares.
            QFile data(recordData() + QStringLiteral("/%1/%1_%2.wdd").arg(kName).arg(card));
            QVERIFY(data.open(QIODevice::WriteOnly | QIODevice::Truncate));
            for (quint32 n = 0; n < 2; ++n)
                QCOMPARE(data.write(CardDataChannel::block(kName, card, n, 2)), 2 * kMiB);
        }
        BackupList list;
        // Showing refreshes the list, so no explicit refresh is needed before looking up the row.
        list.show();
        const int row = rowOf(list, kName);
        QVERIFY(row >= 0);
        selectRow(list, row);
        QSignalSpy starting(&list, &BackupList::StartingDownload);
        QSignalSpy closed(&list, &BackupList::closed);
        auto* transfer = m_sim->handler<TransferHandler>();
        // The file is written before the start is announced, and both before the instrument hears of it.
        QByteArray atStart;
        // Runs when the start is announced. It checks that no start has reached the simulator yet
        // and captures the info file as it was written for this download.
        connect(&list, &BackupList::StartingDownload, this, [&] {
            QVERIFY(newStarts().isEmpty());
            atStart = LocalRecordFiles::readAll(infoFile(kName));
        });
        UiTest::DialogRecorder boxes(-1);
        // Answer 0 picks "as new" when the question is asked. Rows with no question never read it.
        boxes.answers << 0;
        if (listState == QLatin1String("fetching"))
            RecordAssist::instance()->SeachRecord();
        list.on_pbt_ok_clicked();
        QCOMPARE(boxes.requests.size(), int(asNew));
        QCOMPARE(starting.count(), 1);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!list.isVisible());
        // Download totals are zeroed for the whole record and for each card. The record's own name
        // is kept, and a DownloadName key exists only for an as-new download.
        const QMemorySetting written(atStart);
        QCOMPARE(written.getSectionValue("LocalData", "TotalDownoadedSize").toString(), QStringLiteral("0"));
        QCOMPARE(written.getSectionValue("Record", "Name").toUInt(), kName);
        const quint32 target = asNew ? written.getSectionValue("Record", "DownloadName").toUInt() : kName;
        QCOMPARE(written.existSectionKey("Record", "DownloadName"), asNew);
        for (const char* card : {"Card0", "Card1"}) {
            QCOMPARE(written.getSectionValue(card, "DownloadSize").toString(), QStringLiteral("0"));
            QCOMPARE(written.getSectionValue(card, "DownloadNum").toString(), QStringLiteral("0"));
        }

        QVERIFY(waitIdle());
        // One start per card, each under the target name and flagged as a fresh start.
        QCOMPARE(newStarts().size(), 2);
        for (const auto& start : newStarts()) {
            QCOMPARE(start.name, target);
            QVERIFY(start.freshStart);
        }
        for (int card = 1; card <= 2; ++card) {
            QVERIFY(transfer->channel(card));
            // The PC may be done before the card has read the last answer.
            QTRY_VERIFY_WITH_TIMEOUT(transfer->channel(card)->finished(), TestTime::ms(15000));
            // Each channel was first asked for block 0 and moved both blocks with no bad bytes.
            QCOMPARE(transfer->channel(card)->firstRequested(), 0u);
            QCOMPARE(transfer->channel(card)->blocksMoved(), 2u);
            QCOMPARE(transfer->channel(card)->badBytes(), 0ull);
        }
        // One record more; a copy sent as new leaves the record it copies.
        QTRY_COMPARE(m_sim->handler<RecordHandler>()->records().size(), 1 + int(onInstrument));
        QVERIFY(m_sim->handler<RecordHandler>()->find(target));
        // kName is on the instrument if it was seeded there, or if the download went under that
        // name.
        QCOMPARE(bool(m_sim->handler<RecordHandler>()->find(kName)), onInstrument || !asNew);
    }

    void recordOnTheInstrumentGoesAsANewRecord()
    {
        constexpr quint32 kName = 1700000030;
        StoredRecord s = LocalRecordFiles::copyOf(kName, 4, {1, 2, 3, 4}, {2 * kMiB, 2 * kMiB});
        BackupList list;
        listAndSelect(list, s);
        RecordEx there;
        there.SetRecordValue(QStringLiteral("Name"), kName);
        RecordAssist::instance()->Records << there;
        // Only the name the instrument is told matters here; the bytes are checked elsewhere.
        const QStringList before = LocalRecordFiles::tree(m_base);

        UiTest::DialogRecorder boxes(-1);
        boxes.answers << 0;
        // The new name is a current time in seconds, so it is bounded by clock readings taken on
        // either side of the click.
        const uint from = uint(QDateTime::currentSecsSinceEpoch());
        list.on_pbt_ok_clicked();
        const uint to = uint(QDateTime::currentSecsSinceEpoch());
        QCOMPARE(boxes.requests.size(), 1);
        const QMemorySetting written(LocalRecordFiles::readAll(infoFile(kName)));
        const uint downloadName = written.getSectionValue("Record", "DownloadName").toUInt();
        QVERIFY(downloadName >= from && downloadName <= to);
        QCOMPARE(written.getSectionValue("Record", "Name").toUInt(), kName);
        // Choosing "as new" only writes DownloadName into the existing info file: no folder or
        // file is added or renamed.
        QCOMPARE(LocalRecordFiles::tree(m_base), before); // same folder, same files
        QVERIFY(waitIdle());
        QVERIFY(!newStarts().isEmpty());
        // The instrument is told the new name, not kName.
        QCOMPARE(newStarts().first().name, downloadName);
    }

    void recordWithoutCardsIsStillWrittenAndHandedOn()
    {
        constexpr quint32 kName = 1700000040;
        StoredRecord s;
        s.name = kName;
        // Zero size and no card bytes: a record with no cards at all.
        s.sizeMiB = 0;
        s.bands = {1, 2, 3, 4};
        // The instrument's list, fetched, lacks it: no question.
        QSignalSpy listed(RecordAssist::instance(), &RecordAssist::RecordListReady);
        RecordAssist::instance()->SeachRecord();
        QVERIFY(UiTest::waitCount(listed, 1));
        BackupList list;
        listAndSelect(list, s);
        QSignalSpy starting(&list, &BackupList::StartingDownload);
        // Deleting the info file after listing shows that the download writes it again from the
        // copy held in the list.
        QFile::remove(infoFile(kName));
        // The refreshed copy is what goes out; the file comes back from it.
        UiTest::DialogRecorder boxes(-1);
        list.on_pbt_ok_clicked();
        QVERIFY(boxes.requests.isEmpty());
        QCOMPARE(starting.count(), 1);
        const QMemorySetting written(LocalRecordFiles::readAll(infoFile(kName)));
        QCOMPARE(written.getSectionValue("Record", "Name").toUInt(), kName);
        // The rewritten file has zero boards and no card sections.
        QCOMPARE(written.getSectionValue("LocalData", "NumOfBoards").toInt(), 0);
        QVERIFY(!written.existSection("Card0"));
        QVERIFY(!list.isVisible());
        // With no cards, the download is announced and the window closes, but no transfer start
        // reaches the instrument.
        QVERIFY(newStarts().isEmpty());
    }
};

// Generates main(), which builds the application the widgets need and runs every private slot
// above in order.
QTEST_MAIN(tst_BackupList)
#include "tst_BackupList.moc"
