/*
 * Checks the record backup list when no instrument has connected. Each case writes record stores
 * under a temporary data path with LocalRecordFiles, builds a fresh BackupList and calls its
 * refresh slot directly. It then checks the state label, the model's rows and columns, the chosen
 * device folder and whether downloading is refused. initTestCase sets the data path once and
 * confirms the channel count is 0. init wipes and recreates the data folder before every case, so
 * one case's stores never become another case's first device folder.
 */
#include "LocalRecordFiles.h"

#include <UiTestSupport.h>

#include <AppPaths.h>
#include <BackupList.h>
#include <ConfigSetting.h>
#include <ProtocolManager.h>
#include <StandardMessageBox.h>

#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include <memory>

using LocalRecordFiles::kMiB;
using LocalRecordFiles::StoredRecord;

// The backup list before any instrument has reported itself: no device identifier, channel
// count 0. Nothing in this executable connects.
class tst_BackupListOffline : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestAppDir> m_app;
    // The data path under the temporary application root; every case but the empty-path one writes
    // its stores beneath it.
    QString m_base;

    // Finds the status label by object name; findChild yields null if no child has that name.
    static QString state(BackupList& list) { return list.findChild<QLabel*>(QStringLiteral("lab_state"))->text(); }

private slots:
    void initTestCase()
    {
        // Kept as a member for the whole run, because m_base is derived from its root.
        m_app = std::make_unique<TestAppDir>();
        m_base = m_app->root() + QStringLiteral("/data");
        ConfigSetting::instance()->SetInit(ConfigKey::DataSavePath, m_base);
        // Precondition for every case: no device information has arrived, so the channel count is
        // zero.
        QCOMPARE(int(ProtocolManager::instance()->deviceInfo().ChannelNum), 0);
    }
    void init()
    {
        // Cleared so folders such as BBB, CCC or DEV written by an earlier case cannot be picked
        // up by this one.
        QDir(m_base).removeRecursively();
        QVERIFY(QDir().mkpath(m_base));
        // Set again because emptyDataPathReadsBelowTheApplicationDirectory leaves the path empty.
        ConfigSetting::instance()->SetInit(ConfigKey::DataSavePath, m_base);
    }

    void noStoreFolderAnywhereFails()
    {
        // Only a folder with no RecordData store exists, so the refresh must fail with no rows and
        // no band columns, just the fixed ones plus three more.
        QVERIFY(QDir().mkpath(m_base + QStringLiteral("/AAA/Other")));
        BackupList list;
        list.on_tbn_refresh_clicked();
        QCOMPARE(state(list), QStringLiteral("刷新失败，请连接设备后重试"));
        QCOMPARE(list.model()->rowCount(), 0);
        QCOMPARE(list.model()->columnCount(), BackupList::kFixedColumns + 3);
        // Nothing is made while no instrument names its folder.
        QCOMPARE(LocalRecordFiles::tree(m_base), (QStringList{"AAA/", "AAA/Other/"}));
    }

    void firstDeviceFolderWithAStoreIsRead()
    {
        // AAA comes before BBB by name but holds no store, so it is passed over; BBB is the first
        // folder with one, and its two records give the two rows.
        QVERIFY(QDir().mkpath(m_base + QStringLiteral("/AAA")));
        StoredRecord b;
        b.name = 1700000001;
        b.bands = {1, 2, 3};
        b.cardBytes = {0};
        QVERIFY(LocalRecordFiles::write(m_base + QStringLiteral("/BBB/RecordData"), b));
        // b2 is a copy of b with one band, so the widest record in BBB still has three bands.
        StoredRecord b2 = b;
        b2.name = 1700000002;
        b2.bands = {1};
        QVERIFY(LocalRecordFiles::write(m_base + QStringLiteral("/BBB/RecordData"), b2));
        // c has six bands but lives in CCC; the expected column count proves only the chosen
        // folder's records size the band columns.
        StoredRecord c = b;
        c.name = 1700000003;
        c.bands = {1, 2, 3, 4, 1, 2};
        QVERIFY(LocalRecordFiles::write(m_base + QStringLiteral("/CCC/RecordData"), c));

        BackupList list;
        list.on_tbn_refresh_clicked();
        QCOMPARE(state(list), QStringLiteral("本地记录查找完毕"));
        QCOMPARE(list.model()->rowCount(), 2);
        QCOMPARE(list.deviceFolder(), m_base + QStringLiteral("/BBB"));
        QCOMPARE(list.findChild<QLabel*>(QStringLiteral("label_BackupPath"))->text(),
                 QDir::toNativeSeparators(m_base + QStringLiteral("/BBB")));
        // Band columns from the record with the most bands.
        QCOMPARE(list.model()->columnCount(), BackupList::kFixedColumns + 3 + 3);
        // Band columns start at kFixedColumns, so index 9 holds the third band's header only while
        // kFixedColumns + 2 equals 9.
        QCOMPARE(list.model()->headerData(9, Qt::Horizontal).toString(), QStringLiteral("频段3"));
    }

    void theCopiesNameTheirBandsWithoutAnInstrument_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("names kept with the copy") << QStringList{"GPS L1", "BDS B1I", "GLONASS G1", "Galileo E5b"}
                                                  << QStringList{"GPS L1", "BDS B1I", "GLONASS G1", "Galileo E5b"};
        // An older copy holds band numbers only: none of them is said to be unsupported.
        QTest::newRow("older copy without names")
            << QStringList{} << QStringList{"频段编号 1", "频段编号 2", "频段编号 3", "频段编号 4"};
        // An empty name counts as unnamed, and the fourth band has no stored name at all; both
        // fall back to their band numbers.
        QTest::newRow("some named") << QStringList{"GPS L1", "", "GLONASS G1"}
                                    << QStringList{"GPS L1", "频段编号 2", "GLONASS G1", "频段编号 4"};
    }
    void theCopiesNameTheirBandsWithoutAnInstrument()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, shown);
        // Precondition: the instrument's band list is empty, so cell text can only come from the
        // stored names or the band-number fallback.
        QVERIFY(ProtocolManager::instance()->freqBands.isEmpty());
        StoredRecord s;
        s.name = 1700000006;
        s.startTime = 1700000000;
        // 65 seconds is expected to show as 00:01:05.
        s.duration = 65;
        // 896 MiB with nothing downloaded yet is expected to show as "0 MB / 896 MB".
        s.sizeMiB = 896;
        s.bands = {1, 2, 3, 4};
        s.bandNames = stored;
        s.cardBytes = {0};
        QVERIFY(LocalRecordFiles::write(m_base + QStringLiteral("/DEV/RecordData"), s));
        BackupList list;
        list.on_tbn_refresh_clicked();
        QCOMPARE(list.model()->rowCount(), 1);
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << list.model()->index(0, BackupList::kFixedColumns + c).data().toString();
        QCOMPARE(cells, shown);
        // Times and size from the record's own information, link or none.
        QCOMPARE(list.model()->index(0, 3).data().toString(), QStringLiteral("00:01:05"));
        QCOMPARE(list.model()->index(0, 4).data().toString(), QStringLiteral("0 MB / 896 MB"));
        // The expected start time is formatted with QDateTime in local time, so the check holds in
        // any time zone.
        QCOMPARE(list.model()->index(0, 2).data().toString(),
                 QDateTime::fromSecsSinceEpoch(s.startTime).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        // Sending a copy back is what needs the instrument: off from the first frame, saying why.
        QVERIFY(!list.findChild<QPushButton*>(QStringLiteral("pbt_ok"))->isEnabled());
        QCOMPARE(list.findChild<QLabel*>(QStringLiteral("lab_downloadReason"))->text(),
                 QStringLiteral("设备未连接，无法下载"));
    }

    void emptyDataPathReadsBelowTheApplicationDirectory()
    {
        // With an empty data path, the store is expected below the application directory instead.
        ConfigSetting::instance()->SetInit(ConfigKey::DataSavePath, QString());
        StoredRecord s;
        s.name = 1700000004;
        s.cardBytes = {0};
        QVERIFY(LocalRecordFiles::write(AppPaths::applicationDir() + QStringLiteral("/DEV/RecordData"), s));
        BackupList list;
        list.on_tbn_refresh_clicked();
        QCOMPARE(list.model()->rowCount(), 1);
        QCOMPARE(list.deviceFolder(), AppPaths::applicationDir() + QStringLiteral("/DEV"));
        // Removed here because init only clears m_base, not the application directory.
        QVERIFY(QDir(AppPaths::applicationDir() + QStringLiteral("/DEV")).removeRecursively());
    }

    void withoutChannelsABandedRecordAsksToContinue_data()
    {
        QTest::addColumn<QList<int>>("bands");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("one band") << QList<int>{1}
                                  << QStringList{"当前记录包含通道大于设备通道，若继续下载将丢弃超出设备通道数的频点"};
        // With no bands, the channel question is skipped. The one card holds kMiB bytes against a
        // 2 MiB record, so the completeness check reports 1 MB of 2 MB, 1 MB short.
        QTest::newRow("no band passes to the completeness check")
            << QList<int>{}
            << QStringList{"当前记录本地数据不完整，无法下载!!!\n采集卡 1：数据文件只有 1 MB，应有 2 MB，缺 1 MB"};
    }
    void withoutChannelsABandedRecordAsksToContinue()
    {
        QFETCH(QList<int>, bands);
        QFETCH(QStringList, shown);
        StoredRecord s;
        s.name = 1700000005;
        s.sizeMiB = 2;
        s.bands = bands;
        s.cardBytes = {kMiB};
        QVERIFY(LocalRecordFiles::write(m_base + QStringLiteral("/DEV/RecordData"), s));
        BackupList list;
        list.on_tbn_refresh_clicked();
        // The row must be selected so that selectedId and the download button act on this record.
        list.findChild<QTableView*>(QStringLiteral("tabel_local"))->selectRow(0);
        QCOMPARE(list.selectedId(), s.name);
        QStringList seen;
        {
            UiTest::DialogRecorder dialogs;
            // Answering with the cancel choice stops at the first question, so the banded row
            // records exactly one text.
            dialogs.answer = 1; // "取消" where there is a choice
            list.on_pbt_ok_clicked();
            // The block ends the recorder's life before the texts are compared.
            seen = dialogs.texts();
        }
        QCOMPARE(seen, shown);
    }
};

// QTEST_MAIN creates the application and runs the private slots in the order they are declared.
QTEST_MAIN(tst_BackupListOffline)
#include "tst_BackupListOffline.moc"
