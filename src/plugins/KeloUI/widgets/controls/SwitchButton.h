/*
 * Declares an on/off switch widget whose look and state are set through properties and whose state
 * changes are announced by checkedChanged. Each Q_PROPERTY pairs a getter defined inline here with
 * a setter slot, so the same values can be set from code, through QObject::setProperty or from a
 * style sheet. The knob's travel is tracked by startX and endX, and a QTimer pointer is held for
 * the optional animation.
 */
#pragma once

#include "keloui_global.h"

#include <QColor>
#include <QWidget>

// Only declared, because the class holds nothing but a QTimer pointer.
class QTimer;

// An on/off switch: a track with a sliding knob, optionally with a text or a small ring on the
// free side, in three shapes, with an optional sliding animation.
class KELOUI_EXPORT SwitchButton : public QWidget
{
    Q_OBJECT
public:
    // The numbers are given explicitly, so an integer stored or set as a property keeps naming the
    // same shape.
    enum ButtonStyle {
        ButtonStyle_Rect = 0,     // rounded rectangle track, knob half the width
        ButtonStyle_CircleIn = 1, // capsule track, round knob inside it
        ButtonStyle_CircleOut = 2 // thin rounded track, round knob as high as the widget
    };
    // Registers the enum with the meta-object system, which the buttonStyle property needs to
    // convert values to and from their names.
    Q_ENUM(ButtonStyle)

private:
    // The properties sit in a private section, yet the meta-object system still exposes them;
    // access by name goes through the public getters and setter slots.
    Q_PROPERTY(int space READ getSpace WRITE setSpace)
    Q_PROPERTY(int rectRadius READ getRectRadius WRITE setRectRadius)
    Q_PROPERTY(bool checked READ getChecked WRITE setChecked)
    Q_PROPERTY(bool showText READ getShowText WRITE setShowText)
    Q_PROPERTY(bool showCircle READ getShowCircle WRITE setShowCircle)
    Q_PROPERTY(bool animation READ getAnimation WRITE setAnimation)
    Q_PROPERTY(ButtonStyle buttonStyle READ getButtonStyle WRITE setButtonStyle)
    Q_PROPERTY(QColor bgColorOff READ getBgColorOff WRITE setBgColorOff)
    Q_PROPERTY(QColor bgColorOn READ getBgColorOn WRITE setBgColorOn)
    Q_PROPERTY(QColor sliderColorOff READ getSliderColorOff WRITE setSliderColorOff)
    Q_PROPERTY(QColor sliderColorOn READ getSliderColorOn WRITE setSliderColorOn)
    Q_PROPERTY(QColor textColorOff READ getTextColorOff WRITE setTextColorOff)
    Q_PROPERTY(QColor textColorOn READ getTextColorOn WRITE setTextColorOn)
    Q_PROPERTY(QString textOff READ getTextOff WRITE setTextOff)
    Q_PROPERTY(QString textOn READ getTextOn WRITE setTextOn)

public:
    explicit SwitchButton(QWidget* parent = nullptr);
    ~SwitchButton() override;

    int getSpace() const { return space; }
    int getRectRadius() const { return rectRadius; }
    bool getChecked() const { return checked; }
    bool getShowText() const { return showText; }
    bool getShowCircle() const { return showCircle; }
    bool getAnimation() const { return animation; }
    ButtonStyle getButtonStyle() const { return buttonStyle; }
    QColor getBgColorOff() const { return bgColorOff; }
    QColor getBgColorOn() const { return bgColorOn; }
    QColor getSliderColorOff() const { return sliderColorOff; }
    QColor getSliderColorOn() const { return sliderColorOn; }
    QColor getTextColorOff() const { return textColorOff; }
    QColor getTextColorOn() const { return textColorOn; }
    QString getTextOff() const { return textOff; }
    QString getTextOn() const { return textOn; }

    // Where the knob is, where it is going, and whether it is on its way.
    int getStartX() const { return startX; }
    int getEndX() const { return endX; }
    bool isAnimating() const;

    // Overridden so that layouts ask the switch itself for its preferred and smallest sizes.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Not named as NOTIFY on the checked property, so property bindings do not hear it.
    void checkedChanged(bool checked);

public slots:
    // Toggles as a click does.
    void change();
    // One animation tick.
    void updateValue();
    // Both a slot and the WRITE accessor of checked, so a signal carrying a bool can drive it
    // directly.
    void setChecked(bool checked);
    void setSpace(int space);
    void setRectRadius(int rectRadius);
    void setShowText(bool showText);
    void setShowCircle(bool showCircle);
    void setAnimation(bool animation);
    void setButtonStyle(const SwitchButton::ButtonStyle& buttonStyle);
    void setBgColorOff(const QColor& bgColorOff);
    void setBgColorOn(const QColor& bgColorOn);
    void setSliderColorOff(const QColor& sliderColorOff);
    void setSliderColorOn(const QColor& sliderColorOn);
    void setTextColorOff(const QColor& textColorOff);
    void setTextColorOn(const QColor& textColorOn);
    void setTextOff(const QString& textOff);
    void setTextOn(const QString& textOn);

protected:
    // The widget handles presses only; no move or release handler is declared.
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void toggle();
    int onX() const;
    // Painting is split into background, text and knob passes, each taking a painter rather than
    // making its own.
    void drawBg(QPainter* painter);
    void drawText(QPainter* painter);
    void drawSlider(QPainter* painter);

    // A new switch starts off, with text shown, no ring, no animation and the capsule style.
    int space = 2;
    int rectRadius = 5;
    bool checked = false;
    bool showText = true;
    bool showCircle = false;
    bool animation = false;
    ButtonStyle buttonStyle = ButtonStyle_CircleIn;
    // The colours and texts have no initializer here; default construction leaves each QColor
    // invalid and each QString empty.
    QColor bgColorOff;
    QColor bgColorOn;
    QColor sliderColorOff;
    QColor sliderColorOn;
    QColor textColorOff;
    QColor textColorOn;
    QString textOff;
    QString textOn;

    // All three start at zero; getStartX and getEndX expose the last two.
    int step = 0;
    int startX = 0;
    int endX = 0;
    // Held by pointer, which lets QTimer stay only forward-declared above.
    QTimer* timer;
};
