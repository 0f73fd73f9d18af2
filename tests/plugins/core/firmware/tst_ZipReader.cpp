/*
 * Checks ZipReader::ListEntries against a stored archive assembled byte by byte, against archives
 * made by Info-ZIP zip and Python's zipfile, and against cut, altered or unsupported inputs. The
 * helpers in the anonymous namespace write the payload files, patch little-endian fields in place
 * and build the archive from header records. Each test slot makes a fresh TestAppDir, writes the
 * bytes or runs a producer there, then lists the file through a new ZipReader and compares names,
 * kinds and sizes. The producer slots need the zip, unzip and Python programs to run, because the
 * run helper reports a missing program as a failure.
 */
#include <TestAppDir.h>
#include <TestFiles.h>
#include <ZipReader.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

using TestFiles::readAll;
using TestFiles::writeFile;

namespace {
// Runs a producer program in `dir`; false when it isn't there or fails.
bool run(const QString& dir, const QString& program, const QStringList& args, const QByteArray& input = {})
{
    return TestFiles::run(program, args, input, dir);
}

// The payload files every producer packs: a kind entry, a script, a folder with a file.
void makePayload(const QString& dir)
{
    writeFile(dir + "/control", QByteArray(5000, 'c') + "end");
    writeFile(dir + "/update.sh", "#!/bin/sh\necho update\n");
    writeFile(dir + "/docs/readme.txt", "read me\n");
}

// Turns entries into "name|dir" or "name|file" strings in the reader's own order, so one QCOMPARE
// checks names, kinds and order together.
QStringList describe(const std::list<ZipEntry>& entries)
{
    QStringList out;
    for (const ZipEntry& e : entries)
        out << QString::fromStdString(e.name) + (e.isDirectory ? "|dir" : "|file");
    return out;
}

// Uses a new ZipReader for each call, so no state carries over between listings. The error text is
// copied whenever a pointer is given, even when listing succeeds.
bool list(const QString& path, std::list<ZipEntry>& entries, std::string* error = nullptr)
{
    ZipReader reader(path.toLocal8Bit().toStdString());
    const bool ok = reader.ListEntries(entries);
    if (error)
        *error = reader.ErrorText();
    return ok;
}

// Writes the value little-endian by overwriting two existing bytes. `at` and `at + 1` must already
// be valid indexes, because QByteArray::operator[] does not grow the array.
void putU16(QByteArray& b, int at, quint16 v)
{
    b[at] = char(v & 0xff);
    b[at + 1] = char(v >> 8);
}

// Writes four little-endian bytes in place, lowest byte first, so 0xfffffff0 becomes f0 ff ff ff
// starting at `at`.
void putU32(QByteArray& b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}

// What a local and a central header both say of a stored file holding "hello": version 1.0
// needed, no flags, stored, time and date 0, its CRC, both sizes 5, and its name's length.
QByteArray fileFields(quint16 nameLength)
{
    QByteArray fields = QByteArray::fromHex("0a00"
                                            "0000"
                                            "0000"
                                            "00000000"
                                            "86a61036"
                                            "05000000"
                                            "05000000"
                                            "0000");
    // Offset 22 of the fields block is the name length. It follows version, flags and method (2
    // bytes each), time and date (4), CRC (4), and the two 4-byte sizes.
    putU16(fields, 22, nameLength);
    return fields;
}

// A stored archive with the one file "control" holding "hello", written out from the record
// tables: local header, data, central directory header, end of central directory.
QByteArray handMadeArchive(const QByteArray& comment = {})
{
    const QByteArray file = fileFields(7);
    const QByteArray local = QByteArray::fromHex("504b0304") + file + QByteArray::fromHex("0000") + "control" + "hello";
    // Made by version 3.0 on Unix; no extra field, comment, disk or internal attributes; mode
    // 0100644; the local header at offset 0.
    const QByteArray central = QByteArray::fromHex("504b0102"
                                                   "1e03")
                             + file
                             + QByteArray::fromHex("0000"
                                                   "0000"
                                                   "0000"
                                                   "0000"
                                                   "0000a481"
                                                   "00000000")
                             + "control";
    // In the end record, the central directory size 0x35 is 53, which is 46 + 7 for the header and
    // its name. Its offset 0x2a is 42, which is 30 + 7 + 5 for the local header, name and data.
    QByteArray end = QByteArray::fromHex("504b0506"
                                         "0000"
                                         "0000"
                                         "0100"
                                         "0100"
                                         "35000000"
                                         "2a000000"
                                         "0000");
    // The last two bytes of the end record hold the comment length. The comment bytes are appended
    // after the record.
    putU16(end, 20, quint16(comment.size()));
    return local + central + end + comment;
}
} // namespace

