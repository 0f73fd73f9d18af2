/*
 * Tests the DB9 receive path at two levels. Db9FrameCutter is tested on its own: it is fed
 * datagrams and asked how many frames, bad sums and pending bytes remain. The CPCIDB9 panel is fed
 * UDP datagrams on loopback and checked through its child widgets. The frame helper builds 86-byte
 * frames with a correct sum, so each test varies only the fields it names. sendAndWait is the one
 * path into the panel and returns once haveNewData has fired the expected number of times. Each
 * panel test gets a fresh panel from init, bound to a port the system picks, because initTestCase
 * sets the listen port to 0 before any panel exists.
 */
#include <UiTestSupport.h>

#include <CPCIDB9.h>
#include <Db9Frame.h>
#include <Db9FrameCutter.h>
#include <TestTime.h>

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

namespace {
// An 86-byte frame with the given bytes placed by offset, and its sum over bytes 2 to 84.
QByteArray frame(std::initializer_list<QPair<int, QByteArray>> fields)
{
    // Bytes a test does not name stay zero, so a field left out reads as zero in the panel; the
    // second frame in frameFieldsShown relies on this to show an empty satellite set.
    QByteArray f(86, '\0');
    f.replace(0, 4, QByteArray::fromHex("55AA52B2"));
    // Fields are written after the header, so a field at offsets 0 to 3 would overwrite it; the
    // sum is taken afterwards, so it covers the bytes as finally written.
    for (const auto& field : fields)
        f.replace(field.first, field.second.size(), field.second);
    int sum = 0;
    // Bytes 0, 1 and 85 are outside the sum; with only {10, 84 03} set, the fields add 0x84 + 0x03
    // = 0x87 to header bytes 2 and 3.
    for (int i = 2; i <= 84; ++i)
        sum += quint8(f[i]);
    // Only the low byte is kept: a running sum of 0x187 stores 0x87.
    f[85] = char(sum & 0xFF);
    return f;
}

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}
} // namespace

class tst_CPCIDB9 : public QObject
{
    Q_OBJECT

    std::unique_ptr<CPCIDB9> m_panel;
    QUdpSocket m_sender;

