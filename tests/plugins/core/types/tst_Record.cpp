/*
 * Checks Record's binary form. Serialize writes Name, StartTime, Duration and Size as four
 * little-endian bytes each, then Available, Type and Bit as one byte each. After that come a
 * four-byte band count with four bytes per band, then a four-byte remark length followed by the
 * remark's UTF-8 bytes. Deserialize is fed the same layout, whole and damaged, on a record that
 * already holds a remark and a band, so the tests can see which fields a bad tail leaves alone.
 * Each *_data slot builds rows that its matching slot fetches by column name.
 */
#include <Record.h>

#include <QtTest>

class tst_Record : public QObject
{
    Q_OBJECT

private slots:
    void writes_data()
    {
        QTest::addColumn<QList<int>>("bands");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("remarkLength");
        // This is the 15-byte head every row shares: Name 0x11223344 comes out as 44 33 22 11, and
        // Type -2 as the single byte FE.
        const QByteArray fixed = QByteArray::fromHex("44332211"
                                                     "01000000"
                                                     "02000000"
                                                     "03000000"
                                                     "01"
                                                     "FE"
                                                     "02");
        // One band gives a count of 1, then 7, then remark length 2 and the two bytes of "ab".
        QTest::newRow("one band, ascii remark") << QList<int>{7} << QStringLiteral("ab")
                                                << fixed
                                                       + QByteArray::fromHex("01000000"
                                                                             "07000000"
                                                                             "02000000"
                                                                             "6162")
                                                << 2;
        // A null remark still writes its four-byte length, as zero, and nothing after it.
        QTest::newRow("empty remark writes length 0 and no bytes") << QList<int>{1, 2} << QString()
                                                                   << fixed
                                                                          + QByteArray::fromHex("02000000"
                                                                                                "01000000"
                                                                                                "02000000"
                                                                                                "00000000")
                                                                   << 0;
        QTest::newRow("no bands") << QList<int>{} << QStringLiteral("x")
                                  << fixed
                                         + QByteArray::fromHex("00000000"
                                                               "01000000"
                                                               "78")
                                  << 1;
        // Two CJK characters take three UTF-8 bytes each, so RemarkLength is 6, not the character
        // count 2.
        QTest::newRow("remark length counts utf-8 bytes") << QList<int>{} << QStringLiteral("备注")
                                                          << fixed
                                                                 + QByteArray::fromHex("00000000"
                                                                                       "06000000"
                                                                                       "E5A487E6B3A8")
                                                          << 6;
    }
    void writes()
    {
        QFETCH(QList<int>, bands);
        QFETCH(QString, remark);
        QFETCH(QByteArray, expected);
        QFETCH(int, remarkLength);
        Record r;
        r.Name = 0x11223344;
        r.StartTime = 1;
        r.Duration = 2;
        r.Size = 3;
        r.Available = true;
        r.Type = -2;
        r.Bit = 2;
        r.Bands = bands;
        r.Remark = remark;
        QCOMPARE(r.Serialize(), expected);
        // RemarkLength is only checked after Serialize, which sets it from the encoded remark.
        QCOMPARE(r.RemarkLength, remarkLength);
    }

