/*
 * Exercises the Tumbler drum widget through its setters, signals and painted image. Each slot
 * builds a fresh Tumbler. It drives the widget by direct calls, by wheel events sent straight to
 * it, or by WidgetInput mouse presses, moves and releases. It then checks the index, the value,
 * the drag offset and the signal spies. The painting slots grab an image through painted() and
 * test rows of pixels against the dark background. In the drag slots, the drum is painted before
 * the press and again between the move and the release.
 */
#include <Tumbler.h>
#include <WidgetInput.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

using WidgetInput::mouse;
using WidgetInput::painted;

namespace {
// Mouse and wheel events go straight to the widget: the drum reads only positions and deltas.
void wheel(QWidget* w, QPoint angle)
{
    // Local position (10, 10) with its matching global point; the pixel delta is empty, so only
    // the angle delta moves the drum, where 120 is one notch. No button, no scroll phase, not
    // inverted.
    QWheelEvent e(QPointF(10, 10), QPointF(w->mapToGlobal(QPoint(10, 10))), QPoint(), angle, Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent synchronously, so the caller can check index and spies right after this returns.
    QApplication::sendEvent(w, &e);
}

// True when every pixel of rows fromY through toY, both included, equals colour; it stops at the
// first mismatch. An empty range, fromY above toY, gives true.
bool rowsAreOnly(const QImage& img, int fromY, int toY, QRgb colour)
{
    for (int y = fromY; y <= toY; ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != colour)
                return false;
    return true;
}

// Builds "1" to "n", the list a fresh Tumbler holds for n = 12. It is empty for n of zero or less.
QStringList entries(int n)
{
    QStringList l;
    for (int i = 1; i <= n; ++i)
        l << QString::number(i);
    return l;
}
} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows that QFETCH reads in the
// slot of the same name.
class tst_Tumbler : public QObject
{
    Q_OBJECT

private slots:
    void freshTumblerShowsTheFirstEntryWithOnlyItsSuccessorBelow()
    {
        Tumbler t;
        // 150 pixels make three rows of 50, so the guide lines fall at y = 50 and y = 100.
        t.resize(50, 150);
        QCOMPARE(t.getListValue(), entries(12));
        QCOMPARE(t.getCurrentIndex(), 0);
        QCOMPARE(t.getCurrentValue(), QStringLiteral("1"));
        // The size hint equals the 50 × 150 shape given to the widget here.
        QCOMPARE(t.sizeHint(), QSize(50, 150));

        const QImage img = painted(&t);
        // Expected fill colour; the painting checks compare against it.
        const QRgb bg = QColor(40, 40, 40).rgb();
        // The whole widget is filled, the corners included.
        QCOMPARE(img.pixel(0, 0), bg);
        QCOMPARE(img.pixel(49, 149), bg);
        // Guide lines at a third and two thirds of the height, from x = 10 to x = 40.
        for (int y : {50, 100}) {
            // x = 12 and x = 38 lie inside the 10 to 40 span of the line; qPrintable names the
            // failing y in the message.
            QVERIFY2(img.pixel(12, y) != bg && img.pixel(38, y) != bg, qPrintable(QString::number(y)));
            QCOMPARE(img.pixel(5, y), bg);
            QCOMPARE(img.pixel(45, y), bg);
            // Four rows below the line at the middle column is background again, so the line and
            // the middle text stay clear of it.
            QCOMPARE(img.pixel(25, y + 4), bg);
        }
        // Nothing above the first entry; its successor is drawn below the lower line.
        QVERIFY(rowsAreOnly(img, 0, 47, bg));
        QVERIFY(!rowsAreOnly(img, 103, 149, bg));
        // Rows 53 to 97 hold the middle entry, between the two guide lines.
        QVERIFY(!rowsAreOnly(img, 53, 97, bg));
    }

