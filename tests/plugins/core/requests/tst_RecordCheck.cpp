/*
 * Checks RecordCheck::judge, which takes the doubted changes and the records read back and returns
 * one finding per change, in the same order. Each finding carries a text, a done flag and a log
 * line. Each row pairs a delete, a remark change or a clear-all with a record list where the
 * change did or did not take effect. The test compares texts and flags, then checks each log line
 * against the text.
 */
#include <Record.h>
#include <RecordCheck.h>

#include <QtTest>

#include <ctime>

Q_DECLARE_METATYPE(QList<RecordDoubt>)

namespace {
// 2024-01-01 12:00:00 UTC, then one a minute.
constexpr quint32 kA = 1704110400;
// Record names are Unix seconds, and the expected texts open with that time as 14 digits in UTC.
// kB is 60 s after kA, so its text differs only in the minute digits.
constexpr quint32 kB = kA + 60;
constexpr quint32 kC = kA + 120;

// Builds a record holding only a name and a remark. BuildIndex runs after both values are set.
RecordEx described(quint32 name, const QString& remark)
{
    RecordEx r;
    r.SetRecordValue(RecordKey::Name, name);
    r.SetRecordValue(RecordKey::Remark, remark);
    r.BuildIndex();
    return r;
}

using Change = RecordDoubt::Change;
} // namespace

class tst_RecordCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The expected texts print names in UTC. tzset applies the new TZ at once, so the result
        // does not depend on the machine's zone.
        qputenv("TZ", "UTC");
        tzset();
    }

    void eachChangeIsToldByWhatTheListShows_data()
    {
        QTest::addColumn<QList<RecordDoubt>>("doubts");
        QTest::addColumn<QList<RecordEx>>("records");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<bool>>("done");
        const QList<RecordEx> bc{described(kB, "b"), described(kC, "c")};
        const QList<RecordEx> ac{described(kA, "a"), described(kC, "c")};
        // kA is still in the list, so its delete is not done. kB is absent, so its delete is done.
        QTest::newRow("two deletes: the one listed is still there, the other gone")
            << QList<RecordDoubt>{{Change::Delete, kA, {}}, {Change::Delete, kB, {}}} << ac
            << QStringList{"20240101120000 仍在设备上", "20240101120100 已删除"} << QList<bool>{false, true};
        QTest::newRow("a delete of a record the list never held")
            << QList<RecordDoubt>{{Change::Delete, kC + 60, {}}} << bc << QStringList{"20240101120300 已删除"}
            << QList<bool>{true};
        QTest::newRow("remarks: one holds the text sent, one the old text")
            << QList<RecordDoubt>{{Change::Remark, kA, "新备注"}, {Change::Remark, kC, "新备注"}}
            << QList<RecordEx>{described(kA, "新备注"), described(kC, "c")}
            << QStringList{"20240101120000 备注已修改", "20240101120200 备注未修改"} << QList<bool>{true, false};
        QTest::newRow("a remark sent empty, and the record holds none")
            << QList<RecordDoubt>{{Change::Remark, kB, {}}} << QList<RecordEx>{described(kB, {})}
            << QStringList{"20240101120100 备注已修改"} << QList<bool>{true};
        // Unlike a delete, a remark change on an absent record is not done and gets its own text.
        QTest::newRow("a remark whose record is gone")
            << QList<RecordDoubt>{{Change::Remark, kA, "x"}} << bc << QStringList{"20240101120000 不在设备上"}
            << QList<bool>{false};
        QTest::newRow("clear all, and the list is empty")
            << QList<RecordDoubt>{{Change::ClearAll, 0, {}}} << QList<RecordEx>{} << QStringList{"所有记录已清空"}
            << QList<bool>{true};
        QTest::newRow("clear all, and records remain") << QList<RecordDoubt>{{Change::ClearAll, 0, {}}} << bc
                                                       << QStringList{"设备上仍有 2 条记录"} << QList<bool>{false};
    }
    void eachChangeIsToldByWhatTheListShows()
    {
        QFETCH(QList<RecordDoubt>, doubts);
        QFETCH(QList<RecordEx>, records);
        QFETCH(QStringList, texts);
        QFETCH(QList<bool>, done);
        const QList<RecordDoubt::Finding> findings = RecordCheck::judge(doubts, records);
        QStringList told;
        QList<bool> made;
        for (const RecordDoubt::Finding& f : findings) {
            told << f.text;
            made << f.done;
        }
        QCOMPARE(told, texts);
        QCOMPARE(made, done);
        // The log names the record by its number and its name, the person by its name.
        for (int i = 0; i < findings.size(); ++i) {
            const quint32 name = doubts.at(i).name;
            // When the name is 0 (clear-all), the line equals the text. Otherwise the name text
            // inside the text is swapped for the log name, and the line must match the result.
            QCOMPARE(findings.at(i).line.toString(),
                     name == 0 ? texts.at(i)
                               : QString(texts.at(i)).replace(Record::nameText(name), Record::logName(name)));
        }
    }
};

QTEST_GUILESS_MAIN(tst_RecordCheck)
#include "tst_RecordCheck.moc"
