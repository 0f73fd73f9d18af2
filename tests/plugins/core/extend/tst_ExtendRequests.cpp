#include <ExtendRequests.h>

#include "TestTime.h"

#include <QSignalSpy>
#include <QtTest>

// The extension link's table of requests, without a socket: a request whose answer is lost is
// checked, and what the check's answers are told as, in order.
class tst_ExtendRequests : public QObject
{
    Q_OBJECT

private slots:
    void lostAnswerIsCheckedUntilACheckReadsIt_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("payload");
        // The answers, in hex, to the check's questions as they go out; "-": none comes; ">": the
        // person asks for the list before it; "!": the request's own answer, once the next question
        // is out; "<code>:": an answer of that code at once.
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<bool>("run"); // a delete sent as a run of one
        const QString started = QStringLiteral("设备未及时应答，已查询设备状态：采集中");
        const QString stateLost = QStringLiteral("未能获取设备状态，以下请求的结果未知：\n采集");
        // At its time-out the person hears it is being checked, never that it failed.
        const QString checking = QStringLiteral("设备未及时应答，正在核对…");
        QTest::newRow("start, its check answered") << int(COST_Record) << QByteArray::fromHex("FF00000001")
                                                   << QStringList{"02"} << QStringList{checking, started} << false;
        QTest::newRow("start, the state answer without payload: lost once, asked again")
            << int(COST_Record) << QByteArray::fromHex("FF00000001") << QStringList{"", "", "02"}
            << QStringList{checking, stateLost, started} << false;
        QTest::newRow("start, the state answer naming no state: lost, asked again")
            << int(COST_Record) << QByteArray::fromHex("FF00000001") << QStringList{"09", "02"}
            << QStringList{checking, stateLost, started} << false;
        QTest::newRow("start, its check unanswered twice: told once")
            << int(COST_Record) << QByteArray::fromHex("FF00000001") << QStringList{"-", "-", "02"}
            << QStringList{checking, stateLost, started} << false;
        // A list short of the names it announces would show the record gone.
        QTest::newRow("delete, the list short of its count: lost, asked again")
            << int(COST_DeleteRecord) << QByteArray::fromHex("0000000A")
            << QStringList{"00000003 0000000B", "00000002 0000000A 0000000B"}
            << QStringList{checking, "未能获取记录列表，以下请求的结果未知：\n删除记录 10",
                           "设备未及时应答，已重新获取记录列表：\n10 仍在设备上"}
            << false;
        QTest::newRow("delete, the list longer than its count: lost, asked again")
            << int(COST_DeleteRecord) << QByteArray::fromHex("0000000A")
            << QStringList{"00000000 0000000A", "00000001 0000000A"}
            << QStringList{checking, "未能获取记录列表，以下请求的结果未知：\n删除记录 10",
                           "设备未及时应答，已重新获取记录列表：\n10 仍在设备上"}
            << false;
        QTest::newRow("delete, the list without payload: lost, asked again")
            << int(COST_DeleteRecord) << QByteArray::fromHex("0000000A") << QStringList{"", "00000000"}
            << QStringList{checking, "未能获取记录列表，以下请求的结果未知：\n删除记录 10",
                           "设备未及时应答，已重新获取记录列表：\n10 已删除"}
            << false;
        // What the person was told is kept: a later list that shows otherwise is told once.
        QTest::newRow("delete checked done, listed after: corrected once")
            << int(COST_DeleteRecord) << QByteArray::fromHex("0000000A")
            << QStringList{"00000000", ">00000001 0000000A", ">00000001 0000000A"}
            << QStringList{checking, "设备未及时应答，已重新获取记录列表：\n10 已删除",
                           "记录 10 仍在设备上（此前告知已删除）"}
            << false;
        QTest::newRow("delete checked still there, gone after: corrected")
            << int(COST_DeleteRecord) << QByteArray::fromHex("0000000A")
            << QStringList{"00000001 0000000A", ">00000000"}
            << QStringList{checking, "设备未及时应答，已重新获取记录列表：\n10 仍在设备上",
                           "记录 10 已不在设备上（此前告知仍在设备上）"}
            << false;
        QTest::newRow("format checked not done, emptied after: corrected")
            << int(COST_Format) << QByteArray() << QStringList{"00000001 0000000A", ">00000000"}
            << QStringList{checking, "设备未及时应答，已重新获取记录列表：\n设备上仍有 1 条记录",
                           "设备上此前的 1 条记录已全部清除（此前告知仍在设备上）"}
            << false;
        // Once its check is out, the check alone says what became of it; a late answer is logged.
        QTest::newRow("start answered late during its check: the check tells")
            << int(COST_Record) << QByteArray::fromHex("FF00000001") << QStringList{"!FF00000001", "01"}
            << QStringList{checking, "设备未及时应答，已查询设备状态：空闲中"} << false;
        QTest::newRow("format answered late during its check: the check tells")
            << int(COST_Format) << QByteArray() << QStringList{"!", "00000001 0000000A"}
            << QStringList{checking, "设备未及时应答，已重新获取记录列表：\n设备上仍有 1 条记录"} << false;
        // Told by its check, a delete is told nothing more: not by its late answer, nor by the
        // end of its run.
        QTest::newRow("delete of a run answered after its check told")
            << int(COST_DeleteRecord) << QByteArray::fromHex("0000000A")
            << QStringList{"00000000", "!0000000A", "19:0000000100000002", "00000000"}
            << QStringList{"记录 10：" + checking, "设备未及时应答，已重新获取记录列表：\n10 已删除"} << true;
        // An answer too short to read says nothing of what the instrument did: it is checked.
        QTest::newRow("start answered short: checked")
            << int(COST_Record) << QByteArray::fromHex("FF00000001") << QStringList{"18:FF", "02"}
            << QStringList{"设备应答不完整，已查询设备状态：采集中"} << false;
        QTest::newRow("playback answered short: checked")
            << int(COST_Playback) << QByteArray::fromHex("AAFF00000001") << QStringList{"17:AAFF", "03"}
            << QStringList{"设备应答不完整，已查询设备状态：回放中"} << false;
        QTest::newRow("pulse setting answered short: told once, unknown")
            << int(COST_SetPulse) << QByteArray::fromHex("00000000000003E80001") << QStringList{"35:00"}
            << QStringList{"对时脉冲设置：设备应答不完整，结果未知"} << false;
        QTest::newRow("address setting answered short: told once, unknown")
            << int(COST_SetIp) << QByteArray::fromHex("0A000007FFFFFF000A000001") << QStringList{"24:0A"}
            << QStringList{"修改IP：设备应答不完整，结果未知"} << false;
    }
    void lostAnswerIsCheckedUntilACheckReadsIt()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, payload);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, told);
        QFETCH(bool, run);
        ExtendRequests link;
        link.setReplyTimeout(TestTime::ms(150));
        const COST question = ExtendRequests::ruleOf(quint8(code), 0).check == OpenRequests::Check::RunState
                                ? COST_GetStatus
                                : COST_GetRecords;
        QList<QByteArray> frames;
        connect(&link, &ExtendRequests::frameOut, [&](const QByteArray& f) { frames << f; });
        QStringList texts;
        connect(&link, &ExtendRequests::told, [&](const ExtendRequests::Word& w) { texts << w.text; });
        const auto questions = [&] {
            int n = 0;
            for (const QByteArray& f : qAsConst(frames))
                n += quint8(f.at(2)) == question ? 1 : 0;
            return n;
        };
        if (run)
            QVERIFY(link.deleteRecords({quint32(ExtendProtocol::readBE(payload, 0, 4))}));
        else
            QVERIFY(link.send(COST(code), payload) != 0);
        int asked = 0;
        for (QString answer : qAsConst(answers)) {
            const int colon = answer.indexOf(':');
            if (colon > 0) {
                link.answer(COST(answer.left(colon).toInt()), QByteArray::fromHex(answer.mid(colon + 1).toLatin1()));
                continue;
            }
            const QChar to = answer.isEmpty() ? QChar() : answer.at(0);
            if (to == '>' || to == '!')
                answer.remove(0, 1);
            if (to == '>')
                link.send(COST_GetRecords, QByteArray());
            QTRY_VERIFY_WITH_TIMEOUT(questions() > asked, TestTime::ms(5000));
            if (to == '!') {
                link.answer(COST(code), QByteArray::fromHex(answer.toLatin1()));
                continue;
            }
            ++asked;
            if (answer != QLatin1String("-"))
                link.answer(question, QByteArray::fromHex(answer.toLatin1()));
        }
        QTRY_COMPARE_WITH_TIMEOUT(texts, told, TestTime::ms(5000));
        // Settled: nothing more is asked, and a press of its kind goes out.
        QCOMPARE(link.reason(COST(code)), QString());
        asked = questions();
        QTest::qWait(TestTime::ms(400));
        QCOMPARE(questions(), asked);
        QCOMPARE(texts, told);
    }

    // A read told unknown at its time-out whose value comes after all: the person, told unknown,
    // sees the value change, and is told so once.
    void valueAfterUnknownIsToldOnce_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("askedAgain"); // one of its kind sent before the late value came
        QTest::addColumn<QStringList>("told");
        const auto unknownThenLate = [](const QString& name) {
            return QStringList{name + "：设备未应答，结果未知", name + "：设备在超时后应答，显示的是该应答"};
        };
        QTest::newRow("timing pulse") << int(COST_GetPulse) << false << unknownThenLate("获取对时脉冲");
        QTest::newRow("record list") << int(COST_GetRecords) << false << unknownThenLate("获取记录列表");
        QTest::newRow("asked again: the value is the new request's own")
            << int(COST_GetPulse) << true << QStringList{"获取对时脉冲：设备未应答，结果未知"};
    }
    void valueAfterUnknownIsToldOnce()
    {
        QFETCH(int, code);
        QFETCH(bool, askedAgain);
        QFETCH(QStringList, told);
        ExtendRequests link;
        link.setReplyTimeout(TestTime::ms(100));
        QStringList texts;
        connect(&link, &ExtendRequests::told, [&](const ExtendRequests::Word& w) { texts << w.text; });
        int shown = 0;
        connect(&link, &ExtendRequests::shown, [&](const ExtendReplyText::Shown&) { ++shown; });
        QVERIFY(link.send(COST(code), QByteArray()) != 0);
        QTRY_COMPARE_WITH_TIMEOUT(texts.size(), 1, TestTime::ms(5000));
        if (askedAgain)
            QVERIFY(link.send(COST(code), QByteArray()) != 0);
        const QByteArray value(ExtendProtocol::replySize(COST(code)), '\0');
        link.answer(COST(code), value);
        link.answer(COST(code), value);
        QCOMPARE(shown, 2);
        QCOMPARE(texts, told);
    }
};

QTEST_MAIN(tst_ExtendRequests)
#include "tst_ExtendRequests.moc"
