/*
 * Drives FrequencyDataTransportManager with hand-built spectrum datagrams and with a live
 * simulated instrument, and checks the curves it emits through UpdateFrequencyArray. Each datagram
 * carries a 4-byte level correction, then the upper half of 1024 bins, then the lower half. The
 * curve puts the lower half first and the upper half from point 1024, at the band's centre. Each
 * test gets a fresh simulator, protocol manager and transport manager from init(). The band must
 * be announced with slot_FrequencyControlUpdate before data is fed, because the x axis is built
 * from that band's centre.
 */
#include <ExtendHandler.h>
#include <FileLogger.h>
#include <FrequencyDataThread.h>
#include <FrequencyDataTransportManager.h>
#include <InstrumentSim.h>
#include <LinkTest.h>
#include <LinkTestCase.h>
#include <ProtocolManager.h>
#include <RunStatus.h>
#include <SpectrumSender.h>
#include <TcpConnect.h>
#include <TestAppDir.h>

#include <QSignalSpy>
#include <QUdpSocket>
#include <QtTest>
#include <QueuedSignalSpy.h>

#include <cmath>
#include <functional>
#include <memory>

// Registered so the queued spies and QVariant::value can carry the curve argument of
// UpdateFrequencyArray.
Q_DECLARE_METATYPE(QVector<QPointF>)

using LinkTest::waitFor;

namespace {
// Width of one bin in MHz. 1024 bins of 0.029296875 span exactly 30 MHz, so band 1's lower half
// runs from 1545 up to its 1575 centre.
constexpr double kDf = 0.029296875;
constexpr double kFullScale = 9.030873362283398;

// Gives the level the manager is expected to compute for a raw bin. A raw 1 gives 10 * (0 -
// 9.0309), about -90.31, and the 32767 * 32767 bin used below is treated as 0 dB.
double levelOf(quint32 x)
{
    return 10.0 * (std::log10(double(x)) - kFullScale);
}

// Header and halves written out field by field: upper half (centre and above) first.
QByteArray datagram(qint32 correction, const QVector<quint32>& lower, const QVector<quint32>& upper, int extra = 0)
{
    QByteArray d;
    // Writes each value little-endian, low byte first. A correction plus two halves of 1024 values
    // makes 4 + 8192 = 8196 bytes.
    auto put = [&d](quint32 v) {
        for (int b = 0; b < 4; ++b)
            d.append(char((v >> (8 * b)) & 0xFF));
    };
    // The cast keeps the two's-complement bits, so a negative correction travels intact.
    put(quint32(correction));
    for (quint32 v : upper)
        put(v);
    for (quint32 v : lower)
        put(v);
    // Optional trailing bytes, for lengths past the standard 8196.
    d.append(QByteArray(extra, '\x01'));
    return d;
}

// 1024 bins of raw value 1, so each point is about -90.31 dB.
QVector<quint32> ones(int n = 1024)
{
    return QVector<quint32>(n, 1);
}

// Binding port 0 lets the OS pick a free port. The probe socket closes on return, so the port is
// only known to be free at that moment.
quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

// Curves collected in the test's thread; they arrive queued from the receiver thread.
class Curves : public QObject
{
    Q_OBJECT
public:
    // One entry per curve, in the order the curves arrive.
    QList<QVector<QPointF>> curves;
    // The other signal arguments are ignored. The changed() signal lets waitFor re-check the count
    // on each arrival.
    void onCurve(const QVector<QPointF>& points, uint, double, double)
    {
        curves << points;
        emit changed();
    }
signals:
    void changed();
};
} // namespace

class tst_SpectrumStream : public LinkTestCase
{
    Q_OBJECT

private slots:
    void init()
    {
        // Clears the shared run state so a status left behind by an earlier test does not change
        // which offset applies.
        LinkTest::resetRunState();
        QVERIFY(LinkTest::startSim(m_sim, m_pm));
        FreqBand l1;
        l1.name = QStringLiteral("GPS L1");
        l1.freq = 1575420000;
        FreqBand b3;
        b3.name = QStringLiteral("BDS B3");
        b3.freq = 1268520000;
        // Keys 1 and 3 are the band ids passed to slot_FrequencyControlUpdate below. Centres are
        // whole MHz: 1575420000 Hz gives 1575.
        m_pm->freqBands.insert(1, l1);
        m_pm->freqBands.insert(3, b3);
        // The manager is given a pointer into m_pm, so m_pm must outlive it.
        m_fm = std::make_unique<FrequencyDataTransportManager>(&m_pm->units());
        m_fm->receiverThread()->setBindAddressForTest(QHostAddress::LocalHost);
    }
    void cleanup()
    {
        // The manager goes first because it points at m_pm's units, and m_pm goes before the
        // simulator it talks to.
        m_fm.reset();
        m_pm.reset();
        m_sim.reset();
    }

