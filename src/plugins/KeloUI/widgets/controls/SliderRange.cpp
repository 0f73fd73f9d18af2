/*
 * Draws and drives a two-handle range slider. Setters check and store the bounds and handle
 * values, then ask for a repaint. paintEvent draws the track, then the handles in line or circle
 * style, and records their hit rectangles in leftRect and rightRect. A mouse press tests against
 * those rectangles to pick a handle. A drag maps x back to a value through scale() until release.
 * valueChanged comes only from setCurrentRange and drags. Range changes move the handles without
 * emitting.
 */
#include "SliderRange.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

SliderRange::SliderRange(QWidget* parent)
    : QWidget(parent)
    , usedColor(24, 189, 155)
    , freeColor(70, 70, 70)
    , textColor(80, 80, 80)
    , rangeTextColor(200, 200, 200)
    , sliderColor(250, 250, 250)
    , borderColor(255, 107, 107)
{
    QFont f(QStringLiteral("Arial"), 8);
    f.setBold(false);
    f.setItalic(false);
    setFont(f);
}

QSize SliderRange::sizeHint() const
{
    return QSize(300, 50);
}

QSize SliderRange::minimumSizeHint() const
{
    return QSize(10, 10);
}

// Shared by the three range setters after their checks. It pulls a handle back inside the new
// range. For example, with handles at 40 and 60, moving to the range 50..200 sets left to 50 and
// leaves right at 60.
void SliderRange::applyRange(int min, int max)
{
    minValue = min;
    maxValue = max;
    if (leftValue < minValue)
        leftValue = minValue;
    if (rightValue > maxValue)
        rightValue = maxValue;
    update();
}

void SliderRange::setRange(int min, int max)
{
    // An empty or inverted range is ignored, so this path keeps maxValue − minValue above zero for
    // scale().
    if (min >= max)
        return;
    applyRange(min, max);
}

void SliderRange::setMinValue(int min)
{
    if (min >= maxValue)
        return;
    applyRange(min, maxValue);
}

void SliderRange::setMaxValue(int max)
{
    if (minValue >= max)
        return;
    applyRange(minValue, max);
}

// Accepts only left ≤ right inside [min, max]. Equal values such as (30, 30) pass. It emits even
// when nothing changed.
void SliderRange::setCurrentRange(int left, int right)
{
    if (left > right || left < minValue || right > maxValue)
        return;
    leftValue = left;
    rightValue = right;
    emit valueChanged(leftValue, rightValue);
    update();
}

void SliderRange::setLeftValue(int left)
{
    // Keeps the right value; setCurrentRange checks the pair again.
    if (left > rightValue || left < minValue || rightValue > maxValue)
        return;
    setCurrentRange(left, rightValue);
}

void SliderRange::setRightValue(int right)
{
    if (leftValue > right || minValue > leftValue || right > maxValue)
        return;
    setCurrentRange(leftValue, right);
}

// Each setter stores only a changed value and repaints. None of them emits valueChanged.
#define KELO_SLIDER_SETTER(Name, member, Type)                                                                         \
    void SliderRange::Name(Type value)                                                                                 \
    {                                                                                                                  \
        if (member != value) {                                                                                         \
            member = value;                                                                                            \
            update();                                                                                                  \
        }                                                                                                              \
    }

KELO_SLIDER_SETTER(setBorderWidth, borderWidth, int)
KELO_SLIDER_SETTER(setHorizontal, horizontal, bool)
KELO_SLIDER_SETTER(setShowText, showText, bool)
KELO_SLIDER_SETTER(setUsedColor, usedColor, const QColor&)
KELO_SLIDER_SETTER(setFreeColor, freeColor, const QColor&)
KELO_SLIDER_SETTER(setTextColor, textColor, const QColor&)
KELO_SLIDER_SETTER(setRangeTextColor, rangeTextColor, const QColor&)
KELO_SLIDER_SETTER(setSliderColor, sliderColor, const QColor&)
KELO_SLIDER_SETTER(setBorderColor, borderColor, const QColor&)
KELO_SLIDER_SETTER(setSliderStyle, sliderStyle, const SliderRange::SliderStyle&)
KELO_SLIDER_SETTER(setSliderBgPercent, sliderBgPercent, const SliderRange::SliderBgPercent&)
KELO_SLIDER_SETTER(setSliderPercent, sliderPercent, const SliderRange::SliderPercent&)

#undef KELO_SLIDER_SETTER

void SliderRange::mousePressEvent(QMouseEvent* event)
{
    // A press with any other button neither picks nor clears a handle.
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->localPos().toPoint();
    // Where the handles overlap, the left one is taken.
    if (leftRect.contains(p)) {
        leftPressed = true;
        update();
    } else if (rightRect.contains(p)) {
        rightPressed = true;
        update();
    }
}

