#include <TransferWords.h>

#include <QtTest>

Q_DECLARE_METATYPE(TransferWords::End)

// How a transfer's end is told: what happened, never a person's stop as a failure nor a drop as
// a card's fault, and what to do next.
class tst_TransferWords : public QObject
{
    Q_OBJECT

private slots:
    void endIsWhatHappened_data()
    {
        QTest::addColumn<int>("lastProgress");
        QTest::addColumn<bool>("stopAsked");
        QTest::addColumn<bool>("linkLost");
        QTest::addColumn<TransferWords::End>("end");
        using End = TransferWords::End;
        QTest::newRow("whole") << 100 << false << false << End::Complete;
        QTest::newRow("whole, the drop came after") << 100 << false << true << End::Complete;
        QTest::newRow("stopped by the person") << 40 << true << false << End::Stopped;
        QTest::newRow("stopped, the cards cut short report a fault") << -1 << true << false << End::Stopped;
        QTest::newRow("a fault") << -1 << false << false << End::Failed;
        QTest::newRow("short without a fault or a stop") << 60 << false << false << End::Failed;
        QTest::newRow("the link dropped: the cards' faults follow from it") << -1 << false << true << End::LinkLost;
    }
    void endIsWhatHappened()
    {
        QFETCH(int, lastProgress);
        QFETCH(bool, stopAsked);
        QFETCH(bool, linkLost);
        QFETCH(TransferWords::End, end);
        QCOMPARE(TransferWords::endOf(lastProgress, stopAsked, linkLost), end);
    }

    void eachEndSaysWhatComesNext()
    {
        using End = TransferWords::End;
        // The person's own stop needs no message; what it left is on the status line.
        QVERIFY(TransferWords::ended(false, End::Stopped).isEmpty());
        QCOMPARE(TransferWords::endStatus(false, End::Stopped),
                 QStringLiteral("下载已停止：设备上的这条记录不完整，再次下载将从头开始"));
        const TransferWords::Told failed =
            TransferWords::ended(true, End::Failed, QStringLiteral("采集卡 2：采集卡断开"));
        QCOMPARE(failed.tone, TransferWords::Told::Error);
        QCOMPARE(failed.text, QStringLiteral("上传数据错误，上传已终止!\n采集卡 2：采集卡断开\n"
                                             "已收到的数据保留在本地，检查后再按“上传”从中断处继续。"));
        // An upload beside a complete copy keeps that copy, not the data received.
        QCOMPARE(TransferWords::ended(true, End::LinkLost, QString(), false).text,
                 QStringLiteral("与设备的连接已断开，上传已中断。\n连接恢复后可重新上传。"));
    }
};

QTEST_MAIN(tst_TransferWords)
#include "tst_TransferWords.moc"
