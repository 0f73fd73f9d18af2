/*
 * Checks, byte for byte, how ProtocolManager encodes Extend requests and decodes Extend and Config
 * replies. Each request row holds a lambda that calls one ProtocolManager method. requests runs
 * that lambda under requestSent and compares the captured frame with one that FramePeer::compose
 * builds from the expected command, the payload and the sequence the frame carried. Reply tests
 * arm the manager with expectReplyForTest, push a FramePeer::reply frame into slot_tcp_dataRecv
 * and count signals with QSignalSpy, so a payload of the wrong length shows up as a missing
 * signal.
 */
#include <CommandTest.h>
#include <DeviceCapabilities.h>
#include <FileLogger.h>
#include <FramePeer.h>
#include <LinkTest.h>
#include <ProtocolManager.h>
#include <TestAppDir.h>

#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

using Call = std::function<void(ProtocolManager&)>;
// Lets a std::function sit in a QTest data column, so each row can carry the call under test.
Q_DECLARE_METATYPE(Call)

class tst_ExtendMessages : public CommandTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_app = LinkTest::appWithLog();
        // ConfigParam travels in GetConfigParam's signal; registering it lets the spy hold it in a
        // QVariant that configParam reads back with value<ConfigParam>().
        qRegisterMetaType<ConfigParam>();
        // The signal names these typedefs; a spy records them only once they are known by name.
        qRegisterMetaType<uint8_t>("uint8_t");
        qRegisterMetaType<uint16_t>("uint16_t");
        qRegisterMetaType<uint32_t>("uint32_t");
    }

    void requests_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<int>("cmd");
        QTest::addColumn<QByteArray>("payload");
        // Relay payload of eight bytes: On (01), a zero byte, then Address least significant byte
        // first (0x7F000001 gives 01 00 00 7F), then Port the same way (9000 = 0x2328 gives 28
        // 23).
        QTest::newRow("relay on") << Call([](ProtocolManager& pm) {
            ReceiverDataTrans r;
            r.On = 1;
            r.Address = 0x7F000001;
            r.Port = 9000;
            pm.ReceiverDataTransCmd(r);
        }) << 1 << QByteArray::fromHex("01000100007F2823");
        // A default ReceiverDataTrans still sends all eight bytes, each one zero.
        QTest::newRow("relay off") << Call([](ProtocolManager& pm) { pm.ReceiverDataTransCmd(ReceiverDataTrans()); })
                                   << 1 << QByteArray(8, '\0');
        QTest::newRow("output channel") << Call([](ProtocolManager& pm) { pm.SetOutputChannel(2, true); }) << 2
                                        << QByteArray::fromHex("0201");
        // The record name goes out as four little-endian bytes: 0x65A2A8C0 becomes C0 A8 A2 65.
        QTest::newRow("record bandwidth query") << Call([](ProtocolManager& pm) { pm.GetRecordBandwidth(0x65A2A8C0); })
                                                << 2 << QByteArray::fromHex("C0A8A265");
        QTest::newRow("output frequency")
            << Call([](ProtocolManager& pm) { pm.SetOutputFrequent(3); }) << 3 << QByteArray::fromHex("03");
        // Both 32-bit arguments are written little-endian: 1000 = 0x3E8 gives E8 03 00 00.
        QTest::newRow("pulse setting") << Call([](ProtocolManager& pm) { pm.SetPulseSetting(1000, 2); }) << 3
                                       << QByteArray::fromHex("E8030000"
                                                              "02000000");
        // Sends command 3 with eight bytes, the same shape as the pulse setting, so on the wire
        // the two requests differ only in the values they carry.
        QTest::newRow("record bandwidth shares command and length")
            << Call([](ProtocolManager& pm) { pm.SetRecordBandwidth(7, 40); }) << 3
            << QByteArray::fromHex("07000000"
                                   "28000000");
        // Carries no payload; the next row expects GetFrequencyData to produce the same command
        // with the same empty payload.
        QTest::newRow("pulse request") << Call([](ProtocolManager& pm) { pm.SendPulseRequest(); }) << 4 << QByteArray();
        QTest::newRow("frequency data request is the same frame")
            << Call([](ProtocolManager& pm) { pm.GetFrequencyData(); }) << 4 << QByteArray();
        QTest::newRow("input channel") << Call([](ProtocolManager& pm) { pm.SetInputChannel(1, 0); }) << 4
                                       << QByteArray::fromHex("0100");
        // A flag byte comes first, then four bytes holding the value least significant byte first:
        // true with 0x0102 gives 01 02 01 00 00, and false with 9 gives 00 09 00 00 00.
        QTest::newRow("spectrum on") << Call([](ProtocolManager& pm) { pm.SetFrequencyData(true, 0x0102); }) << 5
                                     << QByteArray::fromHex("0102010000");
        QTest::newRow("spectrum off") << Call([](ProtocolManager& pm) { pm.SetFrequencyData(false, 9); }) << 5
                                      << QByteArray::fromHex("0009000000");
        // Only three bytes go out, little-endian, so the top byte of 0x01A2B3C4 is dropped and C4
        // B3 A2 remains.
        QTest::newRow("amplifier keeps the low 24 bits")
            << Call([](ProtocolManager& pm) { pm.SetPowerAmplifierAttenuation(0x01A2B3C4); }) << 6
            << QByteArray::fromHex("C4B3A2");
    }
    void requests()
    {
        QFETCH(Call, call);
        QFETCH(int, cmd);
        QFETCH(QByteArray, payload);
        QVERIFY(requestSent(Msg_Type::Extend, [&] { call(*m_pm); }));
        // Reusing the captured sequence keeps the comparison on type, command and payload,
        // independent of the sequence counter.
        QCOMPARE(m_sent.bytes, FramePeer::compose(Msg_Type::Extend, Msg_Cmd(cmd), payload, m_sent.sequence));
    }

    void bandwidthNameKeptWhileDown()
    {
        // The name is stored even though the call is made outside requestSent;
        // recordBandwidthReply relies on this stored name being attached to the reply.
        m_pm->GetRecordBandwidth(1234);
        QCOMPARE(m_pm->lastRecordBandwidthName(), 1234u);
    }

    void recordBandwidthReply_data()
    {
        QTest::addColumn<bool>("capability");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("emitted");
        // A reply counts only with exactly four bytes and the Bandwidth capability on; 28 00 00 00
        // reads as 40.
        QTest::newRow("reported") << true << QByteArray::fromHex("28000000") << true;
        QTest::newRow("capability off") << false << QByteArray::fromHex("28000000") << false;
        QTest::newRow("short") << true << QByteArray::fromHex("280000") << false;
        QTest::newRow("output channel length") << true << QByteArray::fromHex("0201") << false;
    }
    void recordBandwidthReply()
    {
        QFETCH(bool, capability);
        QFETCH(QByteArray, payload);
        QFETCH(bool, emitted);
        // The capability switch is global, so clear() runs before any QCOMPARE; a failed
        // comparison returns early and would otherwise leave the switch set for later tests.
        DeviceCapabilities::setEnabled(DevConfigFeature::Bandwidth, capability);
        // Whatever record the instrument meant, the answer goes to the last one asked for.
        m_pm->GetRecordBandwidth(77);
        QSignalSpy spy(m_pm.get(), &ProtocolManager::UpdateRecordBandwidth);
        m_pm->expectReplyForTest(Msg_Type::Extend, Msg_Cmd::RecordBandwidth);
        m_pm->slot_tcp_dataRecv(FramePeer::reply(Msg_Type::Extend, Msg_Cmd::RecordBandwidth, payload));
        DeviceCapabilities::clear();
        QCOMPARE(spy.count(), emitted ? 1 : 0);
        if (!emitted)
            return;
        // The first argument is the name last asked for (77), and the second is the decoded
        // bandwidth (40), which lastRecordBandwidth must also report.
        QCOMPARE(spy.at(0).at(0).toUInt(), 77u);
        QCOMPARE(spy.at(0).at(1).toUInt(), 40u);
        QCOMPARE(m_pm->lastRecordBandwidth(), 40u);
    }

    void frequencyControlReplies_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("update");
        QTest::addColumn<int>("result");
        // Command 4 reply of seven bytes: flag 01, a 32-bit 5, then the 16-bit 0x1234 as 34 12;
        // six or eight bytes must emit nothing.
        QTest::newRow("band update") << 4
                                     << QByteArray::fromHex("01"
                                                            "05000000"
                                                            "3412")
                                     << 1 << 0;
        QTest::newRow("band update short") << 4
                                           << QByteArray::fromHex("01"
                                                                  "05000000"
                                                                  "34")
                                           << 0 << 0;
        QTest::newRow("band update long") << 4
                                          << QByteArray::fromHex("01"
                                                                 "05000000"
                                                                 "341200")
                                          << 0 << 0;
        // Command 5 needs exactly two bytes, which give FrequencyControlResult(0x1234); one byte
        // emits nothing.
        QTest::newRow("spectrum port") << 5 << QByteArray::fromHex("3412") << 0 << 1;
        QTest::newRow("spectrum port short") << 5 << QByteArray::fromHex("34") << 0 << 0;
    }
    void frequencyControlReplies()
    {
        QFETCH(int, cmd);
        QFETCH(QByteArray, payload);
        QFETCH(int, update);
        QFETCH(int, result);
        QSignalSpy u(m_pm.get(), &ProtocolManager::FrequencyControlUpdate);
        QSignalSpy r(m_pm.get(), &ProtocolManager::FrequencyControlResult);
        m_pm->expectReplyForTest(Msg_Type::Extend, Msg_Cmd(cmd));
        m_pm->slot_tcp_dataRecv(FramePeer::reply(Msg_Type::Extend, Msg_Cmd(cmd), payload));
        QCOMPARE(u.count(), update);
        QCOMPARE(r.count(), result);
        if (update) {
            QCOMPARE(u.at(0).at(0).toBool(), true);
            QCOMPARE(u.at(0).at(1).toUInt(), 5u);
            QCOMPARE(u.at(0).at(2).value<ushort>(), ushort(0x1234));
        }
        if (result)
            QCOMPARE(r.at(0).at(0).value<ushort>(), ushort(0x1234));
    }

    void amplifierReplies_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("set");
        // Six bytes form a status: 09, then 01 02 03 read little-endian as 0x030201, then 05 00
        // read as 5.
        QTest::newRow("status") << QByteArray::fromHex("09"
                                                       "010203"
                                                       "0500")
                                << 1 << 0;
        // A single byte is a set result, true when non-zero; any other length, such as five bytes,
        // emits neither signal.
        QTest::newRow("set ok") << QByteArray::fromHex("01") << 0 << 1;
        QTest::newRow("set failed") << QByteArray::fromHex("00") << 0 << 1;
        QTest::newRow("five bytes") << QByteArray::fromHex("0901020305") << 0 << 0;
    }
    void amplifierReplies()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, status);
        QFETCH(int, set);
        QSignalSpy s(m_pm.get(), &ProtocolManager::PowerAmplifierStatusUpdate);
        QSignalSpy r(m_pm.get(), &ProtocolManager::PowerAmplifierSetResult);
        m_pm->expectReplyForTest(Msg_Type::Extend, Msg_Cmd::PowerAmplifier);
        m_pm->slot_tcp_dataRecv(FramePeer::reply(Msg_Type::Extend, Msg_Cmd::PowerAmplifier, payload));
        QCOMPARE(s.count(), status);
        QCOMPARE(r.count(), set);
        if (status) {
            QCOMPARE(int(s.at(0).at(0).value<uint8_t>()), 9);
            QCOMPARE(s.at(0).at(1).value<uint32_t>(), 0x030201u);
            QCOMPARE(int(s.at(0).at(2).value<uint16_t>()), 5);
        }
        if (set)
            QCOMPARE(r.at(0).at(0).toBool(), payload.at(0) != 0);
    }

    void configParam_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("emitted");
        // Twelve bytes: a 32-bit AttenuationAdjust (5), then one byte each for RxClk, RxDelay,
        // TxClk and TxDelay (1 to 4), then one each for Phase, Gain, IOff and QOff (0x0A to 0x0D,
        // that is 10 to 13).
        QTest::newRow("twelve bytes") << 10
                                      << QByteArray::fromHex("05000000"
                                                             "01020304"
                                                             "0A0B0C0D")
                                      << true;
        QTest::newRow("eleven bytes ignored") << 10
                                              << QByteArray::fromHex("05000000"
                                                                     "01020304"
                                                                     "0A0B0C")
                                              << false;
        QTest::newRow("empty ignored") << 10 << QByteArray() << false;
        // The same twelve bytes under command 9 must produce no GetConfigParam.
        QTest::newRow("other command") << 9
                                       << QByteArray::fromHex("05000000"
                                                              "01020304"
                                                              "0A0B0C0D")
                                       << false;
    }
    void configParam()
    {
        QFETCH(int, cmd);
        QFETCH(QByteArray, payload);
        QFETCH(bool, emitted);
        QSignalSpy spy(m_pm.get(), &ProtocolManager::GetConfigParam);
        // Unlike the other reply tests, this one uses the Config message type.
        m_pm->expectReplyForTest(Msg_Type::Config, Msg_Cmd(cmd));
        m_pm->slot_tcp_dataRecv(FramePeer::reply(Msg_Type::Config, Msg_Cmd(cmd), payload));
        QCOMPARE(spy.count(), emitted ? 1 : 0);
        if (!emitted)
            return;
        const auto p = spy.at(0).at(0).value<ConfigParam>();
        QCOMPARE(p.AttenuationAdjust, 5u);
        QCOMPARE(int(p.RxClk()), 1);
        QCOMPARE(int(p.RxDelay()), 2);
        QCOMPARE(int(p.TxClk()), 3);
        QCOMPARE(int(p.TxDelay()), 4);
        QCOMPARE(int(p.Phase()), 10);
        QCOMPARE(int(p.Gain()), 11);
        QCOMPARE(int(p.IOff()), 12);
        QCOMPARE(int(p.QOff()), 13);
    }
};

// Builds a main without a GUI application that runs every private slot of the class, once per data
// row.
QTEST_GUILESS_MAIN(tst_ExtendMessages)
#include "tst_ExtendMessages.moc"
