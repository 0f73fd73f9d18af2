/*
 * Checks the notice that RecordWords::clearAll gives for a clear-all request under each reply
 * outcome. Each row puts the outcome and the raw reply bytes on a ReplyNotice. It also adds a
 * finding from RecordCheck for a ClearAll doubt. That finding is unknown when the check was lost.
 * In every other row it is judged against an empty record list, which the settled row reports as
 * all records cleared. Tone, title and text are then compared with the expected columns.
 */
#include <RecordCheck.h>
#include <RecordWords.h>

#include <QtTest>

// Needed for ReplyOutcome to serve as a QTest column and to be fetched.
Q_DECLARE_METATYPE(ReplyOutcome)

// What clearing every record is told as, per outcome: once, when it is known; at its time-out,
// that it is being checked.
class tst_RecordWords : public QObject
{
    Q_OBJECT

private slots:
    void clearingIsToldOnceItIsKnown_data()
    {
        QTest::addColumn<ReplyOutcome>("outcome");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("tone");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        const int info = RecordWords::Told::Information, warn = RecordWords::Told::Warning;
        const int error = RecordWords::Told::Error;
        QTest::newRow("time-out: checked, not a failure")
            << ReplyOutcome::TimedOut << QByteArray() << warn << "清空所有记录"
            << "设备未及时应答，正在核对…";
        QTest::newRow("late, cleared") << ReplyOutcome::Late << QByteArray(1, '\1') << info << "清空所有记录"
                                       << "设备在超时后确认已清空所有记录";
        QTest::newRow("late, refused") << ReplyOutcome::Late << QByteArray(1, '\0') << error << "清空所有记录"
                                       << "设备在超时后报告清空记录失败";
        // An empty Late reply gets the same error text as a zero result byte. Among these rows,
        // only the byte 1 is told as cleared.
        QTest::newRow("late without a result byte: not taken as cleared")
            << ReplyOutcome::Late << QByteArray() << error << "清空所有记录"
            << "设备在超时后报告清空记录失败";
        // Its check tells it, once.
        QTest::newRow("unreadable: told by its check, not here")
            << ReplyOutcome::Malformed << QByteArray() << int(RecordWords::Told::None) << QString() << QString();
        QTest::newRow("settled by its list") << ReplyOutcome::Settled << QByteArray() << info << "清空所有记录"
                                             << "设备未及时应答，已重新获取记录列表：\n所有记录已清空";
        QTest::newRow("its list lost") << ReplyOutcome::CheckLost << QByteArray() << warn << "核对记录失败"
                                       << "未能获取记录列表，以下请求的结果未知：\n清空所有记录";
        QTest::newRow("in time: told by its answer, not here")
            << ReplyOutcome::InTime << QByteArray(1, '\1') << int(RecordWords::Told::None) << QString() << QString();
        QTest::newRow("cut: the main window names it")
            << ReplyOutcome::Cut << QByteArray() << int(RecordWords::Told::None) << QString() << QString();
    }
    void clearingIsToldOnceItIsKnown()
    {
        QFETCH(ReplyOutcome, outcome);
        QFETCH(QByteArray, reply);
        ReplyNotice n;
        n.outcome = outcome;
        n.reply = reply;
        // One ClearAll doubt, with 0 as its second argument, serves both RecordCheck calls below.
        const RecordDoubt clearing(RecordDoubt::Change::ClearAll, 0);
        // CheckLost rows take RecordCheck::unknown, so the text lists the clearing as a request of
        // unknown result. Every other row is judged against an empty QList<RecordEx>, which is
        // what makes the settled row read as all cleared.
        n.finding = outcome == ReplyOutcome::CheckLost ? RecordCheck::unknown(clearing)
                                                       : RecordCheck::judge(clearing, QList<RecordEx>());
        const RecordWords::Told told = RecordWords::clearAll(n);
        // QTEST fetches the expected value from the named column itself, so tone, title and text
        // need no QFETCH first.
        QTEST(int(told.tone), "tone");
        QTEST(told.title, "title");
        QTEST(told.text, "text");
    }
};

QTEST_MAIN(tst_RecordWords)
#include "tst_RecordWords.moc"
