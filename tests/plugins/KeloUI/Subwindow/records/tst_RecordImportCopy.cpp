/*
 * Runs RecordImportCopy jobs end to end against a temporary app directory and checks what they
 * leave on disk. Each test writes source files under m_sources and configures a job with a record
 * description, a file list and a store (base folder plus device). It then starts the job, waits
 * for its CopyResult and compares the record folder tree, card file contents and sizes, progress
 * values and surviving sources. init wipes both folders before every test, so each tree compared
 * holds only what that test made.
 */
#include "LocalRecordFiles.h"

#include <UiTestSupport.h>

#include <QMemorySetting.h>
#include <RecordEx.h>
#include <RecordImportCopy.h>

#include <QtTest>

#include <memory>

using LocalRecordFiles::kMiB;

namespace {
// Bytes that differ at every offset within a few MiB, so a shifted or repeated chunk shows.
QByteArray pattern(qint64 length, int seed)
{
    // The length must fit in an int; every caller here stays within a few MiB.
    QByteArray out(int(length), Qt::Uninitialized);
    for (qint64 i = 0; i < length; ++i)
        out[int(i)] = char((i * 131 + i / 4093 + seed * 7) & 0xFF);
    return out;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // True only if the open succeeds and every byte is written; an empty array still creates an
    // empty file and returns true.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
} // namespace

class tst_RecordImportCopy : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestAppDir> m_app;
    QString m_base;
    QString m_sources;

    // Path of a device's RecordData folder under the store base, DEV1 unless given.
    QString recordData(const QString& device = QStringLiteral("DEV1")) const
    {
        return m_base + QLatin1Char('/') + device + QStringLiteral("/RecordData");
    }
    // Minimal description whose Name and StartTime share one value; Size is in MiB and is split
    // evenly over the card files, so Size 4 with two files gives 2 MiB each.
    static RecordEx description(quint32 name, quint32 sizeMiB)
    {
        RecordEx r;
        r.SetRecordValue(QStringLiteral("Name"), name);
        r.SetRecordValue(QStringLiteral("StartTime"), name);
        r.SetRecordValue(QStringLiteral("Size"), sizeMiB);
        r.BuildIndex();
        return r;
    }
    // Runs one job to its end; the result, and the progress values seen.
    static bool run(RecordImportCopy& job, QList<int>* progress = nullptr)
    {
        // Spies are attached before start so no early emission is missed.
        QueuedSignalSpy result(&job, &RecordImportCopy::CopyResult);
        QueuedSignalSpy update(&job, &RecordImportCopy::ProcessUpdate);
        job.start();
        // Gives up after 60 s, and the caller's QVERIFY then fails the test.
        if (!UiTest::waitCount(result, 1, 60000))
            return false;
        // Waits for the job to finish fully, so the filesystem is settled before any checks and
        // before the job is destroyed.
        job.wait();
        if (progress) {
            // The first argument of each ProcessUpdate is taken as the progress value.
            for (const auto& args : update)
                *progress << args.at(0).toInt();
        }
        // The first argument of the single CopyResult is the job's success flag.
        return result.first().at(0).toBool();
    }
    QString source(const QString& name) const { return m_sources + QLatin1Char('/') + name; }

private slots:
    void initTestCase()
    {
        // One app directory for the whole case; only its data and sources folders are reset per
        // test.
        m_app = std::make_unique<TestAppDir>();
        m_base = m_app->root() + QStringLiteral("/data");
        m_sources = m_app->root() + QStringLiteral("/sources");
    }
    void init()
    {
        // Both folders are removed and remade before each test so leftover records cannot change
        // the next free name or the tree comparisons.
        QDir(m_base).removeRecursively();
        QDir(m_sources).removeRecursively();
        QVERIFY(QDir().mkpath(m_base));
        QVERIFY(QDir().mkpath(m_sources));
    }

