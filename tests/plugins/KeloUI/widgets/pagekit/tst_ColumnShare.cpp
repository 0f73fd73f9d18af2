/*
 * Tests ColumnShare::widths, which splits a room width among columns. Each column has a content
 * width, a least width and a flag that says whether it may be shortened. Each data row is one case
 * of the sharing rules; the test only converts the rows and compares the result.
 */
#include <ColumnShare.h>

#include <QtTest>

// A list's width shared among its columns. `least` -1: a column the page does not name
// shortenable; otherwise the width of its header alone.
class tst_ColumnShare : public QObject
{
    Q_OBJECT

private slots:
    // Rows give content widths, least widths (-1 for not shortenable), the room and the expected
    // widths.
    void widths_data()
    {
        QTest::addColumn<QVector<int>>("content");
        QTest::addColumn<QVector<int>>("least");
        QTest::addColumn<int>("room");
        QTest::addColumn<QVector<int>>("widths");
        const QVector<int> none{-1, -1, -1};
        // 100 + 80 + 60 = 240, so the 60 left over goes to the last column: 60 becomes 120.
        QTest::newRow("room to spare: the last takes it")
            << QVector<int>{100, 80, 60} << none << 300 << QVector<int>{100, 80, 120};
        QTest::newRow("exactly the room") << QVector<int>{100, 80, 60} << none << 240 << QVector<int>{100, 80, 60};
        QTest::newRow("nothing shortenable: whole columns from the left share the rest")
            << QVector<int>{100, 80, 60} << none << 200 << QVector<int>{110, 90, 60};
        QTest::newRow("the odd pixel of that share goes to the first: the columns reach the edge")
            << QVector<int>{100, 80, 60} << none << 201 << QVector<int>{111, 90, 60};
        // 340 against 300 gives an excess of 40, taken from the 150 alone: 110 still exceeds the
        // 90.
        QTest::newRow("the widest shortenable gives way, the narrower keeps its width")
            << QVector<int>{100, 150, 90} << QVector<int>{-1, 40, 40} << 300 << QVector<int>{100, 110, 90};
        // Excess 80: 150 falls 20 to meet the 130, then both fall 30 more, reaching 100.
        QTest::newRow("two come down together")
            << QVector<int>{100, 150, 130} << QVector<int>{-1, 40, 40} << 300 << QVector<int>{100, 100, 100};
        QTest::newRow("a pixel the level leaves goes to the last")
            << QVector<int>{100, 150, 130} << QVector<int>{-1, 40, 40} << 301 << QVector<int>{100, 100, 101};
        // Excess 140: the middle column stops at its header width of 120, after 30, and the last
        // takes the other 110, 150 down to 40.
        QTest::newRow("never below its header: the other narrows further")
            << QVector<int>{100, 150, 150} << QVector<int>{-1, 120, 20} << 260 << QVector<int>{100, 120, 40};
        // Only the 100 may shrink: 460 against 400 takes it down to 40.
        QTest::newRow("the widest column, not shortenable, keeps its width")
            << QVector<int>{300, 100, 60} << QVector<int>{-1, 30, -1} << 400 << QVector<int>{300, 40, 60};
        QTest::newRow("headers alone too wide: whole columns from the left share the rest, at their headers")
            << QVector<int>{100, 150, 150} << QVector<int>{-1, 120, 100} << 260 << QVector<int>{120, 140, 100};
        QTest::newRow("a first column wider than the room: the rest a scroll away, at their headers")
            << QVector<int>{500, 100} << QVector<int>{-1, 50} << 300 << QVector<int>{500, 50};
        QTest::newRow("no columns") << QVector<int>{} << QVector<int>{} << 300 << QVector<int>{};
    }
    void widths()
    {
        QFETCH(QVector<int>, content);
        QFETCH(QVector<int>, least);
        QFETCH(int, room);
        QVector<ColumnShare::Column> columns;
        for (int i = 0; i < content.size(); ++i)
            columns << ColumnShare::Column{content[i], std::max(0, least[i]), least[i] >= 0};
        QTEST(ColumnShare::widths(columns, room), "widths");
    }
};

QTEST_GUILESS_MAIN(tst_ColumnShare)
#include "tst_ColumnShare.moc"