void SliderRange::mouseMoveEvent(QMouseEvent* event)
{
    // A move does nothing with no width or with no handle held, so hovering has no effect.
    if (width() <= 0 || (!leftPressed && !rightPressed))
        return;
    const int x = qRound(event->localPos().x());
    if (leftPressed) {
        if (x < 0)
            return;
        // At width 300 with range 0..100, scale is 3, so x = 150 gives 50, truncated. A value past
        // the other handle is dropped, so the handles never cross.
        const int v = int(x / scale());
        if (v < minValue || v > rightValue)
            return;
        leftValue = v;
    } else {
        // For the right handle, positions past the right edge are ignored.
        if (x > width())
            return;
        const int v = int(x / scale());
        if (v < leftValue || v > maxValue)
            return;
        rightValue = v;
    }
    emit valueChanged(leftValue, rightValue);
    update();
}

// A release of any button lets go of both handles.
void SliderRange::mouseReleaseEvent(QMouseEvent*)
{
    leftPressed = false;
    rightPressed = false;
    update();
}

void SliderRange::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

    const int w = width();
    const int h = height();
    // Track thickness in tenths of the height: at height 50 with _0_2 it is 10 pixels. Round caps
    // reach t/2 past each end, so the end points are inset by that much.
    const int t = h * sliderBgPercent / 10;
    QPen pen(freeColor, t);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawLine(QPoint(t / 2 + 1, h / 2), QPoint(w - 1 - t / 2, h / 2));

    // The draw functions also set handleSize, leftRect and rightRect, so hit rectangles change
    // only when the widget paints.
    if (sliderStyle == SliderStyle_Line)
        drawSliderLine(&painter);
    else
        drawSliderCircle(&painter);

    if (showText)
        drawValue(&painter);
}

void SliderRange::drawSliderLine(QPainter* painter)
{
    const int h = height();
    const int b = h * sliderBgPercent / 10;
    // Line style at height 50 with _0_3 gives a bar 15 thick. With left 40 on width 300, it sits
    // at x 120, and its hit rectangle spans 15 pixels to the right of that.
    handleSize = h * sliderPercent / 10;
    const int lx = xOf(leftValue);
    const int rx = xOf(rightValue);
    leftRect = QRect(lx, 0, handleSize, h);
    rightRect = QRect(rx, 0, handleSize, h);

    painter->setPen(Qt::NoPen);
    painter->setBrush(usedColor);
    // Band between the two handles, as thick as the track and centred in height.
    painter->drawRect(QRect(lx, (h - b) / 2, rx - lx, b));

    QPen pen(usedColor, handleSize);
    pen.setCapStyle(Qt::RoundCap);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawLine(QPoint(lx, handleSize), QPoint(lx, h - handleSize));
    painter->drawLine(QPoint(rx, handleSize), QPoint(rx, h - handleSize));
}

void SliderRange::drawSliderCircle(QPainter* painter)
{
    const int h = height();
    const int b = h * sliderBgPercent / 10;
    // Height 50 with _0_3 gives radius 15. With _0_5 it gives 25, which the check below lowers to
    // 24.
    int r = h * sliderPercent / 10;
    // A circle as high as the widget would lose its ring at the edges.
    if (r >= h / 2)
        r = h / 2 - 1;
    handleSize = r;
    // Circles are centred on the value's x, so each rectangle starts one radius to the left.
    const int lx = xOf(leftValue) - r;
    const int rx = xOf(rightValue) - r;
    const int top = (h - 2 * r) / 2;
    leftRect = QRect(lx, top, 2 * r, 2 * r);
    rightRect = QRect(rx, top, 2 * r, 2 * r);

    painter->setPen(Qt::NoPen);
    painter->setBrush(usedColor);
    // The band runs from the centre of the left circle to the centre of the right one.
    painter->drawRect(QRect(lx + r, (h - b) / 2, rx - lx, b));

    for (const QRect& handle : {leftRect, rightRect}) {
        painter->setBrush(borderColor);
        // The border is a larger disc drawn first, borderWidth wider on every side, with the
        // handle drawn over it.
        painter->drawEllipse(handle.adjusted(-borderWidth, -borderWidth, borderWidth, borderWidth));
        painter->setBrush(sliderColor);
        painter->drawEllipse(handle);
    }
}

void SliderRange::drawValue(QPainter* painter)
{
    QFont f;
    // Text height follows the handle width: 15 / 1.6 gives 9 pixels. Before the first paint the
    // rectangles are empty, and qMax keeps the size at least 1.
    f.setPixelSize(qMax(1, int(leftRect.width() / 1.6)));
    painter->setFont(f);
    painter->setPen(textColor);
    painter->drawText(leftRect, Qt::AlignCenter, QString::number(leftValue));
    painter->drawText(rightRect, Qt::AlignCenter, QString::number(rightValue));
}
