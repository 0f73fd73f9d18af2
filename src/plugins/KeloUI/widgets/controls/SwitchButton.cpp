/*
 * Paints and animates an on/off switch. A click or change() flips checked, emits checkedChanged
 * and sets endX, the knob's target x. With animation on, a 30 ms timer moves startX toward endX by
 * step pixels per tick; otherwise the knob jumps there. resizeEvent resets step and places the
 * knob at rest. paintEvent draws the background, then text or a circle mark, then the knob at
 * startX, each shaped by buttonStyle.
 */
#include "SwitchButton.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

SwitchButton::SwitchButton(QWidget* parent)
    : QWidget(parent)
    , bgColorOff(111, 122, 126)
    , bgColorOn(21, 156, 119)
    , sliderColorOff(255, 255, 255)
    , sliderColorOn(255, 255, 255)
    , textColorOff(250, 250, 250)
    , textColorOn(255, 255, 255)
    , textOff(QStringLiteral("关闭"))
    , textOn(QStringLiteral("开启"))
    , timer(new QTimer(this))
{
    // At width 70 the step is 10. Going from 0 to 35 takes four ticks, and the fifth sets startX
    // to 35 exactly and stops the timer.
    timer->setInterval(30);
    connect(timer, &QTimer::timeout, this, &SwitchButton::updateValue);
}

SwitchButton::~SwitchButton()
{
    // The timer is a child of the widget, so it is deleted along with it.
    if (timer->isActive())
        timer->stop();
}

QSize SwitchButton::sizeHint() const
{
    return QSize(70, 30);
}

QSize SwitchButton::minimumSizeHint() const
{
    return QSize(10, 5);
}

bool SwitchButton::isAnimating() const
{
    return timer->isActive();
}

// Rect style: the knob is half the width, so at width 70 it rests at 35. Circle styles: the knob
// is as wide as the height, so width 70 and height 30 give 40.
int SwitchButton::onX() const
{
    return buttonStyle == ButtonStyle_Rect ? width() - width() / 2 : width() - height();
}

// A press of any mouse button toggles, without waiting for the release.
void SwitchButton::mousePressEvent(QMouseEvent*)
{
    toggle();
}

void SwitchButton::change()
{
    toggle();
}

void SwitchButton::toggle()
{
    checked = !checked;
    emit checkedChanged(checked);
    // The step is recomputed from the current width at each toggle.
    step = width() / 7;
    endX = checked ? onX() : 0;
    if (animation) {
        timer->start();
    } else {
        // Without animation the knob jumps straight to its target.
        startX = endX;
        update();
    }
}

void SwitchButton::updateValue()
{
    // A step of 0 (a switch narrower than 7 pixels) would never arrive.
    if (checked && startX < endX && step > 0) {
        startX += step;
    } else if (!checked && startX > endX && step > 0) {
        startX -= step;
    } else {
        startX = endX;
        timer->stop();
    }
    update();
}

void SwitchButton::setChecked(bool value)
{
    if (checked == value)
        return;
    if (step == 0) {
        // Not laid out yet: toggle once the width is known. Two calls before then must not
        // toggle twice, so the wanted state is checked again when the time comes.
        QTimer::singleShot(10, this, [this, value] {
            if (checked != value)
                change();
        });
        return;
    }
    toggle();
}

// A resize puts the knob at rest for the new width, with no animation.
void SwitchButton::resizeEvent(QResizeEvent*)
{
    step = width() / 50;
    startX = checked ? onX() : 0;
    update();
}

#define KELO_SWITCH_SETTER(Name, member, Type)                                                                         \
    void SwitchButton::Name(Type value)                                                                                \
    {                                                                                                                  \
        if (member != value) {                                                                                         \
            member = value;                                                                                            \
            update();                                                                                                  \
        }                                                                                                              \
    }

KELO_SWITCH_SETTER(setSpace, space, int)
KELO_SWITCH_SETTER(setRectRadius, rectRadius, int)
KELO_SWITCH_SETTER(setShowText, showText, bool)
KELO_SWITCH_SETTER(setShowCircle, showCircle, bool)
KELO_SWITCH_SETTER(setAnimation, animation, bool)
KELO_SWITCH_SETTER(setButtonStyle, buttonStyle, const SwitchButton::ButtonStyle&)
KELO_SWITCH_SETTER(setBgColorOff, bgColorOff, const QColor&)
KELO_SWITCH_SETTER(setBgColorOn, bgColorOn, const QColor&)
KELO_SWITCH_SETTER(setSliderColorOff, sliderColorOff, const QColor&)
KELO_SWITCH_SETTER(setSliderColorOn, sliderColorOn, const QColor&)
KELO_SWITCH_SETTER(setTextColorOff, textColorOff, const QColor&)
KELO_SWITCH_SETTER(setTextColorOn, textColorOn, const QColor&)
KELO_SWITCH_SETTER(setTextOff, textOff, const QString&)
KELO_SWITCH_SETTER(setTextOn, textOn, const QString&)