    void aMiddleEntryHasNeighboursOnBothSides()
    {
        Tumbler t;
        t.resize(50, 150);
        // Index 5 shows "6", with "5" above it and "7" below, so both outer bands carry text.
        t.setCurrentIndex(5);
        const QImage img = painted(&t);
        const QRgb bg = QColor(40, 40, 40).rgb();
        QVERIFY(!rowsAreOnly(img, 0, 47, bg));
        QVERIFY(!rowsAreOnly(img, 103, 149, bg));
    }

    void horizontalTumblerDrawsItsGuideLinesUpright()
    {
        Tumbler t;
        t.setHorizontal(true);
        // Turned on its side: the guide lines stand at x = 50 and x = 100 and span y = 10 to 40.
        t.resize(150, 50);
        const QImage img = painted(&t);
        const QRgb bg = QColor(40, 40, 40).rgb();
        QVERIFY(img.pixel(50, 12) != bg);
        QVERIFY(img.pixel(100, 38) != bg);
        QCOMPARE(img.pixel(50, 5), bg);
        // Four columns right of the line at mid height is background, so the line is thin.
        QCOMPARE(img.pixel(54, 25), bg);
    }

    void aListOfOneEntryDrawsNothingAndCannotBeDragged()
    {
        Tumbler t;
        t.resize(50, 150);
        t.setListValue({"only"});
        const QImage img = painted(&t);
        // Every pixel stays fully transparent: a one-entry list does not even fill the background.
        QVERIFY(rowsAreOnly(img, 0, 149, qRgba(0, 0, 0, 0)));

        QSignalSpy index(&t, &Tumbler::currentIndexChanged);
        mouse(&t, QEvent::MouseButtonPress, 25, 75);
        // A 35 pixel drag upwards would select the next entry on a longer list; here nothing
        // moves.
        mouse(&t, QEvent::MouseMove, 25, 40);
        QCOMPARE(index.count(), 0);
        QCOMPARE(t.getDragOffset(), 0);
        // The wheel still announces the one entry.
        wheel(&t, QPoint(0, -120));
        // The wheel cannot move off the only entry, yet it still emits index 0 once.
        QCOMPARE(index.count(), 1);
        QCOMPARE(index.at(0).at(0).toInt(), 0);
    }

    // Each row names an action that the test below maps to one refused call.
    void refusedChangesKeepTheEntryAndStaySilent_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("empty list") << "list";
        QTest::newRow("index -1") << "index-1";
        QTest::newRow("index past the end") << "indexCount";
        QTest::newRow("value not in the list") << "value13";
        QTest::newRow("value differs in case") << "valueCase";
    }

    void refusedChangesKeepTheEntryAndStaySilent()
    {
        QFETCH(QString, action);
        Tumbler t;
        t.setListValue({"a", "b", "c"});
        // Starting state "b" at index 1; the spies are made afterwards, so the setup signals are
        // not counted.
        t.setCurrentIndex(1);
        QSignalSpy index(&t, &Tumbler::currentIndexChanged);
        QSignalSpy value(&t, &Tumbler::currentValueChanged);
        // The last branch covers "valueCase": "B" is refused although "b" is in the list, so value
        // lookup is case-sensitive.
        if (action == "list")
            t.setListValue({});
        else if (action == "index-1")
            t.setCurrentIndex(-1);
        else if (action == "indexCount")
            t.setCurrentIndex(3);
        else if (action == "value13")
            t.setCurrentValue("13");
        else
            t.setCurrentValue("B");
        // Whatever the refusal, the list, index and value are untouched and neither signal fires.
        // An empty list is refused rather than clearing the drum.
        QCOMPARE(t.getListValue(), (QStringList{"a", "b", "c"}));
        QCOMPARE(t.getCurrentIndex(), 1);
        QCOMPARE(t.getCurrentValue(), QStringLiteral("b"));
        QCOMPARE(index.count(), 0);
        QCOMPARE(value.count(), 0);
    }