class tst_ZipReader : public QObject
{
    Q_OBJECT

private slots:
    // One row uses an empty archive comment and one a non-empty one, so reading is checked both
    // when the end record is the last 22 bytes and when comment bytes follow it.
    void handMadeArchive_data()
    {
        QTest::addColumn<QByteArray>("comment");
        QTest::newRow("no comment") << QByteArray();
        QTest::newRow("with comment") << QByteArray("firmware 1.2");
    }

    void handMadeArchive()
    {
        QFETCH(QByteArray, comment);
        TestAppDir app;
        const QString path = app.root() + "/hand.zip";
        const QByteArray bytes = ::handMadeArchive(comment);
        // Expected length: 30-byte local header, 7-byte name, 5 bytes of data, 46-byte central
        // header, its 7-byte name, 22-byte end record, then the comment.
        QCOMPARE(bytes.size(), 30 + 7 + 5 + 46 + 7 + 22 + comment.size());
        writeFile(path, bytes);
        std::list<ZipEntry> entries;
        QVERIFY(list(path, entries));
        QCOMPARE(entries.size(), size_t(1));
        QCOMPARE(entries.front().name, std::string("control"));
        QCOMPARE(entries.front().compressedSize, uint64_t(5));
        QCOMPARE(entries.front().uncompressedSize, uint64_t(5));
        QVERIFY(!entries.front().isDirectory);
        // Our archive is one that a real unpacker accepts.
        QVERIFY(run(app.root(), "unzip", {"-tq", path}));
    }

