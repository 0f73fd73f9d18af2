/*
 * Checks the notice ConfigWords gives for each reply outcome of a write, a read or a custom-band
 * save of a configuration value. The data function gives each case a tone as an int and the
 * expected title and text. The test sets only the outcome on a ReplyNotice, uses the word column
 * to pick which function to call, and compares all three fields of the returned Told. Rows that
 * expect no notice expect the None tone with null title and text.
 */
#include <ConfigWords.h>

#include <QtTest>

// Registers ReplyOutcome with the meta-type system so that it can be a QTest data column and be
// read back with QFETCH.
Q_DECLARE_METATYPE(ReplyOutcome)

// What a write, a read or a custom-band save of the device configuration is told as, per
// outcome: once, when it is known, as its own; never at its time-out.
class tst_ConfigWords : public QObject
{
    Q_OBJECT

private slots:
    void writeIsToldOnceAsItsOwn_data()
    {
        QTest::addColumn<int>("word"); // 0 a write, 1 a read, 2 a save of the custom bands
        QTest::addColumn<ReplyOutcome>("outcome");
        QTest::addColumn<bool>("stored");
        // The tone is held as an int so that the check at the end compares ints, through
        // int(told.tone).
        QTest::addColumn<int>("tone");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // None is converted to int once here, so the rows that expect no notice need no cast of
        // their own.
        const int none = ConfigWords::Told::None;
        QTest::newRow("in time, stored") << 0 << ReplyOutcome::InTime << true << int(ConfigWords::Told::Information)
                                         << "设置成功"
                                         << "转发时延已设置为 1500";
        QTest::newRow("in time, refused")
            << 0 << ReplyOutcome::InTime << false << int(ConfigWords::Told::Error) << "转发时延设置失败"
            << "设备拒绝了转发时延的设置";
        QTest::newRow("its time-out: nothing yet, its answer may still come")
            << 0 << ReplyOutcome::TimedOut << false << none << QString() << QString();
        QTest::newRow("late, stored: told as late")
            << 0 << ReplyOutcome::Late << true << int(ConfigWords::Told::Information) << "设置成功"
            << "设备在超时后确认：转发时延已设置为 1500";
        QTest::newRow("late, refused: told as late")
            << 0 << ReplyOutcome::Late << false << int(ConfigWords::Told::Error) << "转发时延设置失败"
            << "设备在超时后拒绝了转发时延的设置";
        QTest::newRow("no answer in its quiet wait either")
            << 0 << ReplyOutcome::Unknown << false << int(ConfigWords::Told::Warning) << "转发时延设置结果未知"
            << "设备未应答，无法确定转发时延是否已设置为 1500";
        QTest::newRow("an answer too short to read")
            << 0 << ReplyOutcome::Malformed << false << int(ConfigWords::Told::Warning) << "转发时延设置结果未知"
            << "设备应答不完整，无法确定转发时延是否已设置为 1500";
        // Cut expects the same empty result as the time-out row: None, with null title and text.
        QTest::newRow("link dropped: the main window names it")
            << 0 << ReplyOutcome::Cut << false << none << QString() << QString();
        // The instrument answered, with something that cannot be read: never "did not answer".
        QTest::newRow("a read answered unreadably")
            << 1 << ReplyOutcome::Malformed << false << int(ConfigWords::Told::Warning) << "转发时延读取失败"
            << "设备应答无法读取，显示的仍是之前的转发时延";
        QTest::newRow("a custom-band save answered unreadably")
            << 2 << ReplyOutcome::Malformed << false << int(ConfigWords::Told::Warning) << "保存结果未知"
            << "设备应答无法读取，无法确定自定义频段是否已保存，请重试";
    }
    void writeIsToldOnceAsItsOwn()
    {
        QFETCH(int, word);
        QFETCH(ReplyOutcome, outcome);
        QFETCH(bool, stored);
        QFETCH(int, tone);
        QFETCH(QString, title);
        QFETCH(QString, text);
        // Only the outcome is set, and the other ReplyNotice fields keep their defaults, so each
        // result depends only on the outcome and the arguments passed below.
        ReplyNotice n;
        n.outcome = outcome;
        const QString what = QStringLiteral("转发时延");
        // Only write and customBands receive stored. Read receives the name and the value 1500
        // that its texts quote. customBands receives neither the name nor the value.
        const ConfigWords::Told told = word == 0 ? ConfigWords::write(n, stored, what, QStringLiteral("1500"))
                                     : word == 1 ? ConfigWords::read(n, what, QStringLiteral("1500"))
                                                 : ConfigWords::customBands(n, stored);
        QCOMPARE(int(told.tone), tone);
        QCOMPARE(told.title, title);
        QCOMPARE(told.text, text);
    }
};

QTEST_MAIN(tst_ConfigWords)
#include "tst_ConfigWords.moc"
