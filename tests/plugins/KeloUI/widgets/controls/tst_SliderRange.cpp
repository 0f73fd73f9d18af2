/*
 * Checks the SliderRange two-handle slider. Its paint output is compared pixel by pixel with the
 * handle geometry it reports. The tests also cover how range and handle setters clamp, refuse or
 * emit, and how mouse drags move a handle only within its limits. The tests paint the widget
 * before reading handle rectangles or pressing it, so geometry always reflects the size set. The
 * helpers Shown and Handled give a painted 300 by 50 slider and press, move and release calls
 * along its middle line, y = 25.
 */
#include <SliderRange.h>
#include <WidgetInput.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

using WidgetInput::mouse;
using WidgetInput::painted;

namespace {
// Transparent, so any pixel the slider does not paint reads as this value.
const QRgb kNone = qRgba(0, 0, 0, 0);
// The band and handle colour, which also matches the default of the usedColor property.
const QRgb kUsed = QColor(24, 189, 155).rgb();
const QRgb kFree = QColor(70, 70, 70).rgb();
} // namespace

class tst_SliderRange : public QObject
{
    Q_OBJECT

    static QList<int> values(const SliderRange& s)
    {
        // Returns minimum, maximum, left and right, in that order, so one compare checks all four.
        return {s.getMinValue(), s.getMaxValue(), s.getLeftValue(), s.getRightValue()};
    }

    // Circle handles of the given radius on a 300 by 50 slider, not yet shown.
    static void circleHandles(SliderRange& s, SliderRange::SliderPercent radius)
    {
        s.resize(300, 50);
        s.setSliderStyle(SliderRange::SliderStyle_Circle);
        s.setSliderPercent(radius);
    }

    // A 300 by 50 slider as first shown.
    struct Shown
    {
        SliderRange s;
        Shown()
        {
            s.resize(300, 50);
            painted(&s);
        }
    };
    // The same, its value changes watched from then on, its handles taken along its middle line.
    struct Handled : Shown
    {
        // The spy is made after the first paint, so only value changes caused by the test's own
        // input are counted.
        QSignalSpy changed{&s, &SliderRange::valueChanged};
        void press(int x, Qt::MouseButton button = Qt::LeftButton)
        {
            mouse(&s, QEvent::MouseButtonPress, x, 25, button);
        }
        void move(int x) { mouse(&s, QEvent::MouseMove, x, 25); }
        // The left and right values after a move to x.
        QList<int> at(int x)
        {
            move(x);
            return {s.getLeftValue(), s.getRightValue()};
        }
        void release(int x) { mouse(&s, QEvent::MouseButtonRelease, x, 25); }
    };

private slots:
    void freshSliderDrawsTrackBandAndLineHandles()
    {
        SliderRange s;
        // Defaults are a range of 0 to 100 with handles at 40 and 60. On 300 pixels that is 3
        // pixels per unit, so the handles sit at x = 120 and 180.
        QCOMPARE(values(s), (QList<int>{0, 100, 40, 60}));
        QCOMPARE(s.sizeHint(), QSize(300, 50));
        s.resize(300, 50);
        const QImage img = painted(&s);

        // Track: 10 pixels thick round the middle, grey outside the band.
        QCOMPARE(img.pixel(60, 21), kFree);
        QCOMPARE(img.pixel(60, 28), kFree);
        QCOMPARE(img.pixel(60, 18), kNone);
        QCOMPARE(img.pixel(60, 31), kNone);
        QCOMPARE(img.pixel(250, 25), kFree);
        // Band from 120 to 180.
        QCOMPARE(img.pixel(150, 21), kUsed);
        QCOMPARE(img.pixel(150, 28), kUsed);
        QCOMPARE(img.pixel(150, 18), kNone);
        // Handles: 15-pixel lines at 120 and 180 from y = 15 to y = 35 (with round ends).
        for (int x : {120, 180}) {
            QCOMPARE(img.pixel(x, 15), kUsed);
            QCOMPARE(img.pixel(x + 6, 35), kUsed);
            QCOMPARE(img.pixel(x - 6, 25), kUsed);
            QCOMPARE(img.pixel(x, 3), kNone);
            QCOMPARE(img.pixel(x + 9, 12), kNone);
        }
        // A line handle's rectangle starts at its value's pixel and is 15 pixels wide and the full
        // height. So a press between x = 120 and 134 grabs the left handle.
        QCOMPARE(s.leftHandleRect(), QRect(120, 0, 15, 50));
        QCOMPARE(s.rightHandleRect(), QRect(180, 0, 15, 50));
    }