    void workedDatagram()
    {
        m_fm->slot_FrequencyControlUpdate(true, 1, 0);
        QCOMPARE(m_fm->centreFrequency(), 1575u);
        QueuedSignalSpy spy(m_fm.get(), &FrequencyDataTransportManager::UpdateFrequencyArray);
        m_fm->slot_UdpData(datagram(0, ones(), ones()));
        QCOMPARE(spy.count(), 1);
        const auto points = spy.at(0).at(0).value<QVector<QPointF>>();
        QCOMPARE(points.size(), 2048);
        for (int i = 0; i < points.size(); ++i) {
            QCOMPARE(points.at(i).x(), 1545.0 + i * kDf);
            // Every bin is raw 1 with no correction, so every y is levelOf(1).
            QCOMPARE(points.at(i).y(), 10 * (0 - kFullScale));
        }
        QCOMPARE(points.at(1024).x(), 1575.0);
        // The touched value is the peak level truncated toward zero and carried as uint: -90.31
        // gives -90.
        QCOMPARE(spy.at(0).at(1).toUInt(), uint(-90));
        // With every bin equal, the peak is reported at the first point, 1545.
        QCOMPARE(spy.at(0).at(2).toDouble(), 1545.0);
        QCOMPARE(spy.at(0).at(3).toDouble(), 10 * (0 - kFullScale));
        // The manager keeps the emitted curve for later reads.
        QCOMPARE(m_fm->lastCurve(), points);
    }

    void halvesPlacedAndPeakFound()
    {
        m_fm->slot_FrequencyControlUpdate(true, 3, 0);
        QCOMPARE(m_fm->centreFrequency(), 1268u);
        QVector<quint32> lower = ones(), upper = ones();
        lower[0] = 10;     // 1238 MHz
        upper[0] = 1000;   // the centre bin
        upper[1023] = 100; // top bin
        QueuedSignalSpy spy(m_fm.get(), &FrequencyDataTransportManager::UpdateFrequencyArray);
        // A level correction of 3 takes 3 dB off every non-zero bin.
        m_fm->slot_UdpData(datagram(3, lower, upper));
        const auto points = spy.at(0).at(0).value<QVector<QPointF>>();
        // lower[0] lands on point 0 and upper[0] on point 1024. The halves swap places relative to
        // the datagram.
        QCOMPARE(points.at(0), QPointF(1238.0, levelOf(10) - 3));
        QCOMPARE(points.at(1024), QPointF(1268.0, levelOf(1000) - 3));
        QCOMPARE(points.at(2047), QPointF(1268.0 + 1023 * kDf, levelOf(100) - 3));
        QCOMPARE(points.at(1), QPointF(1238.0 + kDf, levelOf(1) - 3));
        QCOMPARE(spy.at(0).at(2).toDouble(), 1268.0);
        QCOMPARE(spy.at(0).at(3).toDouble(), levelOf(1000) - 3);
        // The peak is the centre bin: levelOf(1000) - 3 = -60.31 - 3 = -63.31, which truncates to
        // -63.
        QCOMPARE(spy.at(0).at(1).toUInt(), uint(qint32(levelOf(1000) - 3)));
    }

    void maxTouchedKeepsHighestUntilSwitch()
    {
        m_fm->slot_FrequencyControlUpdate(true, 1, 0);
        QueuedSignalSpy spy(m_fm.get(), &FrequencyDataTransportManager::UpdateFrequencyArray);
        QVector<quint32> loud = ones();
        loud[7] = 32767u * 32767u; // full scale: 0 dB
        m_fm->slot_UdpData(datagram(0, ones(), ones()));
        m_fm->slot_UdpData(datagram(0, loud, ones()));
        // Unsigned comparison: the pattern of -90 stays above 0 once it is there.
        QCOMPARE(spy.at(1).at(1).toUInt(), uint(-90));
        // Re-announcing the band, even the same one, resets the highest touched value to 0.
        m_fm->slot_FrequencyControlUpdate(true, 1, 0);
        QCOMPARE(m_fm->maxTouchedValue(), 0u);
        m_fm->slot_UdpData(datagram(0, loud, ones()));
        // The 0 dB bin now counts, since nothing higher is held.
        QCOMPARE(spy.at(2).at(1).toUInt(), 0u);
        m_fm->slot_UdpData(datagram(0, ones(), ones()));
        // uint(-90) is 4294967206, which is above 0 as an unsigned value, so it replaces the 0.
        QCOMPARE(spy.at(3).at(1).toUInt(), uint(-90));
    }

