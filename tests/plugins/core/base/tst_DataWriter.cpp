/*
 * Exercises DataWriter, which writes blocks to a named file and, once a part reaches its size
 * limit, continues in numbered " PartN" files beside it. Most tests build a writer with a limit,
 * set a file name, write some blocks, and then check the folder listing and the bytes on disk.
 * partsOfASeries also joins the parts in order and compares the result with the source data using
 * cmp. The other tests cover the default limit, folder creation, names that cannot be used,
 * setting a name again, close(), and a path that cannot be opened.
 */
#include <DataWriter.h>
#include <TestFiles.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using Kelo::Core::DataWriter;

using TestFiles::readAll;

namespace {
QByteArray pattern(int size)
{
    // Leaving the buffer uninitialized is harmless because the loop below sets every byte.
    QByteArray data(size, Qt::Uninitialized);
    // The i/251 term stops the bytes from repeating every 256 positions, so a part that is shifted
    // or out of order changes the joined bytes. For example, i=1 gives 7 and i=251 gives
    // (1757+1)&255 = 222.
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 7 + i / 251) & 0xFF);
    return data;
}

QStringList entries(const QString& dir)
{
    // Lists files only, sorted by name, so the listing matches the part order as long as there are
    // fewer than ten parts.
    return QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}
} // namespace