    void acceptedChangesEmitIndexThenValue()
    {
        Tumbler t;
        QStringList order;
        // Records the signal order as "i" plus the index and "v" plus the value.
        connect(&t, &Tumbler::currentIndexChanged, this, [&](int i) { order << QStringLiteral("i%1").arg(i); });
        connect(&t, &Tumbler::currentValueChanged, this, [&](const QString& v) { order << QStringLiteral("v") + v; });

        t.setListValue({"x", "y", "z"});
        // The list selects its first entry twice over: by index and by value.
        QCOMPARE(order, (QStringList{"i0", "vx", "i0", "vx"}));
        order.clear();
        // "z" is found at index 2, and index is announced before value.
        t.setCurrentValue("z");
        QCOMPARE(order, (QStringList{"i2", "vz"}));
        order.clear();
        // The same index again is announced again.
        t.setCurrentIndex(2);
        QCOMPARE(order, (QStringList{"i2", "vz"}));
        // Both are Qt properties; setProperty returns true here because "currentIndex" is declared
        // and writable.
        QCOMPARE(t.property("currentValue").toString(), QStringLiteral("z"));
        QVERIFY(t.setProperty("currentIndex", 1));
        QCOMPARE(t.getCurrentValue(), QStringLiteral("y"));
    }

    void wheelTurnsByWholeStepsAndStopsAtTheEnds_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("emissions");
        // A positive y angle, away from the user, steps back; a negative one steps on. For
        // example, 360 is three notches back from index 1, which stops at index 0.
        QTest::newRow("away from the user goes back") << 5 << QPoint(0, 120) << 4 << 1;
        QTest::newRow("towards the user goes on") << 5 << QPoint(0, -120) << 6 << 1;
        QTest::newRow("three notches back past the start") << 1 << QPoint(0, 360) << 0 << 1;
        QTest::newRow("back at the first entry stays") << 0 << QPoint(0, 120) << 0 << 1;
        QTest::newRow("on at the last entry stays") << 11 << QPoint(0, -120) << 11 << 1;
        QTest::newRow("two notches on past the end") << 10 << QPoint(0, -240) << 11 << 1;
        // 60 is half a notch: the index stays, yet the value is still emitted once. A purely
        // sideways delta emits nothing.
        QTest::newRow("less than a notch") << 5 << QPoint(0, 60) << 5 << 1;
        QTest::newRow("sideways scroll is ignored") << 5 << QPoint(120, 0) << 5 << 0;
    }

    void wheelTurnsByWholeStepsAndStopsAtTheEnds()
    {
        QFETCH(int, start);
        QFETCH(QPoint, angle);
        QFETCH(int, expected);
        QFETCH(int, emissions);
        // Both orientations follow the vertical angle delta alone, so the same rows hold for each.
        for (bool horizontal : {false, true}) {
            Tumbler t;
            t.setHorizontal(horizontal);
            t.setCurrentIndex(start);
            QSignalSpy value(&t, &Tumbler::currentValueChanged);
            wheel(&t, angle);
            QCOMPARE(t.getCurrentIndex(), expected);
            QCOMPARE(value.count(), emissions);
            // On the default list the value text is the index plus one.
            if (emissions)
                QCOMPARE(value.at(0).at(0).toString(), QString::number(expected + 1));
        }
    }

    void dragSelectsANeighbourOrStaysDisplaced_data()
    {
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("move");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("offsetAfter");
        // 50 × 150 (or 150 × 50): one step is 50 pixels, the middle text about 20 pixels high.
        QTest::newRow("a few pixels up selects the next") << false << 5 << -5 << 6 << 0;
        QTest::newRow("a few pixels down stays displaced") << false << 5 << 3 << 5 << 3;
        QTest::newRow("a whole step down selects the previous") << false << 5 << 60 << 4 << 0;
        QTest::newRow("a whole step up selects the next") << false << 5 << -60 << 6 << 0;
        // Dragging towards a neighbour that does not exist changes nothing and leaves no offset.
        QTest::newRow("down at the first entry is ignored") << false << 0 << 30 << 0 << 0;
        QTest::newRow("up at the last entry is ignored") << false << 11 << -30 << 11 << 0;
        QTest::newRow("horizontal: a few pixels left selects the next") << true << 5 << -5 << 6 << 0;
        QTest::newRow("horizontal: a whole step right selects the previous") << true << 5 << 60 << 4 << 0;
    }

    void dragSelectsANeighbourOrStaysDisplaced()
    {
        QFETCH(bool, horizontal);
        QFETCH(int, start);
        QFETCH(int, move);
        QFETCH(int, expected);
        QFETCH(int, offsetAfter);
        Tumbler t;
        t.setHorizontal(horizontal);
        t.resize(horizontal ? QSize(150, 50) : QSize(50, 150));
        t.setCurrentIndex(start);
        painted(&t);

        QSignalSpy value(&t, &Tumbler::currentValueChanged);
        // Maps a position along the drum's axis to a point at the middle of the cross axis, 25.
        auto at = [&](int p) { return horizontal ? QPoint(p, 25) : QPoint(25, p); };
        // 75 is the centre of the 150 pixel axis; the move goes `move` pixels along it.
        mouse(&t, QEvent::MouseButtonPress, at(75).x(), at(75).y());
        mouse(&t, QEvent::MouseMove, at(75 + move).x(), at(75 + move).y());
        painted(&t);
        mouse(&t, QEvent::MouseButtonRelease, at(75 + move).x(), at(75 + move).y());

        QCOMPARE(t.getCurrentIndex(), expected);
        QCOMPARE(t.getCurrentValue(), QString::number(expected + 1));
        // An offset stays only when the drag ended without selecting a neighbour.
        QCOMPARE(t.getDragOffset(), offsetAfter);
        // The release always announces where the drum came to rest.
        QVERIFY(!value.isEmpty());
        // The last emission carries the resting value, even when the index did not change.
        QCOMPARE(value.last().at(0).toString(), QString::number(expected + 1));
    }

    void aDisplacedDrumIsDrawnShifted()
    {
        Tumbler t;
        t.resize(50, 150);
        t.setCurrentIndex(5);
        const QImage before = painted(&t);
        mouse(&t, QEvent::MouseButtonPress, 25, 75);
        mouse(&t, QEvent::MouseMove, 25, 78);
        painted(&t);
        mouse(&t, QEvent::MouseButtonRelease, 25, 78);
        // A 3 pixel drag down, as in the data rows, keeps entry 5 and leaves the drum 3 pixels
        // low.
        QCOMPARE(t.getDragOffset(), 3);
        const QImage after = painted(&t);
        QVERIFY(before != after);
        // Shifting the old picture down by three rows gives the middle text again.
        bool sameShifted = true;
        // Rows 60 to 89 lie within the middle band; each must reappear 3 rows lower in the new
        // picture.
        for (int y = 60; y < 90 && sameShifted; ++y)
            for (int x = 0; x < 50; ++x)
                if (before.pixel(x, y) != after.pixel(x, y + 3))
                    sameShifted = false;
        QVERIFY(sameShifted);
    }

    void labelFormatDecoratesTheTextNotTheValue()
    {
        Tumbler t;
        t.setListValue({"2029", "2030"});
        // The format decorates only the shown text; the value stays the bare list entry.
        t.setLabelFormat(QStringLiteral("%1 年"));
        t.setCurrentValue("2030");
        QCOMPARE(Tumbler::displayText(t.getLabelFormat(), t.getCurrentValue()), QStringLiteral("2030 年"));
        QCOMPARE(t.getCurrentValue(), QStringLiteral("2030"));
        // A format without "%1" and an empty format both give the plain value.
        QCOMPARE(Tumbler::displayText(QStringLiteral("年"), "2030"), QStringLiteral("2030"));
        QCOMPARE(Tumbler::displayText(QString(), "2030"), QStringLiteral("2030"));
    }
};

QTEST_MAIN(tst_Tumbler)
#include "tst_Tumbler.moc"