    void circleHandlesKeepTheirRingInsideTheHeight()
    {
        SliderRange s;
        circleHandles(s, SliderRange::SliderPercent_0_5);
        const QImage img = painted(&s);
        // Radius 24, not 25: the squares are 48 pixels, centred on the values.
        QCOMPARE(s.leftHandleRect(), QRect(96, 1, 48, 48));
        QCOMPARE(s.rightHandleRect(), QRect(156, 1, 48, 48));
        const QRgb inside = QColor(250, 250, 250).rgb();
        const QRgb ring = QColor(255, 107, 107).rgb();
        QCOMPARE(img.pixel(120, 25), inside);
        QCOMPARE(img.pixel(94, 25), ring);
        QCOMPARE(img.pixel(205, 25), ring);
        QCOMPARE(img.pixel(60, 25), kFree);
        // The band runs from the left value to the right value, between the handles.
        QCOMPARE(img.pixel(150, 25), kUsed);

        // A small radius stays as asked.
        s.setSliderPercent(SliderRange::SliderPercent_0_2);
        painted(&s);
        // A radius of 0.2 of 50 is 10, so the square is 20 pixels from x = 120 - 10 = 110 and y =
        // 25 - 10 = 15.
        QCOMPARE(s.leftHandleRect(), QRect(110, 15, 20, 20));
    }

    void valuesAreDrawnOnlyWhenAsked()
    {
        SliderRange s;
        circleHandles(s, SliderRange::SliderPercent_0_4);
        s.setSliderColor(Qt::white);
        s.setTextColor(Qt::black);
        auto darkInLeftHandle = [&](const QImage& img) {
            // Shrinks the rectangle by 8 pixels on each side so the ring's edge is left out and
            // only the handle's inside is searched for dark text.
            const QRect r = s.leftHandleRect().adjusted(8, 8, -8, -8);
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (qGray(img.pixel(x, y)) < 100)
                        return true;
            return false;
        };
        QVERIFY(!darkInLeftHandle(painted(&s)));
        s.setShowText(true);
        QVERIFY(darkInLeftHandle(painted(&s)));
    }

    void rangeChanges_data()
    {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<QList<int>>("expected");
        // Empty and reversed ranges are refused and change nothing. A new minimum above the left
        // handle pulls only the left value up. A new maximum below the right handle pulls only the
        // right value down.
        QTest::newRow("empty range") << 5 << 5 << QList<int>{0, 100, 40, 60};
        QTest::newRow("reversed range") << 10 << 0 << QList<int>{0, 100, 40, 60};
        QTest::newRow("minimum above the left handle") << 70 << 100 << QList<int>{70, 100, 70, 60};
        QTest::newRow("maximum below the right handle") << 0 << 50 << QList<int>{0, 50, 40, 50};
        QTest::newRow("wider range keeps the handles") << -10 << 200 << QList<int>{-10, 200, 40, 60};
    }

    void rangeChanges()
    {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(QList<int>, expected);
        SliderRange s;
        QSignalSpy changed(&s, &SliderRange::valueChanged);
        s.setRange(min, max);
        QCOMPARE(values(s), expected);
        // No range change emits valueChanged, even when it moves a handle value.
        QCOMPARE(changed.count(), 0);
    }