    void informationFileIsTheDescriptionUnderTheNextFreeName()
    {
        // Folders 1700000000 and 1700000001 already exist, so a description named 1700000000 must
        // land under 1700000002.
        QVERIFY(QDir().mkpath(recordData() + QStringLiteral("/1700000000")));
        QVERIFY(QDir().mkpath(recordData() + QStringLiteral("/1700000001")));
        QVERIFY(writeFile(source("a.dat"), QByteArray(10, 'a')));
        RecordEx r;
        r.InitDefaults();
        r.SetRecordValue(QStringLiteral("Name"), 1700000000u);
        r.SetRecordValue(QStringLiteral("StartTime"), 1700000000u);
        r.SetRecordValue(QStringLiteral("Size"), 2);
        // Brackets in the remark must come out escaped in the written information file.
        r.SetRecordValue(QStringLiteral("Remark"), QStringLiteral("天线[1]"));
        r.setSectionValue(QStringLiteral("LocalData"), QStringLiteral("NumOfBoards"), 1);
        r.BuildIndex();
        RecordImportCopy job;
        job.setRecord(r);
        job.setFiles({source("a.dat")});
        job.setStore(m_base, QStringLiteral("DEV1"));
        QVERIFY(run(job));

        const QString folder = recordData() + QStringLiteral("/1700000002");
        QCOMPARE(job.recordFolder(), folder);
        // Readable by others, as the folders an upload makes, not private as it was while built.
        QVERIFY(QFileInfo(folder).permissions().testFlag(QFileDevice::ReadOther));
        // The start moved with the number: the record is not shown a second apart from itself.
        QCOMPARE(LocalRecordFiles::readAll(folder + QStringLiteral("/1700000002.wdi")),
                 QByteArray("[LocalData]\nNumOfBoards=1\n\n"
                            "[Record]\nName=1700000002\nStartTime=1700000002\nDuration=0\nSize=2\nAvailable=0\n"
                            "Type=0\nBit=0\nTrigMode=0\nRemark=天线\\[1\\]\nCnt=0\nBandwidth=0\nSampleRate=0\n"
                            "FreqNum=0\n\n"));
        // The two folders that were there are untouched, and nothing else appeared.
        QCOMPARE(LocalRecordFiles::tree(recordData()),
                 (QStringList{"1700000000/", "1700000001/", "1700000002/", "1700000002/1700000002.wdi",
                              "1700000002/1700000002_0.wdd"}));
    }

    // Each row pairs two source lengths; the record always keeps exactly 2 MiB per card, cutting
    // or padding with zeros.
    void eachCardFileHoldsExactlyItsShare_data()
    {
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("second");
        // Size 4 over two files: 2 MiB per card.
        QTest::newRow("empty source gives zeros") << 0ll << 2 * kMiB;
        QTest::newRow("longer source is cut") << 5 * kMiB + 7 << 2 * kMiB;
        // The first source keeps kMiB+3 bytes and the rest is zero; the second lacks one byte, so
        // its card file ends in a single zero.
        QTest::newRow("shorter source is padded") << kMiB + 3 << 2 * kMiB - 1;
        QTest::newRow("exact") << 2 * kMiB << 2 * kMiB;
    }
    void eachCardFileHoldsExactlyItsShare()
    {
        QFETCH(qint64, first);
        QFETCH(qint64, second);
        const QByteArray a = pattern(first, 1);
        const QByteArray b = pattern(second, 2);
        QVERIFY(writeFile(source("a.dat"), a));
        QVERIFY(writeFile(source("b.dat"), b));
        RecordImportCopy job;
        job.setRecord(description(1700000100, 4));
        job.setFiles({source("a.dat"), source("b.dat")});
        job.setStore(m_base, QStringLiteral("DEV1"));
        QVERIFY(run(job));
        // Per-card share: Size 4 MiB over two files.
        const qint64 p = 2 * kMiB;
        int k = 0;
        // k++ maps a.dat to card file _0 and b.dat to _1.
        for (const QByteArray& src : {a, b}) {
            const QByteArray out =
                LocalRecordFiles::readAll(recordData() + QStringLiteral("/1700000100/1700000100_%1.wdd").arg(k++));
            QCOMPARE(qint64(out.size()), p);
            // Bytes that came from the source; anything past them must be zero padding.
            const int kept = int(qMin<qint64>(p, src.size()));
            QVERIFY(out.left(kept) == src.left(kept));
            QVERIFY(out.mid(kept) == QByteArray(int(p) - kept, '\0'));
        }
        // Without setDeleteSources, both sources must survive a successful copy.
        QVERIFY(QFile::exists(source("a.dat")));
        QVERIFY(QFile::exists(source("b.dat")));
    }