class tst_DataWriter : public QObject
{
    Q_OBJECT

private slots:
    void partsOfASeries_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("blocks");
        // Expected part sizes in order: part 1, part 2, ...
        QTest::addColumn<QList<qint64>>("sizes");
        // A trace of this row: 4, 8, 12 reaches the limit of 10, so the fourth block starts part
        // 2. Part 2 also ends at 12, and the 4 bytes left go to part 3. Writes are never split, so
        // a part can go past the limit.
        QTest::newRow("limit 10, blocks of 4") << qint64(10) << 4 << 7 << QList<qint64>{12, 12, 4};
        // Reaching the limit exactly also moves on, but the last write leaves no empty third part.
        QTest::newRow("part exactly at the limit") << qint64(12) << 4 << 6 << QList<qint64>{12, 12};
        QTest::newRow("limit of one byte") << qint64(1) << 3 << 3 << QList<qint64>{3, 3, 3};
        // A single write larger than the limit goes whole into its own part.
        QTest::newRow("block larger than the limit") << qint64(5) << 64 << 2 << QList<qint64>{64, 64};
        // With only one part, the file keeps the plain name and gets no Part number.
        QTest::newRow("never reaches the limit") << qint64(1000) << 10 << 5 << QList<qint64>{50};
    }

    void partsOfASeries()
    {
        QFETCH(qint64, limit);
        QFETCH(int, block);
        QFETCH(int, blocks);
        QFETCH(QList<qint64>, sizes);
        QTemporaryDir tmp;
        // The "out" folder does not exist yet, so the writer has to create it.
        const QString out = tmp.path() + QStringLiteral("/out");
        const QByteArray data = pattern(block * blocks);
        {
            // The inner braces destroy the writer before the parts are read back.
            DataWriter writer(limit);
            QVERIFY(writer.setFileName(out + QStringLiteral("/log.dat")));
            for (int i = 0; i < blocks; ++i)
                writer.write(data.mid(i * block, block));
        }
        QStringList expectedNames;
        // Once the output is split, even the first part is named "Part1" and no plain "log.dat" is
        // left.
        if (sizes.size() == 1)
            expectedNames << QStringLiteral("log.dat");
        else
            for (int i = 1; i <= sizes.size(); ++i)
                expectedNames << QStringLiteral("log Part%1.dat").arg(i);
        QCOMPARE(entries(out), expectedNames);

        // Concatenate the parts in their order and let cmp compare them with the data written.
        const QString joined = tmp.path() + QStringLiteral("/joined");
        const QString original = tmp.path() + QStringLiteral("/original");
        QFile j(joined), o(original);
        QVERIFY(j.open(QIODevice::WriteOnly) && o.open(QIODevice::WriteOnly));
        for (int i = 0; i < expectedNames.size(); ++i) {
            const QByteArray part = readAll(out + QLatin1Char('/') + expectedNames[i]);
            QCOMPARE(qint64(part.size()), sizes[i]);
            j.write(part);
        }
        o.write(data);
        j.close();
        o.close();
        // cmp exits with 0 only when both files are byte-for-byte equal. This needs a cmp program
        // on the PATH.
        QCOMPARE(QProcess::execute(QStringLiteral("cmp"), {joined, original}), 0);
    }

    void defaultLimit()
    {
        // A limit of 0 and the default constructor give the same default limit. Any positive value
        // is kept as given.
        QCOMPARE(DataWriter(0).sizeLimit(), Q_INT64_C(1099511627776));
        QCOMPARE(DataWriter().sizeLimit(), Q_INT64_C(1099511627776));
        QCOMPARE(DataWriter(7).sizeLimit(), qint64(7));
        // Checks that DataWriter has a meta-object registered under its namespace.
        QCOMPARE(DataWriter::staticMetaObject.className(), "Kelo::Core::DataWriter");
    }

    void createsMissingFolders()
    {
        QTemporaryDir tmp;
        DataWriter writer(100);
        // Three folder levels are missing before the file.
        writer.setFileName(tmp.path() + QStringLiteral("/a/b/c/x.bin"));
        writer.write("abc");
        QCOMPARE(readAll(tmp.path() + QStringLiteral("/a/b/c/x.bin")), QByteArray("abc"));
    }

    void unusableNamesWriteNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("suffix only") << QStringLiteral("dir/.dat");
        QTest::newRow("folder only") << QStringLiteral("dir/");
    }

    void unusableNamesWriteNothing()
    {
        QFETCH(QString, name);
        QTemporaryDir tmp;
        // An empty name stays empty. Other names are placed in the temporary folder, so anything
        // the writer created would show up in its listing.
        const QString full = name.isEmpty() ? name : tmp.path() + QLatin1Char('/') + name;
        DataWriter writer(10);
        writer.setFileName(full);
        QVERIFY(writer.currentFile() == nullptr);
        writer.write("data");
        // AllEntries counts folders as well, so not even "dir" may be created.
        QVERIFY(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }

    void sameNameStillRestarts()
    {
        QTemporaryDir tmp;
        const QString name = tmp.path() + QStringLiteral("/s.dat");
        DataWriter writer(1000);
        QVERIFY(writer.setFileName(name));
        writer.write("one");
        QVERIFY(writer.currentFile()->isOpen());
        // Setting the same name again returns false, but it still closes the open part.
        QVERIFY(!writer.setFileName(name));
        // The open part was closed and forgotten; a new object on the same name appends.
        QVERIFY(!writer.currentFile()->isOpen());
        // The next write reopens the same name and appends instead of truncating.
        writer.write("two");
        QCOMPARE(readAll(name), QByteArray("onetwo"));
    }

    void newNameAfterSplitStartsNewSeries()
    {
        QTemporaryDir tmp;
        DataWriter writer(4);
        writer.setFileName(tmp.path() + QStringLiteral("/first.dat"));
        writer.write("1234");
        // With a limit of 4, "1234" fills part 1, this write fills part 2, and "abcd" fills part
        // 3.
        writer.write("5678"); // goes to "first Part2.dat"
        writer.write("abcd");
        // After part 3 reaches the limit, the writer already refers to part 4, which is not opened
        // and has no file on disk yet.
        QVERIFY(writer.currentFile() != nullptr); // splits: the object now names part 4, closed
        // A different name returns true and starts a new series with an unnumbered file. The parts
        // of the first series stay as they are.
        QVERIFY(writer.setFileName(tmp.path() + QStringLiteral("/second.dat")));
        writer.write("wxyz");
        QCOMPARE(readAll(tmp.path() + QStringLiteral("/second.dat")), QByteArray("wxyz"));
        QCOMPARE(entries(tmp.path()),
                 (QStringList{"first Part1.dat", "first Part2.dat", "first Part3.dat", "second.dat"}));
    }

    void closeThenWriteAppendsToTheSamePart()
    {
        QTemporaryDir tmp;
        const QString name = tmp.path() + QStringLiteral("/c.dat");
        DataWriter writer(100);
        writer.setFileName(name);
        writer.write("ab");
        writer.close();
        // close() keeps the name, so this write reopens the file and appends.
        writer.write("cd");
        QCOMPARE(readAll(name), QByteArray("abcd"));
    }

    void dotsAndPartInFolderNamesAreLeftAlone()
    {
        QTemporaryDir tmp;
        const QString dir = tmp.path() + QStringLiteral("/Part7.v2");
        DataWriter writer(2);
        // For a name without a suffix, " PartN" is added at the end. The dot and the word "Part"
        // in the folder name are not touched.
        writer.setFileName(dir + QStringLiteral("/stream"));
        writer.write("aa");
        writer.write("bb");
        writer.write("cc");
        QCOMPARE(entries(dir), (QStringList{"stream Part1", "stream Part2", "stream Part3"}));
        QCOMPARE(readAll(dir + QStringLiteral("/stream Part3")), QByteArray("cc"));
    }

    void partThatCannotBeOpenedLosesOnlyThatWrite_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::newRow("limit above the folder's size") << qint64(1 << 20);
        // A folder's reported size can be larger than 16, so this row checks that a part that
        // failed to open is not measured and split.
        QTest::newRow("limit below the folder's size") << qint64(16);
    }

    void partThatCannotBeOpenedLosesOnlyThatWrite()
    {
        QFETCH(qint64, limit);
        QTemporaryDir tmp;
        const QString name = tmp.path() + QStringLiteral("/busy.dat");
        // A folder at the file's path makes every open of that path fail.
        QVERIFY(QDir().mkpath(name)); // a folder where the file should be
        DataWriter writer(limit);
        writer.setFileName(name);
        writer.write("lost");
        writer.write("lost too");
        QVERIFY(QFileInfo(name).isDir()); // not renamed as a part
        // No part files appear, and the folder has not been renamed to a part name.
        QCOMPARE(entries(tmp.path()), QStringList());
        QVERIFY(QDir().rmdir(name));
        // After the folder is gone, the write succeeds under the plain name. This shows the failed
        // writes did not move on to a new part.
        writer.write("kept");
        QCOMPARE(readAll(name), QByteArray("kept"));
    }
};

QTEST_GUILESS_MAIN(tst_DataWriter)
#include "tst_DataWriter.moc"
