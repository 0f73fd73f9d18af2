/*
 * Checks StartAttribution::byConnection, which takes the answers credited to each request in send
 * order and a connected flag per card. It returns the answers per card and a count of refusals
 * that no card takes. Each data row feeds one call and compares both results.
 */
#include <StartAttribution.h>
#include <UpDownLoadAssist.h>

#include <QtTest>

namespace {
// Short names for the two TransferStart markers so the rows stay readable; kNone is
// TransferStart::kUnanswered.
constexpr int kNone = TransferStart::kUnanswered;
constexpr int kNotConnected = TransferStart::kNotConnected;
} // namespace

// Each row: what each card was credited, in the order the requests went out, whether each card
// connected, what each card did and how many refusals no card accounts for.
class tst_StartAttribution : public QObject
{
    Q_OBJECT

private slots:
    void answersFollowTheCardsThatConnected_data()
    {
        QTest::addColumn<QVector<int>>("credited");
        QTest::addColumn<QVector<bool>>("connected");
        QTest::addColumn<QVector<int>>("cards");
        QTest::addColumn<int>("unaccounted");
        QTest::newRow("in order, card 2 refuses")
            << QVector<int>{0, 2, 0} << QVector<bool>{true, false, true} << QVector<int>{0, 2, 0} << 0;
        QTest::newRow("in order, stopped before any card connected")
            << QVector<int>{0, 2, 0} << QVector<bool>{false, false, false} << QVector<int>{0, 2, 0} << 0;
        // Card 0 was credited refusal 2 but connected, so the result is expected on card 1, the
        // first card that did not connect, and card 0 ends at 0.
        QTest::newRow("card 1's answer lost, card 2 refuses")
            << QVector<int>{2, 0, kNone} << QVector<bool>{true, false, true} << QVector<int>{0, 2, 0} << 0;
        // The 1 credited to card 1, which connected, is expected on card 2, the one card that did
        // not connect.
        QTest::newRow("card 1's answer lost, card 3 refuses")
            << QVector<int>{0, 1, kNone} << QVector<bool>{true, true, false} << QVector<int>{0, 0, 1} << 0;
        // Refusal 2 sits on card 0 while the two lost answers sit on cards 2 and 3; it is expected
        // on card 2, the only card that did not connect.
        QTest::newRow("two answers lost before card 3's refusal")
            << QVector<int>{2, 0, kNone, kNone} << QVector<bool>{true, true, false, true} << QVector<int>{0, 0, 2, 0}
            << 0;
        QTest::newRow("card 2 accepted, stopped before it connected")
            << QVector<int>{0, 0, 1} << QVector<bool>{true, false, false} << QVector<int>{0, 0, 1} << 0;
        QTest::newRow("a late card found connected")
            << QVector<int>{0, kNone, kNotConnected} << QVector<bool>{true, true, false}
            << QVector<int>{0, 0, kNotConnected} << 0;
        // No card after it to take it: a stray refusal, every card accepted.
        QTest::newRow("refusal credited to the last card, which connected")
            << QVector<int>{0, 2} << QVector<bool>{true, true} << QVector<int>{0, 0} << 1;
        // The 1 on card 0 is expected on card 1, which did not connect; the 2 on card 2 has no
        // unconnected card after it and is counted as one unaccounted refusal.
        QTest::newRow("a refusal carried past the last card")
            << QVector<int>{1, 0, 2} << QVector<bool>{true, false, true} << QVector<int>{0, 1, 0} << 1;
        // An empty connected vector leaves the credited answers as they are and counts nothing
        // unaccounted.
        QTest::newRow("connections not known") << QVector<int>{1, 1} << QVector<bool>{} << QVector<int>{1, 1} << 0;
    }
    void answersFollowTheCardsThatConnected()
    {
        QFETCH(QVector<int>, credited);
        QFETCH(QVector<bool>, connected);
        QFETCH(QVector<int>, cards);
        QFETCH(int, unaccounted);
        const StartAttribution::Cards found = StartAttribution::byConnection(credited, connected);
        QCOMPARE(found.answers, cards);
        QCOMPARE(found.unaccounted, unaccounted);
    }
};

QTEST_MAIN(tst_StartAttribution)
#include "tst_StartAttribution.moc"