    void twoFilesHoldHalfTheSizeEach()
    {
        QFile big(source("big.dat"));
        // resize makes a 15 MiB zero-filled file without writing data.
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(15 * kMiB));
        big.close();
        QVERIFY(writeFile(source("small.dat"), QByteArray(100, 'x')));
        RecordImportCopy job;
        job.setRecord(description(1700000200, 20));
        job.setFiles({source("big.dat"), source("small.dat")});
        job.setStore(m_base, QStringLiteral("DEV1"));
        // Size 20 over two files is 10 MiB per card: the 15 MiB source is cut and the 100-byte one
        // padded.
        QVERIFY(run(job));
        for (int k = 0; k < 2; ++k) {
            QCOMPARE(QFileInfo(recordData() + QStringLiteral("/1700000200/1700000200_%1.wdd").arg(k)).size(),
                     10 * kMiB);
        }
    }

    void progressRisesPerChunkAndPerFile_data()
    {
        QTest::addColumn<QList<qint64>>("sources");
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<int>>("expected");
        // 10 MiB in chunks of 4, 4 and 2 MiB.
        QTest::newRow("one file") << QList<qint64>{10 * kMiB} << 10 << QList<int>{0, 40, 80, 100, 100, 100};
        QTest::newRow("two files of one chunk")
            << QList<qint64>{4 * kMiB, 4 * kMiB} << 8 << QList<int>{0, 50, 50, 100, 100, 100};
        QTest::newRow("empty second file") << QList<qint64>{2 * kMiB, 0} << 4 << QList<int>{0, 50, 50, 100, 100};
    }
    void progressRisesPerChunkAndPerFile()
    {
        QFETCH(QList<qint64>, sources);
        QFETCH(int, size);
        QFETCH(QList<int>, expected);
        QStringList files;
        for (int i = 0; i < sources.size(); ++i) {
            files << source(QStringLiteral("%1.dat").arg(i));
            QFile f(files.last());
            // The file is created at the wanted length and closed when f leaves scope at the end
            // of each iteration.
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(sources[i]));
        }
        RecordImportCopy job;
        job.setRecord(description(1700000300, quint32(size)));
        job.setFiles(files);
        job.setStore(m_base, QStringLiteral("DEV1"));
        QList<int> progress;
        QVERIFY(run(job, &progress));
        QCOMPARE(progress, expected);
    }

    void sourcesAreDeletedOnlyWhenAskedAndDone_data()
    {
        QTest::addColumn<qint64>("first");
        QTest::addColumn<QStringList>("kept");
        // Size 2 over two files: 1 MiB per card.
        QTest::newRow("sources within their share") << qint64(10) << QStringList{};
        // One byte past the share is not in the record, so a.dat must be kept and reported by
        // keptSources.
        QTest::newRow("source cut at its share stays") << kMiB + 1 << QStringList{"a.dat"};
    }
    void sourcesAreDeletedOnlyWhenAskedAndDone()
    {
        QFETCH(qint64, first);
        QFETCH(QStringList, kept);
        const QByteArray a = pattern(first, 5);
        QVERIFY(writeFile(source("a.dat"), a));
        QVERIFY(writeFile(source("b.dat"), QByteArray(10, 'b')));
        RecordImportCopy job;
        job.setRecord(description(1700000400, 2));
        job.setFiles({source("a.dat"), source("b.dat")});
        job.setStore(m_base, QStringLiteral("DEV1"));
        job.setDeleteSources(true);
        QVERIFY(run(job));
        QStringList left;
        for (const QString& name : {QStringLiteral("a.dat"), QStringLiteral("b.dat")}) {
            if (QFile::exists(source(name)))
                left << name;
        }
        QCOMPARE(left, kept);
        QStringList keptPaths;
        for (const QString& name : kept)
            keptPaths << source(name);
        QCOMPARE(job.keptSources(), keptPaths);
        if (!kept.isEmpty())
            QVERIFY(LocalRecordFiles::readAll(source("a.dat")) == a);
        // The second card file exists, showing the copy itself completed.
        QVERIFY(QFile::exists(recordData() + QStringLiteral("/1700000400/1700000400_1.wdd")));
    }

    void failedCopyLeavesStoreAndSourcesAsTheyWere_data()
    {
        // Each row makes the copy fail in a different way; in all of them nothing may change in
        // the store or the sources.
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("device");
        QTest::addColumn<quint32>("size");
        QTest::newRow("second source missing") << "missing.dat"
                                               << "DEV1" << 8u;
        QTest::newRow("second source is a folder") << "folder"
                                                   << "DEV1" << 8u;
        QTest::newRow("no device and no store folder") << "b.dat"
                                                       << "" << 8u;
        // Nothing of the sources would be in the record.
        QTest::newRow("record of size 0") << "b.dat"
                                          << "DEV1" << 0u;
    }
    void failedCopyLeavesStoreAndSourcesAsTheyWere()
    {
        QFETCH(QString, second);
        QFETCH(QString, device);
        QFETCH(quint32, size);
        QVERIFY(writeFile(source("a.dat"), pattern(3 * kMiB, 3)));
        QVERIFY(writeFile(source("b.dat"), pattern(3 * kMiB, 4)));
        QVERIFY(QDir().mkpath(source("folder")));
        // An existing record, which must stay as it is.
        LocalRecordFiles::StoredRecord old;
        old.name = 1700000500;
        old.cardBytes = {kMiB};
        QVERIFY(LocalRecordFiles::write(recordData(QStringLiteral("DEV1")), old));
        // With no device and RecordData renamed away, the job has no store folder to use.
        if (device.isEmpty())
            QVERIFY(
                QDir(m_base + QStringLiteral("/DEV1")).rename(QStringLiteral("RecordData"), QStringLiteral("Kept")));
        // Snapshots taken after setup, so only changes made by the job show.
        const QStringList before = LocalRecordFiles::tree(m_base);
        const QStringList sourcesBefore = LocalRecordFiles::tree(m_sources);

        RecordImportCopy job;
        job.setRecord(description(1700000500, size));
        job.setFiles({source("a.dat"), source(second)});
        job.setStore(m_base, device);
        job.setDeleteSources(true);
        // Even with setDeleteSources on, a failed run must delete nothing.
        QVERIFY(!run(job));
        QCOMPARE(LocalRecordFiles::tree(m_base), before);
        QCOMPARE(LocalRecordFiles::tree(m_sources), sourcesBefore);
        // No record folder is reported when the job fails.
        QVERIFY(job.recordFolder().isEmpty());
    }

    void storeFolderIsFoundOrMadeSafely_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("folder");
        // Slashes and the colon in the identifier are each replaced by an underscore, so
        // "../../x:y" becomes ".._.._x_y" inside the base.
        QTest::newRow("identifier with path characters") << "../../x:y"
                                                         << ".._.._x_y";
        // AAA has no RecordData, so with no identifier the job must take BBB ahead of CCC.
        QTest::newRow("no identifier takes the first store") << ""
                                                             << "BBB";
    }
    void storeFolderIsFoundOrMadeSafely()
    {
        QFETCH(QString, device);
        QFETCH(QString, folder);
        QVERIFY(QDir().mkpath(m_base + QStringLiteral("/AAA")));
        QVERIFY(QDir().mkpath(m_base + QStringLiteral("/BBB/RecordData")));
        QVERIFY(QDir().mkpath(m_base + QStringLiteral("/CCC/RecordData")));
        QVERIFY(writeFile(source("a.dat"), QByteArray(10, 'a')));
        RecordImportCopy job;
        job.setRecord(description(1700000600, 2));
        job.setFiles({source("a.dat")});
        job.setStore(m_base, device);
        QVERIFY(run(job));
        QCOMPARE(job.recordFolder(), m_base + QLatin1Char('/') + folder + QStringLiteral("/RecordData/1700000600"));
        // The traversal in the identifier must not create anything outside the base.
        QVERIFY(!QFileInfo::exists(m_app->root() + QStringLiteral("/x_y")));
    }

    void stoppedCopyRemovesWhatItWrote()
    {
        QFile big(source("big.dat"));
        // A 1 GiB zero-filled source, so the copy is still running when the job is destroyed.
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(1024 * kMiB));
        big.close();
        QVERIFY(QDir().mkpath(recordData()));
        auto job = std::make_unique<RecordImportCopy>();
        job->setRecord(description(1700000700, 1024));
        job->setFiles({source("big.dat")});
        job->setStore(m_base, QStringLiteral("DEV1"));
        QueuedSignalSpy update(job.get(), &RecordImportCopy::ProcessUpdate);
        job->start();
        // Two progress updates mean the copy has started writing.
        QVERIFY(UiTest::waitCount(update, 2));
        // Destroying the running job must stop it and remove its partial record folder.
        job.reset(); // the window goes while a copy runs
        QCOMPARE(LocalRecordFiles::tree(recordData()), QStringList());
    }
};

// The moc include is needed because the test class with Q_OBJECT is declared in this file.
QTEST_MAIN(tst_RecordImportCopy)
#include "tst_RecordImportCopy.moc"