    void reads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<int>>("bands");
        QTest::addColumn<QString>("remark");
        // This is the head for the read rows; every row, damaged or not, must still give 5, 6, 7,
        // 8, true, 3 and 4 in reads().
        const QByteArray fixed = QByteArray::fromHex("05000000"
                                                     "06000000"
                                                     "07000000"
                                                     "08000000"
                                                     "01"
                                                     "03"
                                                     "04");
        // Count 2, then 0x0B and 0x0C for bands 11 and 12, then length 3 and "abc".
        QTest::newRow("whole") << fixed
                                      + QByteArray::fromHex("02000000"
                                                            "0B000000"
                                                            "0C000000"
                                                            "03000000"
                                                            "616263")
                               << QList<int>{11, 12} << QStringLiteral("abc");
        // Four bytes are taken, but the remark ends at the zero byte, leaving "a".
        QTest::newRow("zero byte cuts remark") << fixed
                                                      + QByteArray::fromHex("00000000"
                                                                            "04000000"
                                                                            "61006263")
                                               << QList<int>{} << QStringLiteral("a");
        // With length zero the record keeps the "old" remark set in reads(), while the band list
        // is still replaced by the empty one read.
        QTest::newRow("length 0 keeps old remark") << fixed
                                                          + QByteArray::fromHex("00000000"
                                                                                "00000000")
                                                   << QList<int>{} << QStringLiteral("old");
        // A count of FFFFFFFF cannot be met by the bytes that follow, so the bands come back empty
        // and the remark after them is never read.
        QTest::newRow("band count past the end gives no bands") << fixed
                                                                       + QByteArray::fromHex("FFFFFFFF"
                                                                                             "01000000")
                                                                << QList<int>{} << QStringLiteral("old");
        // Three bands are announced but only two follow; the partial list is dropped rather than
        // kept.
        QTest::newRow("stream ends inside bands") << fixed
                                                         + QByteArray::fromHex("03000000"
                                                                               "01000000"
                                                                               "02000000")
                                                  << QList<int>{} << QStringLiteral("old");
        // A length far past the end reads just the bytes present, here "hi".
        QTest::newRow("remark longer than the bytes left") << fixed
                                                                  + QByteArray::fromHex("00000000"
                                                                                        "FFFFFF7F"
                                                                                        "6869")
                                                           << QList<int>{} << QStringLiteral("hi");
        // FEFFFFFF is -2 as a signed length; the remark is emptied rather than kept as "old",
        // unlike the zero-length row.
        QTest::newRow("negative remark length reads nothing") << fixed
                                                                     + QByteArray::fromHex("00000000"
                                                                                           "FEFFFFFF"
                                                                                           "6869")
                                                              << QList<int>{} << QString();
    }
    void reads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<int>, bands);
        QFETCH(QString, remark);
        Record r;
        // These seed values let each row show whether a field was kept or overwritten.
        r.Remark = QStringLiteral("old");
        r.Bands = {99};
        r.Deserialize(bytes);
        QCOMPARE(r.Name, 5u);
        QCOMPARE(r.StartTime, 6u);
        QCOMPARE(r.Duration, 7u);
        QCOMPARE(r.Size, 8u);
        QCOMPARE(r.Available, true);
        QCOMPARE(int(r.Type), 3);
        QCOMPARE(int(r.Bit), 4);
        QCOMPARE(r.Bands, bands);
        QCOMPARE(r.Remark, remark);
    }

    void shortStreamReadsZeros()
    {
        Record r;
        r.Name = 9;
        // Two bytes cannot fill the four-byte Name. It reads as 0 rather than keeping 9 or taking
        // the partial bytes, Size reads as 0 and no bands are read.
        r.Deserialize(QByteArray::fromHex("0100"));
        QCOMPARE(r.Name, 0u);
        QCOMPARE(r.Size, 0u);
        QVERIFY(r.Bands.isEmpty());
    }

    void roundTrip()
    {
        Record a;
        a.Name = 1704110400;
        a.Bands = {1, 5, 9};
        // Two CJK characters at three bytes each plus " test" give a remark length of 11.
        a.Remark = QStringLiteral("户外 test");
        Record b;
        // Serialize runs on a before b reads the result, so a.RemarkLength is already set when it
        // is compared below.
        b.Deserialize(a.Serialize());
        QCOMPARE(b.Name, a.Name);
        QCOMPARE(b.Bands, a.Bands);
        QCOMPARE(b.Remark, a.Remark);
        QCOMPARE(b.RemarkLength, a.RemarkLength);
    }
};

// The slots run with a core application only, without a GUI; the moc include is needed because the
// Q_OBJECT class lives in this .cpp.
QTEST_GUILESS_MAIN(tst_Record)
#include "tst_Record.moc"
