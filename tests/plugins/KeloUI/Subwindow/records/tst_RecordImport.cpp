/*
 * Qt Test suite for the record-import window, run against a simulated instrument and a local
 * record store. initTestCase starts the store and the simulator and takes a copy of the protocol
 * manager's bit widths and bands. init runs before every test: it wipes the store and the source
 * folder, restores that copy, resets configuration and the free-space hook, and reports four
 * channels on two cards. Each test builds a RecordImport and feeds it files through
 * HandleFileList, the drop target or the file dialog. A DialogRecorder captures message boxes and
 * answers them with scripted button indexes, taken in order. The tests then check the table, the
 * form fields, the record description, the files the copy job writes to the store, and the backup
 * list. A window picks up a new device report only when slot_GetDeviceSettingsFinished is called,
 * so tests set the device before building the window or call that slot afterwards.
 */
#include "LocalRecordFiles.h"

#include <UiTestSupport.h>

#include <AppPaths.h>
#include <BackupList.h>
#include <ConfigSetting.h>
#include <ProtocolManager.h>
#include <RecordImport.h>
#include <RecordImportCopy.h>
#include <StandardMessageBox.h>
#include <TcpConnect.h>
#include <TestTime.h>
#include <WidgetInput.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

#include <ctime>
#include <memory>

using UiTest::child;

using LocalRecordFiles::kMiB;

// Fixture for RecordImport; SimPageTest supplies m_sim, m_app, pm() and the local-store startup
// used below.
class tst_RecordImport : public UiTest::SimPageTest
{
    Q_OBJECT

    QString m_base;
    // Folder where the sample source files are written; init deletes and recreates it before each
    // test.
    QString m_src;
    // These three fields hold the instrument's configuration as read in initTestCase. init writes
    // them back into pm() because recordFieldsFromTheFiles clears bitNames.
    QMap<uchar, QString> m_bitNames;
    QVector<uchar> m_singleBits;
    QMap<uint, FreqBand> m_bands;

    // The instrument reports this many channels and collection cards.
    bool device(int channels, int cards)
    {
        // Channels are stored as quint8, so only counts from 0 to 255 reach the simulator
        // unchanged.
        m_sim->profile().channels = quint8(channels);
        QList<DeviceProfile::Board> boards;
        // Each card copies the first board of a default profile, so cards = 0 leaves the board
        // list empty and the window sees no card count.
        for (int i = 0; i < cards; ++i)
            boards << DeviceProfile().boards.first();
        m_sim->profile().boards = boards;
        // Returns true only when the fetch succeeds and the reported board count matches; every
        // caller wraps this in QVERIFY.
        return UiTest::fetchDeviceInfo() && pm()->deviceInfo().BoardNum == cards;
    }
    // A sample file of `bytes` bytes; content only for small ones, sparse otherwise.
    QString file(const QString& name, qint64 bytes, bool content = false)
    {
        // Returns the full path under m_src; an empty string means the file could not be opened
        // for writing.
        const QString path = m_src + QLatin1Char('/') + name;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        if (content) {
            // The content is built in one QByteArray whose size is cast to int, so only small
            // files are written this way. Large files use the sparse path below.
            QByteArray b(int(bytes), Qt::Uninitialized);
            for (int i = 0; i < b.size(); ++i)
                b[i] = char((i * 37 + name.size()) & 0xFF);
            f.write(b);
        } else {
            // resize sets the length without writing data, which keeps multi-GiB test files cheap
            // to create.
            f.resize(bytes);
        }
        return path;
    }
    // Returns the combo box set as the cell widget at (row, column). qobject_cast yields null
    // where that cell holds no combo.
    static QComboBox* cell(RecordImport& w, int row, int column)
    {
        return qobject_cast<QComboBox*>(child<QTableWidget>(w, "tableWidget")->cellWidget(row, column));
    }
    // Band slot `slot` of a row sits in column FirstBandColumn + slot. The result reads, for
    // example, "off:NONE" for a disabled slot showing NONE.
    static QString slotState(RecordImport& w, int row, int slot)
    {
        QComboBox* c = cell(w, row, RecordImport::FirstBandColumn + slot);
        return (c->isEnabled() ? QStringLiteral("on:") : QStringLiteral("off:")) + c->currentText();
    }
    static void selectBit(RecordImport& w, int code)
    {
        auto* bits = child<QComboBox>(w, "comboBox_bitwide");
        // findData returns -1 for a width the combo does not offer, which leaves the combo with no
        // selection.
        bits->setCurrentIndex(bits->findData(code));
    }
    static void setName(RecordImport& w, const QString& name)
    {
        // The manual radio button has to be checked first; otherwise the automatic name timer
        // keeps overwriting the typed number.
        child<QRadioButton>(w, "radioButton_manual")->setChecked(true);
        child<QLineEdit>(w, "lineEdit_record_name")->setText(name);
    }
    // The folder where records of the simulated device are stored inside the local store.
    QString recordData() const { return m_base + QStringLiteral("/KELO-SIM01/RecordData"); }

private slots:
    void initTestCase()
    {
        // startWithLocalStore returns the store's base folder; init wipes it before every test.
        m_base = startWithLocalStore();
        m_src = m_app->root() + QStringLiteral("/src");
        // The backup list listens for the device information from the start, as in the program.
        BackupList::instance();
        QVERIFY(startSim(UiTest::Settings));
        // From the instrument's configuration: bit widths 2 (single), 4 and 8, three bands.
        QCOMPARE(pm()->bitNames.keys(), (QList<uchar>{2, 4, 8}));
        QCOMPARE(pm()->singleBits, (QVector<uchar>{2}));
        QCOMPARE(pm()->freqBands.size(), 3);
        // With bandwidth enabled, the form shows lineEdit_bandwidth filled with "40".
        QVERIFY(pm()->IsBandwidthEnable());
        m_bitNames = pm()->bitNames;
        m_singleBits = pm()->singleBits;
        m_bands = pm()->freqBands;
    }
    // Per-test reset, so the order in which tests run does not change their results.
    void init()
    {
        QDir(m_base).removeRecursively();
        QDir(m_src).removeRecursively();
        QVERIFY(QDir().mkpath(m_base));
        QVERIFY(QDir().mkpath(m_src));
        pm()->bitNames = m_bitNames;
        pm()->singleBits = m_singleBits;
        pm()->freqBands = m_bands;
        // An empty configMode selects the default rate in recordFieldsFromTheFiles; that test sets
        // LEO or FBS.
        ConfigSetting::instance()->configMode = QString();
        ConfigSetting::instance()->SetInit(ConfigKey::DebugSingleChannel, false);
        // Clears any free-space hook set by an earlier test. Tests that reach the space check
        // install their own hook.
        RecordImport::setFreeSpaceForTest(nullptr);
        // The baseline is 4 channels on 2 cards, which gives two band slots per file.
        QVERIFY(device(4, 2));
    }
    // Importing and closing the window both show the backup list, so it is hidden again after each
    // test.
    void cleanup() { BackupList::instance()->hide(); }
    void cleanupTestCase()
    {
        // Disconnects before the simulator is released, so the connection is not left pointing at
        // a destroyed simulator.
        UiTest::disconnect();
        m_sim.reset();
    }