#undef KELO_SWITCH_SETTER

void SwitchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    drawBg(&painter);
    drawText(&painter);
    drawSlider(&painter);
}

void SwitchButton::drawBg(QPainter* painter)
{
    const int w = width();
    const int h = height();
    QColor bg = checked ? bgColorOn : bgColorOff;
    // A disabled switch shows its background at alpha 60.
    if (!isEnabled())
        bg.setAlpha(60);
    // Each draw step saves and restores the painter, so pen and brush do not carry over to the
    // next one.
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(bg);
    if (buttonStyle == ButtonStyle_Rect) {
        painter->drawRoundedRect(QRect(0, 0, w, h), rectRadius, rectRadius);
    } else if (buttonStyle == ButtonStyle_CircleIn) {
        // CircleIn: two end circles and a middle rectangle form one rounded track. WindingFill and
        // simplified() merge the overlaps into a single outline.
        const int d = qMin(w, h);
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        path.addEllipse(QRect(0, 0, d, d));
        path.addEllipse(QRect(w - d, 0, d, d));
        path.addRect(QRect(d / 2, 0, w - d, h));
        painter->drawPath(path.simplified());
    } else {
        // CircleOut: the track is inset by h/2 at the sides and by space at top and bottom, so the
        // full-height knob overhangs it.
        painter->drawRoundedRect(QRect(h / 2, space, w - h, h - 2 * space), rectRadius, rectRadius);
    }
    painter->restore();
}

void SwitchButton::drawText(QPainter* painter)
{
    // CircleOut shows no text and no mark.
    if (buttonStyle == ButtonStyle_CircleOut)
        return;
    const int w = width();
    const int h = height();
    painter->save();
    if (showText) {
        // k keeps the text clear of the knob. In Rect style at width 70, k = 30: the on text is
        // centred in [0, 40) and the off text in [30, 70).
        const int k = buttonStyle == ButtonStyle_Rect ? w / 2 - 5 : qMin(w, h) - 2 * space - 5;
        if (checked) {
            painter->setPen(textColorOn);
            painter->drawText(QRect(0, 0, w - k, h), Qt::AlignCenter, textOn);
        } else {
            painter->setPen(textColorOff);
            painter->drawText(QRect(k, 0, w - k, h), Qt::AlignCenter, textOff);
        }
    } else if (showCircle) {
        // The ring is drawn only when text is off. It sits on the side away from the knob.
        const int d = qMin(w, h);
        const int r = d / 2;
        const int y = (h - r) / 2;
        QPen pen(checked ? textColorOn : textColorOff, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        if (checked)
            painter->drawEllipse(QRect(d / 4, y, r, r));
        else
            painter->drawEllipse(QRect(int(w - 1.5 * r), y, r, r));
    }
    painter->restore();
}

void SwitchButton::drawSlider(QPainter* painter)
{
    const int w = width();
    const int h = height();
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(checked ? sliderColorOn : sliderColorOff);
    if (buttonStyle == ButtonStyle_Rect) {
        // Rect knob: half the width minus space on each side, offset by startX.
        painter->drawRoundedRect(QRect(startX + space, space, w / 2 - 2 * space, h - 2 * space), rectRadius,
                                 rectRadius);
    } else if (buttonStyle == ButtonStyle_CircleIn) {
        // CircleIn knob: a disc as tall as the height less space at top and bottom.
        const int s = qMin(w, h) - 2 * space;
        painter->drawEllipse(QRect(startX + space, space, s, s));
    } else {
        // CircleOut knob: a full-height disc at startX. Its gradient has a white core when on, and
        // the off slider colour fading to the off background when off.
        const QRect knob(startX, 0, h, h);
        QRadialGradient gradient(QRectF(knob).center(), h / 2);
        if (checked) {
            gradient.setColorAt(0, Qt::white);
            gradient.setColorAt(0.5, Qt::white);
            gradient.setColorAt(0.6, sliderColorOn);
            gradient.setColorAt(1, sliderColorOn);
        } else {
            gradient.setColorAt(0, sliderColorOff);
            gradient.setColorAt(0.5, sliderColorOff);
            gradient.setColorAt(0.6, bgColorOff);
            gradient.setColorAt(1, bgColorOff);
        }
        painter->setBrush(gradient);
        painter->drawEllipse(knob);
    }
    painter->restore();
}