    void producers_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        const QStringList files{"control", "update.sh", "docs/", "docs/readme.txt"};
        // `files.mid(0, 3)` passes control, update.sh and docs/, and `-r` adds docs/readme.txt.
        // The expected listing therefore has four entries even though only three paths are named.
        QTest::newRow("info-zip stored") << "zip" << (QStringList{"-q", "-0", "-r", "out.zip"} + files.mid(0, 3))
                                         << QByteArray();
        QTest::newRow("info-zip deflated")
            << "zip" << (QStringList{"-q", "-9", "-r", "out.zip"} + files.mid(0, 3)) << QByteArray();
        // With `-z`, zip reads the archive comment from standard input, which is why this row
        // feeds "release notes\n".
        QTest::newRow("info-zip with comment")
            << "zip" << (QStringList{"-q", "-z", "-r", "out.zip"} + files.mid(0, 3)) << QByteArray("release notes\n");
        // `-fz` makes zip write zip64 records even though the payload is small.
        QTest::newRow("info-zip zip64") << "zip" << (QStringList{"-q", "-fz", "-r", "out.zip"} + files.mid(0, 3))
                                        << QByteArray();
        // The script's mode argument picks the variant. Only "deflated" compresses, "zip64" forces
        // zip64 per entry while still storing, and "comment" sets an archive comment. Folder names
        // ending in '/' are written as empty entries.
        const QString py = QStringLiteral("import sys, zipfile\n"
                                          "mode = sys.argv[1]\n"
                                          "c = zipfile.ZIP_DEFLATED if mode == 'deflated' else zipfile.ZIP_STORED\n"
                                          "with zipfile.ZipFile('out.zip', 'w', compression=c) as z:\n"
                                          "    for n in ['control', 'update.sh', 'docs/', 'docs/readme.txt']:\n"
                                          "        if n.endswith('/'):\n"
                                          "            z.writestr(zipfile.ZipInfo(n), b'')\n"
                                          "        elif mode == 'zip64':\n"
                                          "            with z.open(n, 'w', force_zip64=True) as f:\n"
                                          "                f.write(open(n, 'rb').read())\n"
                                          "        else:\n"
                                          "            z.write(n)\n"
                                          "    if mode == 'comment':\n"
                                          "        z.comment = b'made by python'\n");
        // Adds one row per script mode, each running the same script under TestAppDir::python().
        for (const char* mode : {"stored", "deflated", "comment", "zip64"})
            QTest::newRow(qPrintable(QStringLiteral("python %1").arg(mode)))
                << TestAppDir::python() << QStringList{"-c", py, mode} << QByteArray();
    }

    void producers()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        TestAppDir app;
        const QString dir = app.root() + "/pack";
        // The payload goes under "pack" and the producer runs there, so the archive names are
        // relative, such as "control" and "docs/readme.txt".
        makePayload(dir);
        QVERIFY2(run(dir, program, args, input), qPrintable(program));
        std::list<ZipEntry> entries;
        std::string error;
        QVERIFY2(list(dir + "/out.zip", entries, &error), error.c_str());
        QCOMPARE(describe(entries),
                 (QStringList{"control|file", "update.sh|file", "docs/|dir", "docs/readme.txt|file"}));
        // The first entry is "control", holding 5000 'c' bytes plus "end", which is 5003 bytes.
        QCOMPARE(entries.front().uncompressedSize, uint64_t(5003));
        // The exact stored size is checked only for zip's `-0` row. Python's stored row passes
        // "stored" rather than "-0", so it is not checked here.
        if (program == "zip" && args.contains("-0"))
            QCOMPARE(entries.front().compressedSize, uint64_t(5003));
        // 5000 repeated bytes deflate to far less, so both the `-9` and "deflated" rows must
        // report a compressed size below 5003.
        if (args.contains("deflated") || args.contains("-9"))
            QVERIFY(entries.front().compressedSize < 5003);
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = ::handMadeArchive("note");
        // Each cut length falls inside a different record of the 4-byte-comment archive. 20 < 30
        // lands in the local header, 33 in the name (30..37), 40 in the data (37..42), and 60 in
        // the central header (42..88).
        QTest::newRow("cut inside the local header") << good.left(20);
        QTest::newRow("cut inside the name") << good.left(33);
        QTest::newRow("cut inside the data") << good.left(40);
        QTest::newRow("cut inside the central header") << good.left(60);
        // The end record plus the "note" comment makes up the last 26 bytes, so dropping 10 cuts
        // into the record's fixed part, while dropping 2 cuts into the comment.
        QTest::newRow("cut inside the end record") << good.left(good.size() - 10);
        QTest::newRow("cut inside the archive comment") << good.left(good.size() - 2);
        QByteArray hostileName = good;
        // Offset 26 is the local header's name length, which is 4 signature bytes plus 22, here
        // set to 65535.
        putU16(hostileName, 26, 0xffff);
        QTest::newRow("name length past the end") << hostileName;
        QByteArray hostileSize = good;
        // Offset 18 is the local compressed size, which is 4 plus 14.
        putU32(hostileSize, 18, 0xfffffff0u);
        QTest::newRow("compressed size past the end") << hostileSize;
        QByteArray zip64WithoutField = good;
        // 0xffffffff in a size field announces a zip64 extra field, but this header has no extra
        // field at all.
        putU32(zip64WithoutField, 18, 0xffffffffu);
        QTest::newRow("zip64 size without its field") << zip64WithoutField;
        QByteArray hostileComment = good;
        // The comment length sits in the 2 bytes just before the 4-byte comment "note".
        putU16(hostileComment, good.size() - 4 - 2, 0xffff);
        QTest::newRow("comment length past the end") << hostileComment;
        QTest::newRow("bytes after the end record") << good + "junk";
        QTest::newRow("not a zip at all") << QByteArray("This is a text file, not an archive.\n");
        QByteArray descriptor = good;
        // Flag bit 3 (0x0008) at offset 6 says the sizes follow the data in a descriptor. The
        // local sizes at 18 and 22 are then zeroed, while the central header still says 5.
        putU16(descriptor, 6, 0x0008);
        putU32(descriptor, 18, 0);
        putU32(descriptor, 22, 0);
        QTest::newRow("sizes deferred to a data descriptor") << descriptor;
    }

    void refused()
    {
        QFETCH(QByteArray, bytes);
        TestAppDir app;
        const QString path = app.root() + "/bad.zip";
        writeFile(path, bytes);
        std::list<ZipEntry> entries;
        std::string error;
        // Every row must fail and must also leave a non-empty error text.
        QVERIFY(!list(path, entries, &error));
        QVERIFY(!error.empty());
    }

    void everyPrefixOfARealArchiveIsReadSafely()
    {
        TestAppDir app;
        const QString dir = app.root() + "/pack";
        makePayload(dir);
        // `-z` takes "c\n" from standard input as the archive comment, so the archive ends with a
        // comment record.
        QVERIFY(run(dir, "zip", {"-q", "-z", "-r", "out.zip", "control", "update.sh", "docs/"}, "c\n"));
        const QByteArray whole = readAll(dir + "/out.zip");
        QVERIFY(whole.size() > 100);
        int accepted = 0;
        // Tries every proper prefix, from 1 byte up to one byte short of the whole file.
        for (int n = 1; n < whole.size(); ++n) {
            writeFile(dir + "/cut.zip", whole.left(n));
            std::list<ZipEntry> entries;
            if (list(dir + "/cut.zip", entries))
                ++accepted; // only a cut that falls exactly between two records
            // Whatever a prefix yields, no entry may claim more compressed bytes than the n bytes
            // present.
            for (const ZipEntry& e : entries)
                QVERIFY(e.compressedSize <= uint64_t(n));
        }
        // Records end at: each local entry, each central header, the end record's comment.
        QVERIFY2(accepted <= 10, qPrintable(QString::number(accepted)));
    }

    void pythonStreamingArchiveIsRefusedWithAMessage()
    {
        TestAppDir app;
        const QString dir = app.root() + "/pack";
        makePayload(dir);
        // Written to an unseekable stream, the sizes follow the data in a descriptor.
        const QString py =
            QStringLiteral("import sys, zipfile\n"
                           "class Stream:\n"
                           "    def __init__(self, f): self.f = f\n"
                           "    def write(self, b): return self.f.write(b)\n"
                           "    def flush(self): self.f.flush()\n"
                           "with zipfile.ZipFile(Stream(sys.stdout.buffer), 'w', zipfile.ZIP_DEFLATED) as z:\n"
                           "    z.write('control')\n");
        QProcess p;
        p.setWorkingDirectory(dir);
        // Standard output goes straight to stream.zip, so the archive is exactly what the script
        // printed.
        p.setStandardOutputFile(dir + "/stream.zip");
        p.start(TestAppDir::python(), {"-c", py});
        // Waits up to 30 seconds and requires a clean exit, so a failure to list can only come
        // from the reader.
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        std::list<ZipEntry> entries;
        std::string error;
        QVERIFY(!list(dir + "/stream.zip", entries, &error));
        QVERIFY(!error.empty());
    }

    void emptyMissingAndUnnamed()
    {
        TestAppDir app;
        writeFile(app.root() + "/empty.zip", QByteArray());
        std::list<ZipEntry> entries;
        // A zero-byte file is accepted as an archive with no entries rather than treated as an
        // error.
        QVERIFY(list(app.root() + "/empty.zip", entries));
        QVERIFY(entries.empty());
        std::string error;
        QVERIFY(!list(app.root() + "/missing.zip", entries, &error));
        QVERIFY(!error.empty());
        // An empty path must also fail.
        QVERIFY(!list(QString(), entries, &error));
    }

    void entryNames_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QByteArray nul = ::handMadeArchive();
        // Index 34 is byte 4 of the name, which starts after the 30-byte local header.
        nul[30 + 4] = '\0'; // "cont\0ol"
        QTest::newRow("name ends at its first NUL") << nul << "cont";
        // A local header whose name is 0 bytes long, its data, and an end record.
        const QByteArray unnamed = QByteArray::fromHex("504b0304") + ::fileFields(0) + QByteArray::fromHex("0000")
                                 + "hello"
                                 + QByteArray::fromHex("504b0506"
                                                       "0000"
                                                       "0000"
                                                       "0100"
                                                       "0100"
                                                       "00000000"
                                                       "23000000"
                                                       "0000");
        QTest::newRow("entry without a name") << unnamed << "";
    }

    void entryNames()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        TestAppDir app;
        writeFile(app.root() + "/names.zip", bytes);
        std::list<ZipEntry> entries;
        QVERIFY(list(app.root() + "/names.zip", entries));
        // Each row must yield exactly one entry, marked as a file, whose name matches the row's
        // expected string.
        QCOMPARE(entries.size(), size_t(1));
        QCOMPARE(QString::fromStdString(entries.front().name), name);
        QVERIFY(!entries.front().isDirectory);
    }
};

QTEST_GUILESS_MAIN(tst_ZipReader)
#include "tst_ZipReader.moc"
