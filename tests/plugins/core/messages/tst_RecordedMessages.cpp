/*
 * Checks the RecordedManager side of ProtocolManager: the bytes each record request puts on the
 * wire, and how record list, result, information and extended information replies turn into
 * signals. Request rows carry a lambda that requests runs under requestSent. The captured frame is
 * then compared with FramePeer::compose for the expected command, the payload and the captured
 * sequence. Reply tests call expectReplyForTest, feed a FramePeer::reply frame to
 * slot_tcp_dataRecv and inspect the spied signal arguments; payloads of the wrong size must
 * produce no signal. In these tests, information replies start with a status byte, and only status
 * 0 fills the RecordEx that is emitted.
 */
#include <CommandTest.h>
#include <FileLogger.h>
#include <FramePeer.h>
#include <LinkTest.h>
#include <ProtocolManager.h>
#include <TestAppDir.h>

#include <QSignalSpy>
#include <QtTest>
#include <QueuedSignalSpy.h>

#include <functional>
#include <memory>

using Call = std::function<void(ProtocolManager&)>;
// Lets a std::function sit in a QTest data column, so each row can carry the call under test.
Q_DECLARE_METATYPE(Call)

class tst_RecordedMessages : public CommandTest
{
    Q_OBJECT

private slots:
    void requests_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<int>("cmd");
        QTest::addColumn<QByteArray>("payload");
        // The record name is written as four little-endian bytes, here C0 A8 A2 65.
        QTest::newRow("record information") << Call([](ProtocolManager& pm) { pm.FindRecordInfoCmd(0x65A2A8C0); }) << 3
                                            << QByteArray::fromHex("C0A8A265");
        // The extended query uses command 0x13 with the same four-byte little-endian name.
        QTest::newRow("extended record information")
            << Call([](ProtocolManager& pm) { pm.FindRecordExInfoCmd(7); }) << 0x13 << QByteArray::fromHex("07000000");
        QTest::newRow("delete") << Call([](ProtocolManager& pm) { pm.DeleteRecordInfoCmd(0x01020304); }) << 4
                                << QByteArray::fromHex("04030201");
        // Four bytes of record id come first, then the note as UTF-8 running to the end of the
        // payload, with no length and no terminator; an empty note leaves only the id.
        QTest::newRow("note as utf-8 to the end")
            << Call([](ProtocolManager& pm) { pm.ChangeRecordNoteCmd(2, QStringLiteral("天线A")); }) << 5
            << QByteArray::fromHex("02000000"
                                   "E5A4A9E7BABF41");
        QTest::newRow("empty note") << Call([](ProtocolManager& pm) { pm.ChangeRecordNoteCmd(2, QString()); }) << 5
                                    << QByteArray::fromHex("02000000");
        // Command 10 payload: the first argument byte, the four Freq_Num.Data bytes in order, then
        // the last argument byte, giving 11 A0 A1 A2 A3 22.
        QTest::newRow("frequency parameter") << Call([](ProtocolManager& pm) {
            Freq_Num f;
            for (int i = 0; i < 4; ++i)
                f.Data[i] = quint8(0xA0 + i);
            pm.GetFreqParameterCmd(0x11, f, 0x22);
        }) << 10 << QByteArray::fromHex("11A0A1A2A322");
        // ParamCalibrationCmd sends the command it is given and copies the data block unchanged:
        // seven CalibrationData bytes here, and 246 AttenuationData bytes in the next row.
        QTest::newRow("calibration block as it lies") << Call([](ProtocolManager& pm) {
            CalibrationData d;
            for (int i = 0; i < 7; ++i)
                d.Data[i] = quint8(i + 1);
            pm.ParamCalibrationCmd(Msg_Cmd(0x21), d);
        }) << 0x21 << QByteArray::fromHex("01020304050607");
        // The expected table is built outside the lambda because the payload column must hold the
        // same 0 to 245 byte values the lambda writes.
        QByteArray table(246, '\0');
        for (int i = 0; i < 246; ++i)
            table[i] = char(i);
        QTest::newRow("attenuation table as it lies") << Call([](ProtocolManager& pm) {
            AttenuationData d;
            for (int i = 0; i < 246; ++i)
                d.Data[i] = quint8(i);
            pm.ParamCalibrationCmd(Msg_Cmd(0x22), d);
        }) << 0x22 << table;
    }
    void requests()
    {
        QFETCH(Call, call);
        QFETCH(int, cmd);
        QFETCH(QByteArray, payload);
        // Reusing m_sent.sequence keeps the comparison on type, command and payload only.
        QVERIFY(requestSent(Msg_Type::RecordedManager, [&] { call(*m_pm); }));
        QCOMPARE(m_sent.bytes, FramePeer::compose(Msg_Type::RecordedManager, Msg_Cmd(cmd), payload, m_sent.sequence));
    }

    void requestsWhileDownAreDroppedButLogged()
    {
        // Catches what the three calls below log; the test expects them to be logged but not sent.
        QueuedSignalSpy log(FileLogger::instance(), &FileLogger::MessageLogged);
        m_pm->DeleteRecordInfoCmd(42);
        m_pm->ChangeRecordNoteCmd(42, QStringLiteral("n"));
        m_pm->FindRecordInfoCmd(42);
        // Only the delete and the note change are logged at Info level; the record query adds
        // nothing there.
        const QStringList info = LinkTest::logTexts(log, FileLogger::Info);
        QCOMPARE(info.size(), 2);
        // The log names the record by its number and its name.
        QVERIFY(info.at(0).endsWith(QStringLiteral("发送删除记录指令:42 (%1)").arg(Record::nameText(42))));
        QVERIFY(
            info.at(1).endsWith(QStringLiteral("发送修改记录备注指令:42 (%1) 修改内容:n").arg(Record::nameText(42))));
        // Three sequence numbers were used up.
        QCOMPARE(m_pm->MakeFrame(Msg_Type::System, Msg_Cmd::DeviceInfo).mid(8, 2), QByteArray::fromHex("0300"));
    }

    void recordList_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("emitted");
        QTest::addColumn<int>("count");
        // A four-byte count comes first, then eight bytes per entry (Name, ChangeStamp). A count
        // of 2 gives 4 + 16 = 20 bytes, and 19 or 21 bytes must be rejected.
        const QByteArray two = u32(2) + u32(5) + u32(1) + u32(6) + u32(9);
        QTest::newRow("two entries") << two << 1 << 2;
        QTest::newRow("one byte short") << two.left(19) << 0 << 0;
        QTest::newRow("one byte long") << two + 'x' << 0 << 0;
        // A count of zero with nothing after it is valid and emits an empty list; two bytes, too
        // few for a count, emit nothing.
        QTest::newRow("empty list") << u32(0) << 1 << 0;
        QTest::newRow("no count") << QByteArray("\x01\x00", 2) << 0 << 0;
        // 0x20000000 entries of eight bytes each would be 2^32 bytes, which wraps to 0 in 32-bit
        // arithmetic; the frame must still be ignored.
        QTest::newRow("count that wraps to the length") << u32(0x20000000) + u32(1) << 0 << 0;
    }
    void recordList()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, emitted);
        QFETCH(int, count);
        QSignalSpy spy(m_pm.get(), &ProtocolManager::RecordListMsg);
        m_pm->expectReplyForTest(Msg_Type::RecordedManager, Msg_Cmd::RecordList);
        m_pm->slot_tcp_dataRecv(FramePeer::reply(Msg_Type::RecordedManager, Msg_Cmd::RecordList, payload));
        QCOMPARE(spy.count(), emitted);
        if (emitted == 0)
            return;
        const auto list = spy.at(0).at(0).value<GetRecordListMsg>();
        QCOMPARE(int(list.Count), count);
        QCOMPARE(list.Records.size(), count);
        if (count == 2) {
            QCOMPARE(list.Records.at(0).Name, 5u);
            QCOMPARE(list.Records.at(0).ChangeStamp, 1u);
            QCOMPARE(list.Records.at(1).Name, 6u);
            QCOMPARE(list.Records.at(1).ChangeStamp, 9u);
        }
    }

    void resultBytes_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("value");
        // Command 2 emits DeleteAllRecordSuccess as true for any non-zero byte (05 gives true);
        // commands 4 and 5 pass the byte on unchanged. A value of -1 marks rows where no signal
        // may fire.
        QTest::newRow("delete all yes") << 2 << QByteArray("\x05", 1) << 1;
        QTest::newRow("delete all no") << 2 << QByteArray("\x00", 1) << 0;
        QTest::newRow("delete not found") << 4 << QByteArray("\x02", 1) << 2;
        QTest::newRow("delete ok") << 4 << QByteArray("\x00", 1) << 0;
        QTest::newRow("note failed") << 5 << QByteArray("\x01", 1) << 1;
        QTest::newRow("delete without payload") << 4 << QByteArray() << -1;
        QTest::newRow("unknown command") << 9 << QByteArray("\x01", 1) << -1;
    }
    void resultBytes()
    {
        QFETCH(int, cmd);
        QFETCH(QByteArray, payload);
        QFETCH(int, value);
        QSignalSpy all(m_pm.get(), &ProtocolManager::DeleteAllRecordSuccess);
        QSignalSpy del(m_pm.get(), &ProtocolManager::DeleteRecordSuccess);
        QSignalSpy note(m_pm.get(), &ProtocolManager::ChangeRecordNoteSuccess);
        m_pm->expectReplyForTest(Msg_Type::RecordedManager, Msg_Cmd(cmd));
        m_pm->slot_tcp_dataRecv(FramePeer::reply(Msg_Type::RecordedManager, Msg_Cmd(cmd), payload));
        // Exactly one of the three signals fires for a valid result, and none otherwise.
        QCOMPARE(all.count() + del.count() + note.count(), value < 0 ? 0 : 1);
        if (value < 0)
            return;
        if (cmd == 2)
            QCOMPARE(all.at(0).at(0).toBool(), value != 0);
        else
            QCOMPARE(int((cmd == 4 ? del : note).at(0).at(0).value<uchar>()), value);
    }

    void recordInformation()
    {
        QSignalSpy spy(m_pm.get(), &ProtocolManager::QueryRecordInfo);
        // Name, StartTime, Duration and Size come as 32-bit values, then one byte each for
        // Available, Type and Bit, then FreqNum and one 32-bit Num per frequency, then a 32-bit
        // remark length followed by that many remark bytes.
        const QByteArray form = u32(1704110400) + u32(1704110401) + u32(60) + u32(2048)
                              + QByteArray::fromHex("01"
                                                    "02"
                                                    "04")
                              + u32(3) + u32(11) + u32(12) + u32(13) + u32(5) + QByteArray("day 1");
        m_pm->expectReplyForTest(Msg_Type::RecordedManager, Msg_Cmd::FindRecordInfo, u32(1704110400));
        // The reply payload starts with status byte 0, which the signal passes on as its first
        // argument.
        m_pm->slot_tcp_dataRecv(
            FramePeer::reply(Msg_Type::RecordedManager, Msg_Cmd::FindRecordInfo, QByteArray(1, '\0') + form));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(int(spy.at(0).at(0).value<uchar>()), 0);
        const auto r = spy.at(0).at(1).value<RecordEx>();
        QCOMPARE(r.RecordValue("Name").toUInt(), 1704110400u);
        QCOMPARE(r.RecordValue("StartTime").toUInt(), 1704110401u);
        QCOMPARE(r.RecordValue("Duration").toUInt(), 60u);
        QCOMPARE(r.RecordValue("Size").toUInt(), 2048u);
        QCOMPARE(r.RecordValue("Available").toBool(), true);
        QCOMPARE(r.RecordValue("Type").toInt(), 2);
        QCOMPARE(r.RecordValue("Bit").toInt(), 4);
        QCOMPARE(r.RecordValue("FreqNum").toInt(), 3);
        QCOMPARE(r.RecordValue("Remark").toString(), QStringLiteral("day 1"));
        // Each frequency lands in its own section, Freq1 to Freq3, under the key Num; a FreqNum of
        // 3 leaves no Freq4 section.
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(r.getSectionValue(QStringLiteral("Freq%1").arg(i), "Num").toUInt(), uint(10 + i));
        QVERIFY(!r.existSection("Freq4"));
    }

    void recordInformationNotFoundKeepsDefaults()
    {
        QSignalSpy spy(m_pm.get(), &ProtocolManager::QueryRecordInfo);
        // A full form follows status 2, yet the emitted RecordEx must equal a default one, so with
        // this status the form is not read.
        const QByteArray form =
            u32(77) + u32(1) + u32(2) + u32(3) + QByteArray::fromHex("010203") + u32(1) + u32(4) + u32(0);
        m_pm->expectReplyForTest(Msg_Type::RecordedManager, Msg_Cmd::FindRecordInfo);
        m_pm->slot_tcp_dataRecv(
            FramePeer::reply(Msg_Type::RecordedManager, Msg_Cmd::FindRecordInfo, QByteArray(1, '\x02') + form));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(int(spy.at(0).at(0).value<uchar>()), 2);
        QCOMPARE(spy.at(0).at(1).value<RecordEx>().toByteArray(), RecordEx().toByteArray());
    }

    void recordInformationWithoutPayloadIsIgnored()
    {
        QSignalSpy spy(m_pm.get(), &ProtocolManager::QueryRecordInfo);
        // Neither frame holds even a status byte, so neither one may emit QueryRecordInfo.
        m_pm->slot_tcp_dataRecv(FramePeer::reply(Msg_Type::RecordedManager, Msg_Cmd::FindRecordInfo, QByteArray()));
        m_pm->slot_tcp_dataRecv(FramePeer::reply(Msg_Type::RecordedManager, Msg_Cmd::FindRecordExInfo, QByteArray()));
        QCOMPARE(spy.count(), 0);
    }

    void extendedInformation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("expectedName");
        QTest::addColumn<QString>("expectedStart");
        // Stamps of the form digits, dash, digits become epoch seconds; plain digit strings and
        // strings that do not parse are passed on as they stand.
        QTest::newRow("stamps become epoch seconds") << "20240101-120000"
                                                     << "20240101-120001"
                                                     << "1704110400"
                                                     << "1704110401";
        QTest::newRow("digits stay") << "1704110400"
                                     << "5"
                                     << "1704110400"
                                     << "5";
        QTest::newRow("unparsable stamp stays") << "2024-xx"
                                                << "1"
                                                << "2024-xx"
                                                << "1";
    }
    void extendedInformation()
    {
        QFETCH(QString, name);
        QFETCH(QString, start);
        QFETCH(QString, expectedName);
        QFETCH(QString, expectedStart);
        QSignalSpy spy(m_pm.get(), &ProtocolManager::QueryRecordInfo);
        // After the status byte, the extended reply is INI-style text in UTF-8; [Record] keys are
        // read back with RecordValue and [LocalData] keys with LocalValue.
        const QString text =
            QStringLiteral("[LocalData]\nSingleTransSize=2\n\n[Record]\nName=%1\nStartTime=%2\nBandwidth=20\n\n")
                .arg(name, start);
        m_pm->expectReplyForTest(Msg_Type::RecordedManager, Msg_Cmd::FindRecordExInfo, u32(1704110400));
        m_pm->slot_tcp_dataRecv(FramePeer::reply(Msg_Type::RecordedManager, Msg_Cmd::FindRecordExInfo,
                                                 QByteArray(1, '\0') + text.toUtf8()));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(int(spy.at(0).at(0).value<uchar>()), 0);
        const auto r = spy.at(0).at(1).value<RecordEx>();
        QCOMPARE(r.RecordValue("Name").toString(), expectedName);
        QCOMPARE(r.RecordValue("StartTime").toString(), expectedStart);
        QCOMPARE(r.RecordValue("Bandwidth").toUInt(), 20u);
        QCOMPARE(r.LocalValue("SingleTransSize").toUInt(), 2u);
    }

    void extendedInformationFailure()
    {
        QSignalSpy spy(m_pm.get(), &ProtocolManager::QueryRecordInfo);
        m_pm->expectReplyForTest(Msg_Type::RecordedManager, Msg_Cmd::FindRecordExInfo);
        m_pm->slot_tcp_dataRecv(FramePeer::reply(Msg_Type::RecordedManager, Msg_Cmd::FindRecordExInfo,
                                                 QByteArray("\x01[Record]\nName=9\n", 18)));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(int(spy.at(0).at(0).value<uchar>()), 1);
        QCOMPARE(spy.at(0).at(1).value<RecordEx>().RecordValue("Name").toUInt(), 0u);
    }
};

// Builds a main without a GUI application that runs every private slot of the class, once per data
// row.
QTEST_GUILESS_MAIN(tst_RecordedMessages)
#include "tst_RecordedMessages.moc"