    void formAtStart()
    {
        RecordImport w;
        QCOMPARE(w.objectName(), QStringLiteral("RecordImport"));
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(w.testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(w.windowModality(), Qt::ApplicationModal);
        QVERIFY(child<QRadioButton>(w, "radioButton_auto")->isChecked());
        QVERIFY(w.nameTimerRunning());
        auto* name = child<QLineEdit>(w, "lineEdit_record_name");
        QVERIFY(!name->isEnabled());
        // In automatic mode the name is the current time in seconds since the epoch; up to 2 s of
        // drift is allowed between the window and the check.
        QVERIFY(qAbs(qint64(name->text().toUInt()) - QDateTime::currentSecsSinceEpoch()) <= 2);
        QVERIFY(!child<QLineEdit>(w, "lineEdit_start_time")->isEnabled());
        QVERIFY(!child<QLineEdit>(w, "lineEdit_file_size")->isEnabled());
        // widget_single stays hidden unless DebugSingleChannel is set (see
        // singleChannelBoxKeepsOneBandPerFile).
        QVERIFY(child<QWidget>(w, "widget_single")->isHidden());
        QCOMPARE(child<QProgressBar>(w, "progressBar")->value(), 0);
        auto* bits = child<QComboBox>(w, "comboBox_bitwide");
        QCOMPARE(bits->count(), 3);
        QCOMPARE(bits->itemText(0), QStringLiteral("2bit"));
        QCOMPARE(bits->itemData(2).toInt(), 8);
        QCOMPARE(child<QLineEdit>(w, "lineEdit_bandwidth")->text(), QStringLiteral("40"));
        QVERIFY(!child<QLineEdit>(w, "lineEdit_bandwidth")->isHidden());
        auto* table = child<QTableWidget>(w, "tableWidget");
        // Band columns follow the channel split: 4 channels on 2 cards gives two slot columns
        // after path, size and card.
        QCOMPARE(UiTest::headers(table->model()),
                 (QStringList{"文件路径", "文件大小", "采集卡", "信号频段1", "信号频段2"}));
        QCOMPARE(table->dragDropMode(), QAbstractItemView::DropOnly);

        // The instrument reports again: the header follows, the bands per file take the remainder.
        QVERIFY(device(5, 2));
        // The window re-reads the device only through this slot; without the call the header would
        // keep two band columns.
        w.slot_GetDeviceSettingsFinished();
        QCOMPARE(UiTest::headers(table->model()),
                 (QStringList{"文件路径", "文件大小", "采集卡", "信号频段1", "信号频段2", "信号频段3"}));
        // Worked split: 5 channels over 2 cards is 2 per card. The leftover channel raises the
        // per-file slot count to 3, which adds the sixth column.
        QCOMPARE(w.bandsPerCard(), 2);
        QCOMPARE(w.bandsPerFile(), 3);
        QVERIFY(device(2, 2));
        w.slot_GetDeviceSettingsFinished();
        // 2 channels on 2 cards leaves one slot per file, and its header carries no number.
        QCOMPARE(UiTest::headers(table->model()), (QStringList{"文件路径", "文件大小", "采集卡", "信号频段"}));
    }

    void sizeText_data()
    {
        // Each row gives a byte count and the exact text sizeText must return.
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Written as every size in the program.
        QTest::newRow("500 bytes") << 500ll << "500 Byte";
        QTest::newRow("just below a KB") << 1023ll << "1023 Byte";
        // From 1 KiB upward the size is divided by 1024 per unit and written with three decimals:
        // 1536 / 1024 = 1.5 gives "1.500 KB", and 500000 / 1024 = 488.28125 gives "488.281 KB".
        QTest::newRow("one and a half KB") << 1536ll << "1.500 KB";
        QTest::newRow("a 488 KB file") << 500000ll << "488.281 KB";
        QTest::newRow("3 GiB") << 3 * 1024 * kMiB << "3.000 GB";
        // 5 TiB stays in TB; the unit never steps past it.
        QTest::newRow("TB is the last unit") << 5 * 1024 * 1024 * kMiB << "5.000 TB";
        // Whole MB as a record's size reads, the part of a MB apart: what is cut is read off it.
        QTest::newRow("two and a half MiB") << 5 * kMiB / 2 << "2 MB + 512 KB";
        // 1024 MiB + 1 is written as whole MiB plus the remainder, not in GB: only sizes that are
        // exact multiples of a MiB, like the 3 GiB row, take the three-decimal form.
        QTest::newRow("a GiB and a byte") << 1024 * kMiB + 1 << "1024 MB + 1 Byte";
    }
    void sizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(RecordImport::sizeText(bytes), text);
    }