    QString text(const char* name) { return UiTest::child<QLabel>(*m_panel, name)->text(); }
    QList<int> checkedSatellites()
    {
        QList<int> out;
        const auto buttons = UiTest::child<QGroupBox>(*m_panel, "groupBox_b3")->findChildren<QRadioButton*>();
        for (QRadioButton* b : buttons)
            if (b->isChecked())
                out << b->text().mid(2).toInt();
        // findChildren does not return buttons in satellite order, so the numbers are sorted
        // before tests compare them with a sorted list.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Sends datagrams to the panel and waits for `shown` displays.
    bool sendAndWait(const QList<QByteArray>& datagrams, int shown)
    {
        // The spy exists before any datagram is written, so a display that happens before the wait
        // starts is still counted.
        QueuedSignalSpy newData(m_panel.get(), &CPCIDB9::haveNewData);
        for (const QByteArray& d : datagrams)
            m_sender.writeDatagram(d, QHostAddress::LocalHost, m_panel->boundPort());
        // Returns false when the count is not reached within the window, and the caller's QVERIFY
        // then fails.
        if (!LinkTest::waitCount(newData, shown, TestTime::ms(10000)))
            return false;
        // Lets events queued behind the last signal run, so labels updated after haveNewData are
        // current when the caller reads them.
        QCoreApplication::processEvents();
        return true;
    }

private slots:
    // Port 0 asks the system for a free port; init then waits for boundPort to report it, and
    // sendAndWait sends there.
    void initTestCase() { CPCIDB9::setListenPort(0); }

    void init()
    {
        m_panel = std::make_unique<CPCIDB9>();
        // Polls rather than checking once, so the port may appear after construction returns.
        QTRY_VERIFY_WITH_TIMEOUT(m_panel->boundPort() != 0, TestTime::ms(10000));
    }
    // Destroying the panel between tests releases its port and drops whatever earlier frames left
    // on it.
    void cleanup() { m_panel.reset(); }

    void cutter_data()
    {
        QTest::addColumn<QList<QByteArray>>("datagrams");
        QTest::addColumn<int>("good");
        QTest::addColumn<int>("bad");
        QTest::addColumn<int>("left");
        // f carries only week 900 at offset 10; wrong is f with bit 0 of its sum byte flipped, so
        // only the sum is off.
        const QByteArray f = frame({{10, hex("8403")}});
        QByteArray wrong = f;
        wrong[85] = char(wrong[85] ^ 1);
        QTest::newRow("one frame") << QList<QByteArray>{f} << 1 << 0 << 0;
        QTest::newRow("split 40 and 46") << QList<QByteArray>{f.left(40), f.mid(40)} << 1 << 0 << 0;
        // 40 bytes are fewer than one 86-byte frame, so nothing is cut and all 40 stay pending.
        QTest::newRow("first half waits") << QList<QByteArray>{f.left(40)} << 0 << 0 << 40;
        // The three leading bytes are skipped while looking for the sync and are not counted as a
        // bad sum.
        QTest::newRow("three bytes of noise first") << QList<QByteArray>{hex("010203") + f} << 1 << 0 << 0;
        QTest::newRow("two frames in one datagram") << QList<QByteArray>{f + f} << 2 << 0 << 0;
        QTest::newRow("wrong sum, then a good frame") << QList<QByteArray>{wrong, f} << 1 << 1 << 0;
        // The four bytes start like a header but do not match it, so the cutter moves past them
        // and still finds f.
        QTest::newRow("sync without identifier is stepped over")
            << QList<QByteArray>{hex("55AA0000") + f} << 1 << 0 << 0;
        // 86 bytes of noise ending in the 55 of a pair: emptied whole, and that frame is lost.
        QByteArray noise(85, '\x11');
        // With no header inside, the whole 86-byte buffer is dropped along with its trailing 55.
        // The second datagram, f without its first byte, is 85 bytes, short of a frame, so it
        // stays pending: 0 frames, 85 left.
        noise.append('\x55');
        QTest::newRow("noise emptied, pair split across datagrams lost")
            << QList<QByteArray>{noise, f.mid(1)} << 0 << 0 << 85;
        // 50 bytes are below a frame's length, so they are kept even though they hold no header.
        QTest::newRow("short noise is kept until a frame's worth")
            << QList<QByteArray>{QByteArray(50, '\x11')} << 0 << 0 << 50;
    }
    void cutter()
    {
        QFETCH(QList<QByteArray>, datagrams);
        QFETCH(int, good);
        QFETCH(int, bad);
        QFETCH(int, left);
        Db9FrameCutter cutter;
        // append adds bad sums to this list and returns the whole frames it cut.
        QList<Db9FrameCutter::BadSum> sums;
        int frames = 0;
        for (const QByteArray& d : datagrams)
            frames += cutter.append(d, &sums).size();
        QCOMPARE(frames, good);
        QCOMPARE(sums.size(), bad);
        // pending is the number of bytes held back for the next append.
        QCOMPARE(cutter.pending(), left);
    }

    void startsWithoutData()
    {
        // Before any frame these labels show a placeholder rather than empty text.
        for (const char* name : {"label_positionOk", "label_datetime", "label_pdop", "label_satCN0Freq"})
            QCOMPARE(text(name), QStringLiteral("--"));
        QCOMPARE(m_panel->windowTitle(), QStringLiteral("DB9数据"));
        // One radio button per satellite, 64 in all.
        QCOMPARE(UiTest::child<QGroupBox>(*m_panel, "groupBox_b3")->findChildren<QRadioButton*>().size(), 64);
    }

    void frameFieldsShown()
    {
        const QByteArray f = frame({
            {4, hex("07")},
            {6, hex("F3")},
            {7, hex("A2")},                // version 2.3.7, high bits ignored
            {8, hex("01")},                // timing valid, numbers not
            {10, hex("8403")},             // week 900
            {12, hex("40E2010000000000")}, // 123456 s
            {20, hex("0180")},             // satellites 16 and 1
            {26, hex("0100")},             // satellite 64
            {28, hex("0C00")},
            {30, hex("01")},
            {31, hex("80A0D845")}, // 1171824768 -> 117.1824768
            {35, hex("FF3F9CFE")}, // -23314433 -> -2.3314433
            {39, hex("A0860100")}, // 100000 -> 10.0000
            {43, hex("190C03")},
            {46, hex("0574C05C")}, // 2025-12-3 01:01:01.500000
            {55, hex("04")},
            {56, hex("0A2D")},
            {78, hex("3F20")}, // satellite 10 at 45, satellite 63 at 32
            {80, hex("0100")},
            {82, hex("01")},
            {83, hex("9600")}, // 150 -> 1.5
        });
        QVERIFY(sendAndWait({f}, 1));
        QCOMPARE(text("label_version"), QStringLiteral("2.3.7"));
        QCOMPARE(text("label_valid_weektime"), QStringLiteral("有效"));
        QCOMPARE(text("label_valid_prn"), QStringLiteral("无效"));
        // 0x0384, read little-endian, is 900.
        QCOMPARE(text("label_bdWeek"), QStringLiteral("900"));
        // Eight bytes little-endian: 0x01E240 = 123456.
        QCOMPARE(text("label_bdWSec"), QStringLiteral("123456"));
        QCOMPARE(checkedSatellites(), (QList<int>{1, 16, 64}));
        QCOMPARE(text("label_satCnt"), QStringLiteral("12"));
        QCOMPARE(text("label_positionOk"), QStringLiteral("有效"));
        QCOMPARE(text("label_longi"), QStringLiteral("117.1824768"));
        QCOMPARE(text("label_lati"), QStringLiteral("-2.3314433"));
        // Altitude is divided by 10^4 and printed with four decimals, so 100000 shows as 10.0000.
        QCOMPARE(text("label_alti"), QStringLiteral("10.0000"));
        // Year byte 0x19 = 25 is shown as 2025, then month 0x0C = 12 and day 3, unpadded.
        QCOMPARE(text("label_datetime"), QStringLiteral("2025-12-3 01:01:01.500000"));
        // Byte 55 = 4 selects this band text; 5 in the next frame shows the invalid text.
        QCOMPARE(text("label_satCN0Freq"), QStringLiteral("B3A/B3I"));
        // 150 / 100 = 1.5.
        QCOMPARE(text("label_pdop"), QStringLiteral("1.5"));
        // Byte 82 = 1 reads as success; left at 0 in the next frame, it reads as a fault.
        QCOMPARE(text("label_selfCheck"), QStringLiteral("成功"));
        const auto* ch1 = UiTest::child<QRadioButton>(*m_panel, "radioButton_channel1");
        const auto* ch2 = UiTest::child<QRadioButton>(*m_panel, "radioButton_channel2");
        // Byte 80 = 1 turns channel 1 on; byte 81 = 0 leaves channel 2 off.
        QVERIFY(ch1->isChecked());
        QVERIFY(!ch2->isChecked());
        const auto labels = UiTest::child<QGroupBox>(*m_panel, "groupBox_cnr")->findChildren<QLabel*>();
        QStringList texts;
        for (const QLabel* l : labels)
            texts << l->text();
        // Satellite name and value are separate labels; the value carries a trailing space. 0x0A =
        // 10 and 0x2D = 45.
        QVERIFY(texts.contains(QStringLiteral("卫星10:")));
        QVERIFY(texts.contains(QStringLiteral("45 ")));
        QVERIFY(texts.contains(QStringLiteral("卫星63:")));

        // The next frame replaces everything: 5000 µs padded to six digits, unknown band, both
        // channels on.
        const QByteArray g =
            frame({{43, hex("190C03")}, {46, hex("055D4AFD")}, {55, hex("05")}, {80, hex("01")}, {81, hex("02")}});
        // Waits for the second display before reading; otherwise the first frame's values would
        // still be showing.
        QVERIFY(sendAndWait({g}, 1));
        QCOMPARE(text("label_datetime"), QStringLiteral("2025-12-3 01:00:00.005000"));
        QCOMPARE(text("label_satCN0Freq"), QStringLiteral("无效"));
        QCOMPARE(text("label_selfCheck"), QStringLiteral("故障"));
        // g has no satellite bytes, so no button stays checked: each frame sets the whole set
        // anew.
        QVERIFY(checkedSatellites().isEmpty());
        QVERIFY(ch1->isChecked());
        // Byte 81 = 2 is enough to check channel 2.
        QVERIFY(ch2->isChecked());
    }

    void badFramesKeepTheDisplay()
    {
        const QByteArray good = frame({{10, hex("0100")}});
        QByteArray bad = frame({{10, hex("0200")}});
        // Adding 1 makes the sum wrong while the rest of the frame stays intact.
        bad[85] = char(bad[85] + 1);
        const QByteArray next = frame({{10, hex("0300")}});
        QVERIFY(sendAndWait({good}, 1));
        QCOMPARE(text("label_bdWeek"), QStringLiteral("1"));
        // The bad frame must log one debug line matching this pattern. ignoreMessage keeps it out
        // of the output, and QtTest fails the test if the message never comes.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^校验错误 [0-9a-f]+ [0-9a-f]+$"));
        // A frame split 40/46, behind the bad one: shown once, after its second half.
        QVERIFY(sendAndWait({bad, next.left(40), next.mid(40)}, 1));
        // Week 2 from the bad frame never reaches the label.
        QCOMPARE(text("label_bdWeek"), QStringLiteral("3"));
    }

    void manyDatagramsAtOnceAreAllRead()
    {
        QList<QByteArray> burst;
        for (int i = 1; i <= 50; ++i)
            burst << frame({{10, QByteArray(1, char(i)) + QByteArray(1, '\0')}});
        // All 50 signals must arrive; a datagram left unread would leave the count short.
        QVERIFY(sendAndWait(burst, 50));
        QCOMPARE(text("label_bdWeek"), QStringLiteral("50"));
    }

    void indicatorsIgnoreClicks()
    {
        auto* sat = UiTest::child<QGroupBox>(*m_panel, "groupBox_b3")->findChildren<QRadioButton*>().first();
        auto* ch = UiTest::child<QRadioButton>(*m_panel, "radioButton_channel1");
        // The panel must be on screen for mouseClick to reach its children.
        m_panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
        QTest::mouseClick(sat, Qt::LeftButton);
        QTest::mouseClick(ch, Qt::LeftButton);
        // Clicks leave both buttons unchecked, so they act only as indicators.
        QVERIFY(!sat->isChecked());
        QVERIFY(!ch->isChecked());
    }
};

QTEST_MAIN(tst_CPCIDB9)
#include "tst_CPCIDB9.moc"