    void touchedValueOfExtremeLevels_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<uint>("touched");
        // Levels are truncated toward zero, clamped to the signed 32-bit range and returned as
        // uint. NaN gives 0.
        QTest::newRow("ordinary level truncated toward zero") << -90.7 << uint(-90);
        QTest::newRow("far above 32 bits, from a lying level correction") << 1.42854e+302 << 0x7FFFFFFFu;
        QTest::newRow("just above 32 bits") << 2147483654.0 << 0x7FFFFFFFu;
        // Below the range, the level clamps to the int32 minimum, whose bits read 0x80000000 as
        // uint.
        QTest::newRow("below 32 bits") << -3e9 << 0x80000000u;
        QTest::newRow("offset of inf in the configuration") << -qInf() << 0x80000000u;
        QTest::newRow("infinite level") << qInf() << 0x7FFFFFFFu;
        QTest::newRow("not a number") << qQNaN() << 0u;
    }
    void touchedValueOfExtremeLevels()
    {
        QFETCH(double, level);
        QFETCH(uint, touched);
        QCOMPARE(FrequencyDataTransportManager::touchedValue(level), touched);
    }

    void sizes_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("points");
        // Anything shorter than 8192 bytes emits nothing. From 8196 bytes, the 8 extra bytes of
        // the 8204 row add one value per half, giving 2050 points.
        QTest::newRow("8191 dropped") << 8191 << 0;
        QTest::newRow("short 100 dropped") << 100 << 0;
        QTest::newRow("8192 read") << 8192 << 2048;
        QTest::newRow("8196 read") << 8196 << 2048;
        QTest::newRow("8197: odd byte ignored") << 8197 << 2048;
        QTest::newRow("8199: last value incomplete") << 8199 << 2050;
        QTest::newRow("8204: one more value each half") << 8204 << 2050;
    }
    void sizes()
    {
        QFETCH(int, size);
        QFETCH(int, points);
        m_fm->slot_FrequencyControlUpdate(true, 1, 0);
        QueuedSignalSpy spy(m_fm.get(), &FrequencyDataTransportManager::UpdateFrequencyArray);
        // The first 4 bytes stay zero, so the correction is 0. Every bin byte is 0x11, which is
        // non-zero, so no gap filling applies.
        QByteArray d(size, '\0');
        for (int i = 4; i < size; ++i)
            d[i] = char(0x11);
        m_fm->slot_UdpData(d);
        QCOMPARE(spy.count(), points ? 1 : 0);
        if (points)
            QCOMPARE(spy.at(0).at(0).value<QVector<QPointF>>().size(), points);
    }

    void gapsFilled()
    {
        m_fm->slot_FrequencyControlUpdate(true, 1, 0);
        QVector<quint32> lower(1024), upper(1024);
        for (int i = 0; i < 1024; ++i) {
            lower[i] = quint32(10 + i);
            upper[i] = quint32(5000 + i);
        }
        lower[0] = 0;    // first point: copies the second
        upper[1023] = 0; // last point: copies the last but one
        lower[100] = 0;  // isolated
        upper[200] = 0;  // two adjacent
        upper[201] = 0;
        QueuedSignalSpy spy(m_fm.get(), &FrequencyDataTransportManager::UpdateFrequencyArray);
        m_fm->slot_UdpData(datagram(0, lower, upper));
        const auto p = spy.at(0).at(0).value<QVector<QPointF>>();
        // Point 0 takes the level of point 1, raw 11.
        QCOMPARE(p.at(0).y(), levelOf(11));
        QCOMPARE(p.at(2047).y(), levelOf(5000 + 1022));
        QCOMPARE(p.at(100).y(), (levelOf(10 + 99) + levelOf(10 + 101)) / 2);
        // The first of two adjacent gaps averages its left neighbour with -110.0. The second
        // averages that result with its right neighbour, so a run is filled left to right.
        const double first = (levelOf(5000 + 199) + -110.0) / 2;
        QCOMPARE(p.at(1024 + 200).y(), first);
        QCOMPARE(p.at(1024 + 201).y(), (first + levelOf(5000 + 202)) / 2);
        // Gaps never count as the peak, and x stays on the axis.
        QCOMPARE(p.at(1024 + 200).x(), 1575.0 + 200 * kDf);
        QCOMPARE(spy.at(0).at(3).toDouble(), levelOf(5000 + 1022));
    }

    void offsetsReadFromDeviceConfiguration()
    {
        QVERIFY(LinkTest::connectLink(*m_pm, *m_sim));
        auto& store = m_sim->profile().devConfig.values;
        // Offsets come from the instrument's device configuration as strings, keyed by band id.
        store[QStringLiteral("Freq1/GainOffset")] = QStringLiteral("1.5");
        store[QStringLiteral("Freq1/PlaybackOffset")] = QStringLiteral("-4");
        // An unparsable value reads as 0, and surrounding spaces are accepted.
        store[QStringLiteral("Freq3/GainOffset")] = QStringLiteral("not a number");
        store[QStringLiteral("Freq3/PlaybackOffset")] = QStringLiteral(" 2.25 ");
        // A manager made now reads the offsets once, 100 ms on; its read timer goes when the read
        // went out, and the answer fills them.
        m_fm = std::make_unique<FrequencyDataTransportManager>(&m_pm->units());
        auto* reader = m_fm->findChild<QTimer*>();
        QVERIFY(reader);
        QSignalSpy readSent(reader, &QObject::destroyed);
        QVERIFY(readSent.wait(10000));
        QTRY_COMPARE(m_fm->gainOffset(1), 1.5);
        QCOMPARE(m_fm->playbackOffset(1), -4.0);
        QCOMPARE(m_fm->gainOffset(3), 0.0);
        QCOMPARE(m_fm->playbackOffset(3), 2.25);

        QueuedSignalSpy spy(m_fm.get(), &FrequencyDataTransportManager::UpdateFrequencyArray);
        m_fm->SwitchTransportStatus(true, 1);
        m_fm->slot_UdpData(datagram(0, ones(), ones()));
        // The gain offset is subtracted from each level: -90.31 - 1.5.
        QCOMPARE(spy.at(0).at(3).toDouble(), levelOf(1) - 1.5);

        // While playing back, the playback offset applies instead.
        RunStatus::instance()->slot_GlobalStatus(SystemState::Playback);
        // Restarting the transport makes the manager pick the offset for the new run state.
        m_fm->SwitchTransportStatus(true, 1);
        m_fm->slot_UdpData(datagram(0, ones(), ones()));
        // The playback offset is subtracted too: subtracting -4 raises the level by 4.
        QCOMPARE(spy.at(1).at(3).toDouble(), levelOf(1) + 4.0);
        // RunStatus is a singleton shared with later tests, so it is set back to Idle.
        RunStatus::instance()->slot_GlobalStatus(SystemState::Idle);
    }

    void offsetsReadAgainOnceAFetchEnds()
    {
        // The manager of init() was made with the link down: its read gives up at its first try.
        // The fetch after connecting brings the instrument's bands, and their offsets are read
        // once it ends.
        auto* reader = m_fm->findChild<QTimer*>();
        QVERIFY(reader);
        QSignalSpy gaveUp(reader, &QObject::destroyed);
        QVERIFY(gaveUp.wait(LinkTest::waitMs()));
        QVERIFY(LinkTest::connectLink(*m_pm, *m_sim));
        m_sim->profile().devConfig.values[QStringLiteral("Freq1/GainOffset")] = QStringLiteral("2.5");
        // Changing the instrument's configuration alone does not update the manager's offset.
        QCOMPARE(m_fm->gainOffset(1), 0.0);
        QSignalSpy fetched(m_pm.get(), &ProtocolManager::GetDeviceSettingsFinished);
        m_pm->GetDeviceConfigSettingData();
        QVERIFY(fetched.wait(LinkTest::waitMs()));
        // Polled, because the offsets are read only after the fetch has ended.
        QVERIFY(LinkTest::waitUntil([this] { return m_fm->gainOffset(1) == 2.5; }));
    }

    void streamFromInstrument()
    {
        QVERIFY(LinkTest::connectLink(*m_pm, *m_sim));
        auto* extend = m_sim->handler<ExtendHandler>();
        QVERIFY(extend);
        // The simulator sends to this port, and the manager's receiver is expected to bind the
        // same port once the band is announced.
        extend->spectrumPort = freeUdpPort();
        SpectrumSender& sender = m_sim->spectrum();
        sender.setRate(500);
        // Counting makes successive datagrams distinguishable, so the loop below can check their
        // order.
        sender.setCounting(true);
        sender.setLimit(60);

        Curves curves;
        connect(m_fm.get(), &FrequencyDataTransportManager::UpdateFrequencyArray, &curves, &Curves::onCurve);
        QSignalSpy ids(m_fm.get(), &FrequencyDataTransportManager::UpdateFrequencyId);
        m_fm->SwitchTransportStatus(true, 1);
        // Each changed() wakes the wait, which succeeds once 20 curves are held.
        QVERIFY(waitFor(&curves, SIGNAL(changed()), [&] { return curves.curves.size() >= 20; }));
        QVERIFY(m_fm->receiverThread()->isRunning());
        QCOMPARE(m_fm->receiverThread()->localPort(), extend->spectrumPort);
        // The transport start told the instrument to stream band 1.
        QCOMPARE(int(extend->spectrumBand), 1);

        // Every curve is whole and uniform, and they follow one another without a gap.
        auto sequenceOf = [](const QVector<QPointF>& c) {
            // Inverts levelOf: 10^(y / 10 + kFullScale) restores the raw bin value, and that value
            // minus one serves as the curve's sequence number.
            return qRound64(std::pow(10.0, c.at(0).y() / 10.0 + kFullScale)) - 1;
        };
        qint64 previous = -1;
        for (const auto& c : curves.curves) {
            QCOMPARE(c.size(), 2048);
            QCOMPARE(c.first().x(), 1545.0);
            QCOMPARE(c.last().y(), c.first().y());
            const qint64 seq = sequenceOf(c);
            // The first curve only sets the baseline. Each later curve must be exactly one above
            // the one before it.
            if (previous >= 0)
                QCOMPARE(seq, previous + 1);
            previous = seq;
        }

        // Another band announced while running is passed on; port 0 and the same port leave
        // the receiver where it is.
        m_fm->slot_FrequencyControlUpdate(true, 3, extend->spectrumPort);
        QCOMPARE(ids.count(), 1);
        QCOMPARE(ids.at(0).at(0).toUInt(), 3u);
        QCOMPARE(m_fm->centreFrequency(), 1268u);
        // A result of 0 and a result naming the current port both leave the receiver bound where
        // it was.
        m_fm->slot_FrequencyControlResult(0);
        m_fm->slot_FrequencyControlResult(extend->spectrumPort);
        QVERIFY(m_fm->receiverThread()->isRunning());
        QCOMPARE(m_fm->receiverThread()->localPort(), extend->spectrumPort);
    }

    void announcementWhileIdleEmitsNothing()
    {
        QSignalSpy ids(m_fm.get(), &FrequencyDataTransportManager::UpdateFrequencyId);
        // While idle, the band and centre are still stored, but no UpdateFrequencyId is emitted.
        m_fm->slot_FrequencyControlUpdate(true, 3, 7000);
        QCOMPARE(ids.count(), 0);
        QCOMPARE(m_fm->bandId(), 3u);
        QCOMPARE(m_fm->centreFrequency(), 1268u);
        // An unknown band keeps the centre; band 0 clears it.
        m_fm->slot_FrequencyControlUpdate(true, 9, 7000);
        QCOMPARE(m_fm->centreFrequency(), 1268u);
        m_fm->slot_FrequencyControlUpdate(false, 0, 0);
        QCOMPARE(m_fm->centreFrequency(), 0u);
        // Clearing the band does not start the receiver.
        QVERIFY(!m_fm->receiverThread()->isRunning());
    }

private:
    std::unique_ptr<InstrumentSim> m_sim;
    std::unique_ptr<ProtocolManager> m_pm;
    std::unique_ptr<FrequencyDataTransportManager> m_fm;
};

QTEST_GUILESS_MAIN(tst_SpectrumStream)
#include "tst_SpectrumStream.moc"