    void addingFilesChecksEachOne_data()
    {
        QTest::addColumn<int>("cards");
        // Sizes in bytes, one per file, listed in the order they are added.
        QTest::addColumn<QList<qint64>>("sizes"); // -1: a path that does not exist; -2: the first path again
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("shown"); // one message, a line per file refused; %s the folder
        // A path that does not exist is refused on its own, with no size in its line.
        QTest::newRow("missing file") << 2 << QList<qint64>{-1} << 0 << QStringList{"%s/none.dat：文件不存在"};
        QTest::newRow("same path twice") << 2 << QList<qint64>{kMiB, -2} << 1
                                         << QStringList{"%s/0.dat（1 MB）：已在列表中"};
        // 2 MiB and 3 MiB differ in whole MiB, so the second file is refused, and the message
        // gives both sizes.
        QTest::newRow("whole MiB differ")
            << 2 << QList<qint64>{2 * kMiB, 3 * kMiB} << 1
            << QStringList{"%s/1.dat（3 MB）：与已列出的文件（2 MB）大小不同，各采集卡的文件须为相同的整 MB 数"};
        // Accepted: (2 MiB + 1) / MiB = 2 and (3 MiB − 1) / MiB = 2, so both files hold the same
        // whole MiB and only the bytes past that differ.
        QTest::newRow("bytes differ within one MiB")
            << 2 << QList<qint64>{2 * kMiB + 1, 3 * kMiB - 1} << 2 << QStringList{};
        QTest::newRow("more files than cards")
            << 1 << QList<qint64>{kMiB, kMiB} << 1
            << QStringList{"%s/1.dat（1 MB）：列表中已有 1 个文件，与采集卡数量相同，请先清空列表"};
        // A file under 1 MiB gets the too-small message, not the size-mismatch one, even when
        // another file is already listed.
        QTest::newRow("500 KB is too small, not of another size")
            << 2 << QList<qint64>{2 * kMiB, 500 * 1024} << 1
            << QStringList{"%s/1.dat（500 KB）：小于 1 MB，记录按整 MB 计，无法导入"};
        QTest::newRow("two refused files, one message")
            << 2 << QList<qint64>{500 * 1024, 500 * 1024} << 0
            << QStringList{"%s/0.dat（500 KB）：小于 1 MB，记录按整 MB 计，无法导入",
                           "%s/1.dat（500 KB）：小于 1 MB，记录按整 MB 计，无法导入"};
        // With no cards reported, every file is refused for that reason.
        QTest::newRow("cards never reported")
            << 0 << QList<qint64>{kMiB} << 0
            << QStringList{"%s/0.dat（1 MB）：尚未连接过设备：采集卡数量、频段和位宽由设备告知，连接设备后才能导入"};
    }
    void addingFilesChecksEachOne()
    {
        QFETCH(int, cards);
        QFETCH(QList<qint64>, sizes);
        QFETCH(int, rows);
        QFETCH(QStringList, shown);
        // The device is set before the window is built, so the window reads this card count when
        // it is constructed.
        QVERIFY(device(4, cards));
        RecordImport w;
        QStringList paths;
        for (int i = 0; i < sizes.size(); ++i) {
            if (sizes[i] == -1)
                paths << m_src + QStringLiteral("/none.dat");
            else if (sizes[i] == -2)
                paths << paths.first();
            else
                paths << file(QStringLiteral("%1.dat").arg(i), sizes[i]);
        }
        UiTest::DialogRecorder boxes(-1);
        // Refused files are collected and shown together in one box after the whole list has been
        // tried.
        w.HandleFileList(paths);
        QStringList lines = shown;
        lines.replaceInStrings(QStringLiteral("%s"), m_src);
        // The expected text is a header line followed by one line per refused file; no box at all
        // is expected when every file is accepted.
        QCOMPARE(boxes.texts(), lines.isEmpty() ? QStringList() : QStringList{"以下文件未添加：\n" + lines.join('\n')});
        for (const auto& r : boxes.requests) {
            QCOMPARE(r.title, QStringLiteral("添加数据文件失败"));
            QCOMPARE(r.icon, QMessageBox::Critical);
            QCOMPARE(r.buttons, QStringList{"Ok"});
        }
        // Without the card count the window says why before any file is tried.
        QCOMPARE(child<QPushButton>(w, "pushButton_add")->isEnabled(), cards != 0);
        auto* table = child<QTableWidget>(w, "tableWidget");
        QCOMPARE(table->rowCount(), rows);
        if (rows > 0) {
            QCOMPARE(table->item(0, 0)->text(), paths.first());
            QVERIFY(!(table->item(0, 0)->flags() & Qt::ItemIsEditable));
            // The size cell keeps the whole MiB count in UserRole: 1 MiB gives 1, and the bytes
            // past the last whole MiB are dropped.
            QCOMPARE(table->item(0, 1)->data(Qt::UserRole).toUInt(), uint(sizes.first() / kMiB));
        }
    }