    void rangeEndsAloneMustStayOrdered()
    {
        SliderRange s;
        QSignalSpy changed(&s, &SliderRange::valueChanged);
        // Setting the minimum equal to the maximum, or the maximum equal to the minimum, is
        // refused, so all four values stay.
        s.setMinValue(100);
        s.setMaxValue(0);
        QCOMPARE(values(s), (QList<int>{0, 100, 40, 60}));
        // A maximum of 55 is accepted and clamps the right value from 60 to 55. A minimum of 45
        // then clamps the left value from 40 to 45.
        s.setMaxValue(55);
        QCOMPARE(values(s), (QList<int>{0, 55, 40, 55}));
        s.setMinValue(45);
        QCOMPARE(values(s), (QList<int>{45, 55, 45, 55}));
        QCOMPARE(changed.count(), 0);
    }

    void handleValueChanges_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::addColumn<bool>("emits");
        // setCurrentRange takes a pair only if a <= b and both lie in [min, max], and it emits
        // even when nothing changes. The left value may not pass the right one or fall below the
        // minimum, and the right value likewise. A refused call keeps the values and emits
        // nothing.
        QTest::newRow("current range") << "range" << 10 << 90 << 10 << 90 << true;
        QTest::newRow("current range unchanged still emits") << "range" << 40 << 60 << 40 << 60 << true;
        QTest::newRow("both handles on one value") << "range" << 50 << 50 << 50 << 50 << true;
        QTest::newRow("whole range") << "range" << 0 << 100 << 0 << 100 << true;
        QTest::newRow("current range reversed") << "range" << 60 << 40 << 40 << 60 << false;
        QTest::newRow("current range below the minimum") << "range" << -1 << 60 << 40 << 60 << false;
        QTest::newRow("current range above the maximum") << "range" << 40 << 101 << 40 << 60 << false;
        QTest::newRow("left value") << "left" << 20 << 0 << 20 << 60 << true;
        QTest::newRow("left value on the right one") << "left" << 60 << 0 << 60 << 60 << true;
        QTest::newRow("left value above the right one") << "left" << 61 << 0 << 40 << 60 << false;
        QTest::newRow("left value below the minimum") << "left" << -5 << 0 << 40 << 60 << false;
        QTest::newRow("right value") << "right" << 75 << 0 << 40 << 75 << true;
        QTest::newRow("right value below the left one") << "right" << 39 << 0 << 40 << 60 << false;
        QTest::newRow("right value above the maximum") << "right" << 101 << 0 << 40 << 60 << false;
    }

    void handleValueChanges()
    {
        QFETCH(QString, call);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, left);
        QFETCH(int, right);
        QFETCH(bool, emits);
        SliderRange s;
        QSignalSpy changed(&s, &SliderRange::valueChanged);
        if (call == "range")
            s.setCurrentRange(a, b);
        else if (call == "left")
            s.setLeftValue(a);
        else
            s.setRightValue(a);
        QCOMPARE(s.getLeftValue(), left);
        QCOMPARE(s.getRightValue(), right);
        QCOMPARE(changed.count(), emits ? 1 : 0);
        if (emits)
            QCOMPARE(changed.at(0), (QList<QVariant>{left, right}));
    }

    void draggingTheLeftHandleStopsAtTheRightOne()
    {
        Handled h;
        // A press at 125 falls within the left handle's rectangle, 120 to 134.
        h.press(125);
        // At 3 pixels per unit, x = 60 gives 20 and x = 178 gives 59, the last value below the
        // right handle's 60.
        QCOMPARE(h.at(60), (QList<int>{20, 60}));
        QCOMPARE(h.at(178), (QList<int>{59, 60}));
        // Beyond the right handle and left of the widget: ignored, the last value stays.
        h.move(200);
        QCOMPARE(h.at(-3), (QList<int>{59, 60}));
        QCOMPARE(h.at(0), (QList<int>{0, 60}));
        h.release(0);
        QCOMPARE(h.changed.count(), 3);
        QCOMPARE(h.changed.at(0), (QList<QVariant>{20, 60}));
        QCOMPARE(h.changed.at(1), (QList<QVariant>{59, 60}));
        QCOMPARE(h.changed.at(2), (QList<QVariant>{0, 60}));
        // Released: moves change nothing.
        h.move(90);
        QCOMPARE(h.s.getLeftValue(), 0);
        QCOMPARE(h.changed.count(), 3);
    }

    void draggingTheRightHandleStopsAtTheLeftOneAndTheEdge()
    {
        Handled h;
        // A press at 185 is inside the right handle's rectangle, 180 to 194.
        h.press(185);
        // x = 301 is past the widget and is ignored, and x = 300 reaches 100. x = 100 would be
        // about 33, below the left value, and is ignored. x = 120 gives 40, equal to the left
        // value, and is accepted, for two changes in all.
        QCOMPARE(h.at(301), (QList<int>{40, 60}));
        QCOMPARE(h.at(300), (QList<int>{40, 100}));
        QCOMPARE(h.at(100), (QList<int>{40, 100}));
        QCOMPARE(h.at(120), (QList<int>{40, 40}));
        h.release(120);
        QCOMPARE(h.changed.count(), 2);
    }

    void pressesThatGrabNoHandle_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("button");
        // x = 160 is between the rectangles, which end at 134 and start at 180. Other buttons are
        // refused even on a handle.
        QTest::newRow("between the handles") << 160 << int(Qt::LeftButton);
        QTest::newRow("right button on a handle") << 125 << int(Qt::RightButton);
        QTest::newRow("middle button on a handle") << 185 << int(Qt::MiddleButton);
    }

    void pressesThatGrabNoHandle()
    {
        QFETCH(int, x);
        QFETCH(int, button);
        Handled h;
        h.press(x, Qt::MouseButton(button));
        h.move(150);
        QCOMPARE(h.changed.count(), 0);
        QCOMPARE(values(h.s), (QList<int>{0, 100, 40, 60}));
    }

    void overlappingHandlesGiveTheLeftOne()
    {
        SliderRange s;
        s.resize(300, 50);
        // Both handles at 50 share the rectangle from 150 to 164, so a press at 152 hits both. The
        // left handle wins, and a move to x = 30 sets it to 10.
        s.setCurrentRange(50, 50);
        painted(&s);
        mouse(&s, QEvent::MouseButtonPress, 152, 25);
        mouse(&s, QEvent::MouseMove, 30, 25);
        QCOMPARE(s.getLeftValue(), 10);
        QCOMPARE(s.getRightValue(), 50);
    }

    void playbackSizedRangeMapsPixelsToSeconds()
    {
        // A record of 3600 seconds on a 600-pixel slider: 6 seconds per pixel.
        SliderRange s;
        s.resize(600, 30);
        s.setRange(0, 3600);
        s.setCurrentRange(0, 3600);
        painted(&s);
        // The right handle at 3600 sits at x = 600, the widget's full width. A press at 2 takes
        // the left handle at 0, and a move to 100 gives 100 * 6 = 600 seconds.
        QCOMPARE(s.rightHandleRect().x(), 600);
        mouse(&s, QEvent::MouseButtonPress, 2, 15);
        mouse(&s, QEvent::MouseMove, 100, 15);
        mouse(&s, QEvent::MouseButtonRelease, 100, 15);
        QCOMPARE(s.getLeftValue(), 600);
    }

    void enumPropertiesWorkThroughTheMetaObject()
    {
        SliderRange s;
        // Enum properties can be set from a typed value or from the key's name as a string.
        QVERIFY(s.setProperty("sliderStyle", QVariant::fromValue(SliderRange::SliderStyle_Circle)));
        QCOMPARE(s.getSliderStyle(), SliderRange::SliderStyle_Circle);
        QVERIFY(s.setProperty("sliderBgPercent", "SliderBgPercent_0_5"));
        QCOMPARE(s.getSliderBgPercent(), SliderRange::SliderBgPercent_0_5);
        QVERIFY(s.setProperty("leftValue", 10));
        QCOMPARE(s.getLeftValue(), 10);
        QCOMPARE(s.property("usedColor").value<QColor>(), QColor(24, 189, 155));
        // Default property values: a border width of 3 and a horizontal orientation.
        QCOMPARE(s.property("borderWidth").toInt(), 3);
        QCOMPARE(s.property("horizontal").toBool(), true);
    }
};

QTEST_MAIN(tst_SliderRange)
#include "tst_SliderRange.moc"