    void cardsAndBandSlotsFollowTheRows()
    {
        // With 5 channels the file on card 0 gets three active slots and the other file gets two,
        // its third slot off.
        QVERIFY(device(5, 2)); // two bands per card, three on the first card's file
        RecordImport w;
        selectBit(w, 8);
        w.HandleFileList({file("a.dat", kMiB), file("b.dat", kMiB)});
        // Card combos show numbers from 1 and keep 0-based card indexes as data, so row 1 holds
        // data 1 and shows "2".
        QCOMPARE(cell(w, 0, RecordImport::CardColumn)->currentText(), QStringLiteral("1"));
        QCOMPARE(cell(w, 1, RecordImport::CardColumn)->currentData().toInt(), 1);
        QCOMPARE(cell(w, 0, 3)->count(), 3);
        QCOMPARE(cell(w, 0, 3)->itemText(0), QStringLiteral("BDS B1I"));
        // Band combo items carry the band number as data; index 1 holds band 2.
        QCOMPARE(cell(w, 0, 3)->itemData(1).toUInt(), 2u);
        QCOMPARE((QStringList{slotState(w, 0, 0), slotState(w, 0, 1), slotState(w, 0, 2)}),
                 (QStringList{"on:BDS B1I", "on:BDS B1I", "on:BDS B1I"}));
        QCOMPARE(slotState(w, 1, 2), QStringLiteral("off:NONE"));
        // The last item of a slot combo carries data -1, which is the NONE entry a disabled slot
        // shows.
        QCOMPARE(cell(w, 1, 5)->itemData(cell(w, 1, 5)->count() - 1).toInt(), -1);

        // The files change cards: the third slot goes with card 0.
        cell(w, 0, 2)->setCurrentIndex(1);
        cell(w, 1, 2)->setCurrentIndex(0);
        QCOMPARE(slotState(w, 0, 2), QStringLiteral("off:NONE"));
        QCOMPARE(slotState(w, 1, 2), QStringLiteral("on:BDS B1I"));
        QCOMPARE(cell(w, 1, 5)->count(), 3);

        // A single bit width leaves one band per file, and going back restores the slots.
        cell(w, 1, 4)->setCurrentIndex(2);
        selectBit(w, 2);
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(slotState(w, row, 1), QStringLiteral("off:NONE"));
            QCOMPARE(slotState(w, row, 2), QStringLiteral("off:NONE"));
        }
        selectBit(w, 8);
        QCOMPARE(slotState(w, 1, 1), QStringLiteral("on:BDS B1I"));
        QCOMPARE(slotState(w, 0, 2), QStringLiteral("off:NONE"));
        QCOMPARE(slotState(w, 1, 2), QStringLiteral("on:BDS B1I"));
        // A card added while a single width is chosen starts with its extra slots off.
        QVERIFY(device(4, 2));
        w.slot_GetDeviceSettingsFinished();
        selectBit(w, 2);
        w.HandleFileList({file("c.dat", kMiB)});
        // With 2 bits chosen before the file is added, the new row's second slot starts off, not
        // on.
        QCOMPARE((QStringList{slotState(w, 0, 0), slotState(w, 0, 1)}), (QStringList{"on:BDS B1I", "off:NONE"}));
    }

    void singleChannelBoxKeepsOneBandPerFile()
    {
        // DebugSingleChannel makes the window show the single-channel check box; init turns it off
        // again for the next test.
        ConfigSetting::instance()->SetInit(ConfigKey::DebugSingleChannel, true);
        RecordImport w;
        QVERIFY(!child<QWidget>(w, "widget_single")->isHidden());
        selectBit(w, 8);
        w.HandleFileList({file("a.dat", kMiB)});
        auto* box = child<QCheckBox>(w, "checkBox_singlechannel");
        // A band other than the first is chosen in the second slot, so the restore below can be
        // seen to reset it.
        cell(w, 0, 4)->setCurrentIndex(2);
        box->setChecked(true);
        // Checking the box leaves one band per file: the second slot goes off and the first keeps
        // its band.
        QCOMPARE(slotState(w, 0, 1), QStringLiteral("off:NONE"));
        QCOMPARE(slotState(w, 0, 0), QStringLiteral("on:BDS B1I"));
        box->setChecked(false);
        QCOMPARE(slotState(w, 0, 1), QStringLiteral("on:BDS B1I"));
        // Its variant selects the first band even where a slot was on already.
        cell(w, 0, 4)->setCurrentIndex(2);
        // Calling the toggle handler directly with false puts the first band back in the second
        // slot, even though that slot had another band chosen.
        w.on_checkBox_singlechannel_toggled(false);
        QCOMPARE(slotState(w, 0, 1), QStringLiteral("on:BDS B1I"));
        cell(w, 0, 4)->setCurrentIndex(2);
        // The bit-width handler, called for index 2 (8 bits), keeps the band already chosen in the
        // slot instead of resetting it to the first.
        w.on_comboBox_bitwide_currentIndexChanged(2);
        QCOMPARE(slotState(w, 0, 1), QStringLiteral("on:自定义1"));
    }

    void recordFieldsFromTheFiles_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("bit");
        QTest::addColumn<int>("cards");
        // Whole MiB per file; every file is written 12345 bytes longer, so the bytes past the MiB
        // are left out of every expected value.
        QTest::addColumn<qint64>("mibPerFile");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("duration");
        // LEO: ((300 x 2 x 4) / 4) / 1 = 600 MiB/s per card.
        QTest::newRow("LEO") << "LEO" << 2 << 1 << 1200ll << "1.172 GB"
                             << "2";
        // ((60 x 8 x 4) / 4) / 2 = 240; (9600 / 2) / 240 = 20.
        QTest::newRow("default rate") << "" << 8 << 2 << 4800ll << "9.375 GB"
                                      << "20";
        // FBS above 15 bits: ((150 x 16 x 4) / 4) / 1 = 2400.
        QTest::newRow("FBS wide") << "FBS" << 16 << 1 << 7200ll << "7.031 GB"
                                  << "3";
        // FBS at 8 bits: ((300 x 8 x 4) / 4) / 1 = 2400 as well.
        QTest::newRow("FBS narrow") << "FBS" << 8 << 1 << 4800ll << "4.688 GB"
                                    << "2";
        // The size the record will hold: whole MB of each file (the list names the rest).
        QTest::newRow("no bit width gives no duration") << "" << 0 << 1 << 100ll << "100 MB"
                                                        << "";
        // 12345 bytes: below 1 MB, the file is refused and the fields stay empty.
        QTest::newRow("file below 1 MB") << "" << 8 << 1 << 0ll << ""
                                         << "";
        // (3 / 1) / 240: part of a second lasts a second, not 0 s.
        QTest::newRow("3 MB lasts a second") << "" << 8 << 1 << 3ll << "3 MB"
                                             << "1";
    }
    void recordFieldsFromTheFiles()
    {
        QFETCH(QString, mode);
        QFETCH(int, bit);
        QFETCH(int, cards);
        QFETCH(qint64, mibPerFile);
        QFETCH(QString, size);
        QFETCH(QString, duration);
        ConfigSetting::instance()->configMode = mode;
        // Only the width under test is offered; with bit 0 the list stays empty and no duration
        // can be worked out.
        pm()->bitNames.clear();
        if (bit != 0)
            pm()->bitNames.insert(uchar(bit), QStringLiteral("%1bit").arg(bit));
        QVERIFY(device(4, cards));
        RecordImport w;
        QStringList files;
        for (int i = 0; i < cards; ++i)
            files << file(QStringLiteral("%1.dat").arg(i), mibPerFile * kMiB + 12345);
        {
            UiTest::DialogRecorder refused(-1);
            w.HandleFileList(files);
            // Only the row whose file is under 1 MiB raises a box: its single file is refused.
            QCOMPARE(refused.requests.size(), mibPerFile == 0 ? 1 : 0);
        }
        QCOMPARE(child<QLineEdit>(w, "lineEdit_file_size")->text(), size);
        QCOMPARE(child<QLineEdit>(w, "lineEdit_duration_time")->text(), duration);
        if (size.isEmpty())
            return; // nothing listed
        QCOMPARE(child<QLineEdit>(w, "lineEdit_bandwidth")->text(), QStringLiteral("40"));
        // Typed over, then restored from the files.
        child<QLineEdit>(w, "lineEdit_duration_time")->setText(QStringLiteral("999"));
        // pushButton_2 recomputes the fields from the listed files, replacing what was typed.
        QTest::mouseClick(child<QPushButton>(w, "pushButton_2"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(w, "lineEdit_duration_time")->text(), duration);
        // An empty list empties the fields; the stored size goes to 0 with the table.
        QTest::mouseClick(child<QPushButton>(w, "pushButton_clean"), Qt::LeftButton);
        QCOMPARE(child<QTableWidget>(w, "tableWidget")->rowCount(), 0);
        // The record description stored in the window drops to Size 0 as soon as the table is
        // cleared.
        QCOMPARE(w.recordDescription().RecordValue("Size").toInt(), 0);
        // Feeding an empty list recomputes the fields from nothing and clears them.
        w.HandleFileList({});
        QCOMPARE(child<QLineEdit>(w, "lineEdit_file_size")->text(), QString());
        QCOMPARE(child<QLineEdit>(w, "lineEdit_duration_time")->text(), QString());
    }

    void manualNameShowsItsTime()
    {
        RecordImport w;
        // setName switches to manual mode, so the timer stops and the field becomes editable.
        setName(w, QStringLiteral("1700000000"));
        QVERIFY(!w.nameTimerRunning());
        QVERIFY(child<QLineEdit>(w, "lineEdit_record_name")->isEnabled());
        // The start time is the number read as seconds since the epoch, written year to second in
        // fourteen digits.
        QCOMPARE(child<QLineEdit>(w, "lineEdit_start_time")->text(), QStringLiteral("20231114221320"));
        child<QLineEdit>(w, "lineEdit_record_name")->setText(QStringLiteral("abc"));
        // Text that is not a number reads as 0, so the start time falls back to the epoch itself.
        QCOMPARE(child<QLineEdit>(w, "lineEdit_start_time")->text(), QStringLiteral("19700101000000"));
        child<QRadioButton>(w, "radioButton_auto")->setChecked(true);
        QVERIFY(w.nameTimerRunning());
        QVERIFY(!child<QLineEdit>(w, "lineEdit_record_name")->isEnabled());
        // Back in automatic mode the timer refills the name with the current time, which is later
        // than the typed value.
        QVERIFY(child<QLineEdit>(w, "lineEdit_record_name")->text().toUInt() >= 1700000000u);
    }

    void validationInOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("files");
        QTest::addColumn<qint64>("bytesPerFile");
        // The hook below returns bytes for the MiB given here, or -1 for a volume that reports
        // nothing.
        QTest::addColumn<qint64>("freeMiB"); // -1: the volume tells nothing
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("size"); // -1: validation fails

        // The name must be digits only, not 0, and must fit 32 bits; 4294967296 is 2^32, one past
        // the largest allowed value.
        const QString badName = QStringLiteral("记录编号仅能为纯数字，且不能为 0");
        const QString odd =
            QStringLiteral("每块采集卡的数据大小不能为奇数（MB），需要处理成偶数，截断末尾还是末尾补零？");
        QTest::newRow("letters in the name")
            << "12ab" << 2 << 100 * kMiB << 100000ll << QList<int>{} << QStringList{badName} << -1;
        QTest::newRow("name 0") << "0" << 2 << 100 * kMiB << 100000ll << QList<int>{} << QStringList{badName} << -1;
        QTest::newRow("name beyond 32 bits")
            << "4294967296" << 2 << 100 * kMiB << 100000ll << QList<int>{} << QStringList{badName} << -1;
        QTest::newRow("fewer files than cards") << "1700000000" << 1 << 100 * kMiB << 100000ll << QList<int>{}
                                                << QStringList{"数据文件数量需等于采集卡数量（ 1 / 2 ）"} << -1;
        // Two files of 100 MiB need 200 MiB, and free space equal to that is refused: it has to be
        // larger, as the 201 MiB row passes.
        QTest::newRow("free space equal to the size")
            << "1700000000" << 2 << 100 * kMiB << 200ll << QList<int>{} << QStringList{"硬盘剩余空间不足"} << -1;
        QTest::newRow("free space unknown")
            << "1700000000" << 2 << 100 * kMiB << -1ll << QList<int>{} << QStringList{"硬盘剩余空间不足"} << -1;
        QTest::newRow("even share") << "1700000000" << 2 << 100 * kMiB << 201ll << QList<int>{} << QStringList{} << 200;
        // Answers index the odd-size question's buttons: 0 cuts 101 MiB to 100 per card (2 × 100 =
        // 200), 1 pads to 102 (2 × 102 = 204), and 2 cancels.
        QTest::newRow("odd share cut") << "1700000000" << 2 << 101 * kMiB << 100000ll << QList<int>{0}
                                       << QStringList{odd} << 200;
        QTest::newRow("odd share padded")
            << "1700000000" << 2 << 101 * kMiB << 100000ll << QList<int>{1} << QStringList{odd} << 204;
        // Refused as they are added: none is listed to import.
        QTest::newRow("files under 1 MiB") << "1700000000" << 2 << kMiB / 2 << 100000ll << QList<int>{}
                                           << QStringList{"数据文件数量需等于采集卡数量（ 0 / 2 ）"} << -1;
        // kMiB + 100 bytes holds 1 MiB per card; cutting the odd MiB leaves nothing, so a second
        // box asks for padding and validation fails.
        QTest::newRow("odd share of 1 MiB cut to nothing")
            << "1700000000" << 2 << kMiB + 100 << 100000ll << QList<int>{0}
            << QStringList{odd, "截断末尾后数据文件为空，请选择末尾补零"} << -1;
        QTest::newRow("odd share cancelled")
            << "1700000000" << 2 << 101 * kMiB << 100000ll << QList<int>{2} << QStringList{odd} << -1;
    }
    void validationInOrder()
    {
        QFETCH(QString, name);
        QFETCH(int, files);
        QFETCH(qint64, bytesPerFile);
        QFETCH(qint64, freeMiB);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, shown);
        QFETCH(int, size);
        // Installed before the window is built; it is cleared in init for the next test.
        RecordImport::setFreeSpaceForTest([freeMiB](const QString&) { return freeMiB < 0 ? -1 : freeMiB * kMiB; });
        RecordImport w;
        selectBit(w, 8);
        QStringList paths;
        for (int i = 0; i < files; ++i)
            paths << file(QStringLiteral("%1.dat").arg(i), bytesPerFile);
        {
            // Boxes raised while adding are kept apart, so `shown` holds only those raised by
            // CheckRecordParam.
            UiTest::DialogRecorder adding(-1);
            w.HandleFileList(paths);
        }
        // The name is set from code while the field is disabled in automatic mode, which setText
        // allows.
        child<QLineEdit>(w, "lineEdit_record_name")->setText(name); // still in automatic mode
        QVERIFY(w.nameTimerRunning());
        UiTest::DialogRecorder boxes(-1);
        boxes.answers = answers;
        QCOMPARE(w.CheckRecordParam(), size >= 0);
        // The mode stays the person's, refused or not: the automatic name stands still while
        // the import goes on and runs on after a refusal, never typed over.
        QVERIFY(child<QRadioButton>(w, "radioButton_auto")->isChecked());
        QVERIFY(!child<QLineEdit>(w, "lineEdit_record_name")->isEnabled());
        // The test expects the timer stopped when validation passes, so the validated name stays
        // fixed during the import, and running again after a refusal.
        QCOMPARE(w.nameTimerRunning(), size < 0);
        QCOMPARE(boxes.texts(), shown);
        // A failed import is not titled as a file that could not be added.
        for (const auto& r : boxes.requests)
            QVERIFY2(r.title == QStringLiteral("导入失败") || r.title == QStringLiteral("保存失败")
                         || r.title == QStringLiteral("调整数据大小"),
                     qPrintable(r.title));
        if (!answers.isEmpty()) {
            // Padding is the default button and Cancel the Escape button, so Return or Escape
            // never cuts data.
            QCOMPARE(boxes.requests[0].title, QStringLiteral("调整数据大小"));
            QCOMPARE(boxes.requests[0].icon, QMessageBox::Question);
            QCOMPARE(boxes.requests[0].buttons, (QStringList{"截断末尾", "末尾补零", "取消"}));
            QCOMPARE(boxes.requests[0].defaultIndex, 1);
            QCOMPARE(boxes.requests[0].escapeIndex, 2);
        }
        if (size >= 0) {
            const RecordEx& r = w.recordDescription();
            // Size is the total in MiB over all cards, after any cut or pad the answer chose.
            QCOMPARE(r.RecordValue("Size").toInt(), size);
            QCOMPARE(r.RecordValue("Name").toUInt(), 1700000000u);
            QCOMPARE(r.RecordValue("StartTime").toUInt(), 1700000000u);
            QCOMPARE(r.RecordValue("Bit").toInt(), 8);
            QCOMPARE(r.RecordValue("Available").toString(), QStringLiteral("true"));
        }
    }

    void bandsGoCardByCard_data()
    {
        QTest::addColumn<int>("firstRowCard");
        QTest::addColumn<int>("secondRowCard");
        // Freq1..Freq4 band numbers in record order; a single -1 means CheckRecordParam fails.
        QTest::addColumn<QList<int>>("bands"); // -1: refused
        // Row 0 picks bands 1, 2; row 1 picks bands 3, 1.
        QTest::newRow("rows in card order") << 0 << 1 << QList<int>{1, 2, 3, 1};
        // With the cards swapped, row 1 is on card 0, so its bands 3 and 1 come first.
        QTest::newRow("rows in reverse order") << 1 << 0 << QList<int>{3, 1, 1, 2};
        QTest::newRow("both rows on one card") << 0 << 0 << QList<int>{-1};
    }
    void bandsGoCardByCard()
    {
        QFETCH(int, firstRowCard);
        QFETCH(int, secondRowCard);
        QFETCH(QList<int>, bands);
        // Free space of 1 TiB, so the space check cannot be the reason for any failure here.
        RecordImport::setFreeSpaceForTest([](const QString&) { return 1024 * 1024 * kMiB; });
        RecordImport w;
        selectBit(w, 8);
        w.HandleFileList({file("a.dat", 2 * kMiB), file("b.dat", 2 * kMiB)});
        setName(w, QStringLiteral("1700000000"));
        cell(w, 0, 2)->setCurrentIndex(firstRowCard);
        cell(w, 1, 2)->setCurrentIndex(secondRowCard);
        cell(w, 0, 3)->setCurrentIndex(0);
        cell(w, 0, 4)->setCurrentIndex(1);
        cell(w, 1, 3)->setCurrentIndex(2);
        cell(w, 1, 4)->setCurrentIndex(0);
        UiTest::DialogRecorder boxes(-1);
        if (bands == QList<int>{-1}) {
            QVERIFY(!w.CheckRecordParam());
            QCOMPARE(boxes.texts(), QStringList{"每个文件必须对应不同的采集卡"});
            return;
        }
        QVERIFY(w.CheckRecordParam());
        QVERIFY(boxes.requests.isEmpty());
        const RecordEx& r = w.recordDescription();
        // FreqNum counts every active slot: 2 files × 2 slots = 4.
        QCOMPARE(r.RecordValue("FreqNum").toInt(), 4);
        QList<int> got;
        for (int i = 1; i <= 4; ++i)
            got << r.getSectionValue(QStringLiteral("Freq%1").arg(i), "Num").toInt();
        QCOMPARE(got, bands);
    }

    void singleWidthTakesOneBandPerCard()
    {
        // Ample space, so only the band layout is under test.
        RecordImport::setFreeSpaceForTest([](const QString&) { return 1024 * 1024 * kMiB; });
        RecordImport w;
        selectBit(w, 2);
        w.HandleFileList({file("a.dat", 2 * kMiB), file("b.dat", 2 * kMiB)});
        setName(w, QStringLiteral("1700000000"));
        // Row 1's only slot picks index 1, band 2; row 0 keeps index 0, band 1.
        cell(w, 1, 3)->setCurrentIndex(1);
        QVERIFY(w.CheckRecordParam());
        const RecordEx& r = w.recordDescription();
        // At the single 2-bit width each card contributes one band, so FreqNum is 2 and not 4.
        QCOMPARE(r.RecordValue("FreqNum").toInt(), 2);
        QCOMPARE(r.getSectionValue("Freq1", "Num").toInt(), 1);
        QCOMPARE(r.getSectionValue("Freq2", "Num").toInt(), 2);
    }

    // A file longer than its card's share is cut: the list says so before, the result after,
    // whichever answer was given to deleting the originals; a cut original is never deleted.
    void importBecomesACompleteLocalRecord_data()
    {
        // The answer to the delete question: 0 is Yes and deletes the originals, 1 is No and keeps
        // them.
        QTest::addColumn<int>("deleteAnswer");
        QTest::newRow("originals deleted") << 0;
        QTest::newRow("originals kept") << 1;
    }
    void importBecomesACompleteLocalRecord()
    {
        QFETCH(int, deleteAnswer);
        RecordImport::setFreeSpaceForTest([](const QString&) { return 1024 * 1024 * kMiB; });
        RecordImport w;
        // Shown, so the test can check that Escape leaves it visible and that a finished import
        // hides it.
        w.show();
        selectBit(w, 8);
        // Files with real content, so the copies can be compared byte for byte; a.dat is 100 bytes
        // past its 4 MiB.
        const QString a = file("a.dat", 4 * kMiB + 100, true);
        const QString b = file("b.dat", 4 * kMiB, true);
        const QByteArray aBytes = LocalRecordFiles::readAll(a);
        const QByteArray bBytes = LocalRecordFiles::readAll(b);
        // The file on card 1 first, as the user may list them.
        w.HandleFileList({b, a});
        auto* table = child<QTableWidget>(w, "tableWidget");
        // A file of exact whole MiB shows just its size, while a longer file also names the tail
        // that will not be imported.
        QCOMPARE(table->item(0, RecordImport::SizeColumn)->text(), QStringLiteral("4 MB"));
        QCOMPARE(table->item(1, RecordImport::SizeColumn)->text(),
                 QStringLiteral("4 MB + 100 Byte（末尾 100 Byte 不导入）"));
        // Row 1 (a.dat) goes to card 0 and row 0 (b.dat) to card 1, so a.dat becomes the _0 data
        // file.
        cell(w, 0, 2)->setCurrentIndex(1);
        cell(w, 1, 2)->setCurrentIndex(0);
        setName(w, QStringLiteral("1700000000"));
        child<QPlainTextEdit>(w, "plainTextEdit_note")->setPlainText(QStringLiteral("外场\n第二段"));
        // The spy records CopyResult through a queued connection; its first argument is the
        // success flag.
        QueuedSignalSpy result(&w.copyJob(), &RecordImportCopy::CopyResult);
        UiTest::DialogRecorder boxes(-1);
        boxes.answers << deleteAnswer << 0; // delete the originals or not; then the success box
        QTest::mouseClick(child<QPushButton>(w, "pushButton_add"), Qt::LeftButton);
        QCOMPARE(boxes.texts(), QStringList{"导入记录将复制数据至本地存储目录，是否在导入后删除原始文件？"});
        QCOMPARE(boxes.requests[0].title, QStringLiteral("导入确认"));
        QCOMPARE(boxes.requests[0].buttons, (QStringList{"Yes", "No", "Cancel"}));
        // Return keeps the originals; it is a question, not a piece of information.
        QCOMPARE(boxes.requests[0].defaultIndex, 1);
        QCOMPARE(boxes.requests[0].escapeIndex, 2);
        QCOMPARE(boxes.requests[0].icon, QMessageBox::Question);
        // While it copies, only 取消 (which stops it) is within reach.
        QVERIFY(w.copying());
        QVERIFY(!child<QPushButton>(w, "pushButton_add")->isEnabled());
        QVERIFY(!child<QTableWidget>(w, "tableWidget")->isEnabled());
        QVERIFY(child<QPushButton>(w, "pushButton_cancel")->isEnabled());
        // A stray Escape leaves the copy in view.
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(w.isVisible());
        // Waits for the copy job to report its end; true means every card's data was copied.
        QVERIFY(UiTest::waitCount(result, 1));
        QVERIFY(result.first().at(0).toBool());
        // The success box is raised after the result arrives, so its appearance is polled.
        QTRY_COMPARE(boxes.requests.size(), 2);
        QCOMPARE(boxes.requests[1].title, QStringLiteral("导入完成"));
        // The number the record got; the last 100 bytes of a.dat are not in the record: said so,
        // and a.dat is kept.
        const QString head = QStringLiteral("已导入为本地记录：记录编号 1700000000，记录名 20231114221320\n"
                                            "以下文件超出记录大小，末尾部分未导入：\n")
                           + a + QStringLiteral("：4 MB + 100 Byte，导入 4 MB，末尾 100 Byte 未导入\n");
        QCOMPARE(boxes.requests[1].text,
                 deleteAnswer == 0
                     ? head + QStringLiteral("已删除原始文件：\n") + b
                           + QStringLiteral("\n以下原始文件已保留（超出记录大小未全部导入，或无法删除）：\n") + a
                     : head + QStringLiteral("原始文件已保留。"));
        // After a successful import the window hides, unlocks its background, empties its list and
        // resets the progress bar.
        QVERIFY(!w.isVisible());
        QVERIFY(child<QWidget>(w, "BackgroundWidget")->isEnabled());
        QCOMPARE(child<QTableWidget>(w, "tableWidget")->rowCount(), 0);
        QCOMPARE(child<QProgressBar>(w, "progressBar")->value(), 0);
        // a.dat was cut, so it stays byte-identical whatever the answer; only b.dat, copied whole,
        // is deleted after a Yes.
        QCOMPARE(LocalRecordFiles::readAll(a), aBytes);
        QCOMPARE(QFile::exists(b), deleteAnswer != 0);

        const QString folder = recordData() + QStringLiteral("/1700000000");
        // A record folder named by the number holds one .wdi description and one .wdd data file
        // per card, numbered by card.
        QCOMPARE(LocalRecordFiles::tree(folder),
                 (QStringList{"1700000000.wdi", "1700000000_0.wdd", "1700000000_1.wdd"}));
        // Card 0's file holds only the first 4 MiB of a.dat; the 100-byte tail is not copied.
        QCOMPARE(LocalRecordFiles::readAll(folder + QStringLiteral("/1700000000_0.wdd")), aBytes.left(int(4 * kMiB)));
        QCOMPARE(LocalRecordFiles::readAll(folder + QStringLiteral("/1700000000_1.wdd")), bBytes);
        const QMemorySetting info(LocalRecordFiles::readAll(folder + QStringLiteral("/1700000000.wdi")));
        // Size is in MiB: 2 cards × 4 MiB = 8. The uploaded total in bytes below matches: 8 ×
        // kMiB.
        QCOMPARE(info.getSectionValue("Record", "Size").toInt(), 8);
        QCOMPARE(info.getSectionValue("Record", "Remark").toString(), QStringLiteral("外场\n第二段"));
        QCOMPARE(info.getSectionValue("Record", "Bandwidth").toString(), QStringLiteral("40"));
        QCOMPARE(info.getSectionValue("Record", "FreqNum").toInt(), 4);
        QCOMPARE(info.getSectionValue("LocalData", "NumOfBoards").toInt(), 2);
        // SingleTransSize is expected to be 2 for this import.
        QCOMPARE(info.getSectionValue("LocalData", "SingleTransSize").toInt(), 2);
        QCOMPARE(info.getSectionValue("LocalData", "TotalUploadedSize").toLongLong(), 8 * kMiB);
        QCOMPARE(info.getSectionValue("LocalData", "TotalDownoadedSize").toLongLong(), 0ll);
        for (const char* card : {"Card0", "Card1"}) {
            // Every card section has exactly these four keys, in this order.
            QCOMPARE(info.allKeys(card), (QStringList{"UploadSize", "UploadNumWr", "DownloadSize", "DownloadNum"}));
            QCOMPARE(info.getSectionValue(card, "UploadSize").toLongLong(), 4 * kMiB);
        }

        // The backup list is shown again, and lists the record as complete.
        BackupList* list = BackupList::instance();
        QVERIFY(list->isVisible());
        QCOMPARE(list->model()->rowCount(), 1);
        // Column 0 shows the record number and column 6 shows its state.
        QCOMPARE(list->model()->data(list->model()->index(0, 0)).toUInt(), 1700000000u);
        QCOMPARE(list->model()->data(list->model()->index(0, 6)).toString(), QStringLiteral("可用"));
    }

    void cancelledOrFailedImportLeavesTheStore()
    {
        RecordImport::setFreeSpaceForTest([](const QString&) { return 1024 * 1024 * kMiB; });
        // A record already stored under 1700000000, so the import has to take the next free
        // number.
        LocalRecordFiles::StoredRecord kept;
        kept.name = 1700000000;
        kept.cardBytes = {kMiB};
        QVERIFY(LocalRecordFiles::write(recordData(), kept));
        // A snapshot of every path in the store, used to show that neither the cancel nor the
        // failed copy adds or removes anything.
        const QStringList store = LocalRecordFiles::tree(m_base);
        RecordImport w;
        selectBit(w, 8);
        const QString a = file("a.dat", 2 * kMiB);
        const QString b = file("b.dat", 2 * kMiB);
        w.HandleFileList({a, b});
        setName(w, QStringLiteral("1700000000"));

        UiTest::DialogRecorder boxes(-1);
        // Answer index 2 is Cancel on the delete question, so no copy starts.
        boxes.answers << 2; // cancel at the question
        w.on_pushButton_add_clicked();
        QCOMPARE(boxes.requests.size(), 1);
        // The number has a local record: the question and the fields name the one it gets.
        QCOMPARE(boxes.requests[0].text,
                 QStringLiteral("记录编号 1700000000 已有本地记录，本次导入使用记录编号 1700000001（记录名 "
                                "20231114221321）。\n导入记录将复制数据至本地存储目录，是否在导入后删除原始文件？"));
        // The window moves on to the next free number, and the start time follows it one second
        // later.
        QCOMPARE(child<QLineEdit>(w, "lineEdit_record_name")->text(), QStringLiteral("1700000001"));
        QCOMPARE(child<QLineEdit>(w, "lineEdit_start_time")->text(), QStringLiteral("20231114221321"));
        QVERIFY(child<QWidget>(w, "BackgroundWidget")->isEnabled());
        QVERIFY(!w.copyJob().isRunning());
        QCOMPARE(LocalRecordFiles::tree(m_base), store);

        // The second file goes before the copy reaches it.
        QVERIFY(QFile::remove(b));
        QueuedSignalSpy result(&w.copyJob(), &RecordImportCopy::CopyResult);
        // 0 answers Yes (delete the originals) and then the failure box.
        boxes.answers << 0 << 0;
        w.on_pushButton_add_clicked();
        QVERIFY(UiTest::waitCount(result, 1));
        QVERIFY(!result.first().at(0).toBool());
        // requests accumulate across both attempts: the first question, the second question, then
        // the failure box.
        QTRY_COMPARE(boxes.requests.size(), 3);
        QCOMPARE(boxes.requests[2].title, QStringLiteral("导入失败"));
        QCOMPARE(boxes.requests[2].text, QStringLiteral("导入记录文件失败，未生成记录，原始文件均已保留"));
        QCOMPARE(boxes.requests[2].icon, QMessageBox::Critical);
        QVERIFY(child<QWidget>(w, "BackgroundWidget")->isEnabled());
        // A failed import keeps the list so it can be run again, and a.dat survives even though
        // deletion was chosen.
        QCOMPARE(child<QTableWidget>(w, "tableWidget")->rowCount(), 2);
        QCOMPARE(LocalRecordFiles::tree(m_base), store);
        QVERIFY(QFile::exists(a));
    }

    // 取消 stops a running copy; ╳ asks first. A stopped copy leaves no record and every original.
    void aRunningCopyStops_data()
    {
        QTest::addColumn<bool>("closeButton");
        // For 取消 no question is asked, so only the final box consumes from the list.
        QTest::addColumn<int>("answer"); // to ╳'s question: 0 stop, 1 go on
        QTest::newRow("取消 stops it") << false << -1;
        QTest::newRow("╳ asks, stop") << true << 0;
        QTest::newRow("╳ asks, go on") << true << 1;
    }
    void aRunningCopyStops()
    {
        QFETCH(bool, closeButton);
        QFETCH(int, answer);
        RecordImport::setFreeSpaceForTest([](const QString&) { return 1024 * 1024 * kMiB; });
        // The copy waits after its first chunk until the press is made; they outlive the window,
        // whose end waits for the copy.
        QSemaphore reached;
        QSemaphore go;
        // The lambda holds the copy at the first nonzero progress, so a later report does not
        // block it again.
        bool first = true;
        RecordImport w;
        // The guard is destroyed before the window, so a check that fails early still frees a
        // blocked copy before the window waits on it.
        const auto release = qScopeGuard([&go] { go.release(); });
        connect(
            &w.copyJob(), &RecordImportCopy::ProcessUpdate, &w.copyJob(),
            [&](int percent) {
                // Runs in the thread that emits ProcessUpdate because of DirectConnection, so the
                // copy itself stops inside go.acquire() until the test lets it go.
                if (percent > 0 && std::exchange(first, false)) {
                    reached.release();
                    go.acquire();
                }
            },
            Qt::DirectConnection);
        w.show();
        selectBit(w, 8);
        const QString a = file("a.dat", 8 * kMiB);
        const QString b = file("b.dat", 8 * kMiB);
        w.HandleFileList({a, b});
        setName(w, QStringLiteral("1700000000"));
        QueuedSignalSpy result(&w.copyJob(), &RecordImportCopy::CopyResult);
        UiTest::DialogRecorder boxes(-1);
        // Answer 1 is No to the delete question, so the originals must be found unchanged
        // afterwards.
        boxes.answers << 1; // keep the originals
        QTest::mouseClick(child<QPushButton>(w, "pushButton_add"), Qt::LeftButton);
        // The press is made only after the copy is parked mid-way, so it always lands on a running
        // copy.
        QVERIFY(reached.tryAcquire(1, TestTime::ms(10000)));
        auto* cancel = child<QPushButton>(w, "pushButton_cancel");
        QVERIFY(cancel->isEnabled());
        // Queued answers are for the ╳ question (stop or go on) and then the final box.
        boxes.answers << answer << 0;
        QTest::mouseClick(closeButton ? static_cast<QAbstractButton*>(child<QToolButton>(w, "toolButton")) : cancel,
                          Qt::LeftButton);
        // Frees the copy after the press, so it sees the stop request, or carries on when the
        // answer was to continue.
        go.release();
        // Both 取消 (answer -1) and ╳ with 0 stop the copy; only 1 lets it finish.
        const bool stopped = answer != 1;
        QVERIFY(UiTest::waitCount(result, 1));
        QCOMPARE(result.first().at(0).toBool(), !stopped);
        // Boxes: the delete question, the ╳ question when ╳ was used, and the final report.
        QTRY_COMPARE(boxes.requests.size(), closeButton ? 3 : 2);
        if (closeButton) {
            QCOMPARE(boxes.requests[1].title, QStringLiteral("正在导入"));
            QCOMPARE(boxes.requests[1].buttons, (QStringList{"停止导入", "继续导入"}));
            QCOMPARE(boxes.requests[1].defaultIndex, 1);
            QCOMPARE(boxes.requests[1].escapeIndex, 1);
        }
        QCOMPARE(boxes.requests.last().title, stopped ? QStringLiteral("导入已停止") : QStringLiteral("导入完成"));
        if (stopped)
            QCOMPARE(boxes.requests.last().text, QStringLiteral("导入已停止，未生成记录，原始文件均已保留"));
        QVERIFY(QFile::exists(a) && QFile::exists(b));
        // Nothing of a stopped copy is left in the store, hidden work folders included.
        QCOMPARE(QDir(recordData()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 stopped ? QStringList() : QStringList{"1700000000"});
        // 取消 leaves the window with its files to import again; ╳ closes it, once the copy ended.
        QCOMPARE(w.isVisible(), !closeButton && stopped);
        // A stopped 取消 keeps both files listed; a ╳ close or a finished copy leaves the list
        // empty.
        QCOMPARE(child<QTableWidget>(w, "tableWidget")->rowCount(), !closeButton && stopped ? 2 : 0);
        QVERIFY(!w.copying());
        QVERIFY(child<QPushButton>(w, "pushButton_add")->isEnabled());
    }

    void filesComeByDropAndByTheFileDialog()
    {
        RecordImport w;
        const QString a = file("a.dat", kMiB);
        const QString b = file("b.dat", kMiB);
        auto* table = child<QTableWidget>(w, "tableWidget");
        // A text drop of a file URL ending in a newline is enough to add the path as a row.
        QVERIFY(WidgetInput::dropText(table, table->viewport(), QStringLiteral("file://") + a + QStringLiteral("\n")));
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 0)->text(), a);

        {
            UiTest::DialogRecorder dialogs;
            // The recorder answers the file dialog with b.dat in place of a person choosing it.
            dialogs.paths = QStringList{b};
            QTest::mouseClick(child<QPushButton>(w, "pushButton"), Qt::LeftButton);
            QCOMPARE(dialogs.requests.value(0).title, QStringLiteral("请选择数据文件"));
            // Where the last file was found, not the program's folder.
            QCOMPARE(dialogs.requests.value(0).directory, QFileInfo(a).absolutePath());
        }
        QCOMPARE(table->rowCount(), 2);
        // Two files of 1 MiB each make the 2 MB record size.
        QCOMPARE(child<QLineEdit>(w, "lineEdit_file_size")->text(), QStringLiteral("2 MB"));
    }

    // Rows come from WidgetInput: each closes the window one way, flagged by `escape`.
    void closingShowsTheBackupList_data() { WidgetInput::addClosingRows(); }
    void closingShowsTheBackupList()
    {
        QFETCH(bool, escape);
        RecordImport w;
        w.show();
        w.HandleFileList({file("a.dat", kMiB)});
        // Closing by hand hides the window, shows the backup list and empties the file list.
        QVERIFY(WidgetInput::closeByHand(&w, child<QTableWidget>(w, "tableWidget"), escape));
        QVERIFY(!w.isVisible());
        QVERIFY(BackupList::instance()->isVisible());
        QCOMPARE(child<QTableWidget>(w, "tableWidget")->rowCount(), 0);
        BackupList::instance()->hide();
        w.show();
        // The cancel button, pressed with no copy running, also returns to the backup list.
        QTest::mouseClick(child<QPushButton>(w, "pushButton_cancel"), Qt::LeftButton);
        QVERIFY(BackupList::instance()->isVisible());
    }
};

// Creates the application object and runs every private slot as a test; the moc include after it
// is needed because Q_OBJECT is declared in this .cpp.
QTEST_MAIN(tst_RecordImport)
#include "tst_RecordImport.moc"
