/*
 * Declares the range slider's designer-visible properties, its style enums and its state. Each
 * property writes through a public slot, so Designer or setProperty get the same checks as code.
 * Handle geometry is not stored as properties. It is cached from the last paint and read back by
 * mouse presses.
 */
#pragma once

#include "keloui_global.h"

#include <QColor>
#include <QWidget>

// A horizontal slider with two handles that choose a sub-range (left value, right value) of a
// value range. Values are placed from the left edge as value × width / (maximum − minimum), so
// ranges are meant to start at 0.
class KELOUI_EXPORT SliderRange : public QWidget
{
    Q_OBJECT
public:
    // Line draws vertical bars as handles; Circle draws ringed discs.
    enum SliderStyle { SliderStyle_Line = 0, SliderStyle_Circle = 1 };
    Q_ENUM(SliderStyle)
    // Track and band thickness in tenths of the height.
    enum SliderBgPercent {
        SliderBgPercent_0_1 = 1,
        SliderBgPercent_0_2 = 2,
        SliderBgPercent_0_3 = 3,
        SliderBgPercent_0_4 = 4,
        SliderBgPercent_0_5 = 5,
        SliderBgPercent_0_6 = 6,
        SliderBgPercent_0_7 = 7,
        SliderBgPercent_0_8 = 8,
        SliderBgPercent_0_9 = 9,
        SliderBgPercent_1_0 = 10
    };
    Q_ENUM(SliderBgPercent)
    // Handle size in tenths of the height.
    enum SliderPercent {
        SliderPercent_0_1 = 1,
        SliderPercent_0_2 = 2,
        SliderPercent_0_3 = 3,
        SliderPercent_0_4 = 4,
        SliderPercent_0_5 = 5
    };
    Q_ENUM(SliderPercent)

private:
    // Properties route their writes through the checking slots below, so an invalid value set
    // through the meta-object is ignored as well.
    Q_PROPERTY(int minValue READ getMinValue WRITE setMinValue)
    Q_PROPERTY(int maxValue READ getMaxValue WRITE setMaxValue)
    Q_PROPERTY(int leftValue READ getLeftValue WRITE setLeftValue)
    Q_PROPERTY(int rightValue READ getRightValue WRITE setRightValue)
    Q_PROPERTY(int borderWidth READ getBorderWidth WRITE setBorderWidth)
    Q_PROPERTY(bool horizontal READ getHorizontal WRITE setHorizontal)
    Q_PROPERTY(bool showText READ getShowText WRITE setShowText)
    Q_PROPERTY(QColor usedColor READ getUsedColor WRITE setUsedColor)
    Q_PROPERTY(QColor freeColor READ getFreeColor WRITE setFreeColor)
    Q_PROPERTY(QColor textColor READ getTextColor WRITE setTextColor)
    Q_PROPERTY(QColor rangeTextColor READ getRangeTextColor WRITE setRangeTextColor)
    Q_PROPERTY(QColor sliderColor READ getSliderColor WRITE setSliderColor)
    Q_PROPERTY(QColor borderColor READ getBorderColor WRITE setBorderColor)
    Q_PROPERTY(SliderStyle sliderStyle READ getSliderStyle WRITE setSliderStyle)
    Q_PROPERTY(SliderBgPercent sliderBgPercent READ getSliderBgPercent WRITE setSliderBgPercent)
    Q_PROPERTY(SliderPercent sliderPercent READ getSliderPercent WRITE setSliderPercent)

public:
    explicit SliderRange(QWidget* parent = nullptr);

    // Plain reads of the stored state; none of them computes anything.
    int getMinValue() const { return minValue; }
    int getMaxValue() const { return maxValue; }
    int getLeftValue() const { return leftValue; }
    int getRightValue() const { return rightValue; }
    int getBorderWidth() const { return borderWidth; }
    bool getHorizontal() const { return horizontal; }
    bool getShowText() const { return showText; }
    QColor getUsedColor() const { return usedColor; }
    QColor getFreeColor() const { return freeColor; }
    QColor getTextColor() const { return textColor; }
    QColor getRangeTextColor() const { return rangeTextColor; }
    QColor getSliderColor() const { return sliderColor; }
    QColor getBorderColor() const { return borderColor; }
    SliderStyle getSliderStyle() const { return sliderStyle; }
    SliderBgPercent getSliderBgPercent() const { return sliderBgPercent; }
    SliderPercent getSliderPercent() const { return sliderPercent; }

    // Hit rectangles of the handles as the last paint placed them.
    QRect leftHandleRect() const { return leftRect; }
    QRect rightHandleRect() const { return rightRect; }

    // 300 × 50 at rest, and down to 10 × 10 when squeezed.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    // Rejects min ≥ max; the single-bound setters reject a value that would cross the other bound.
    void setRange(int minValue, int maxValue);
    void setMinValue(int minValue);
    void setMaxValue(int maxValue);
    // Rejects left > right or values outside [min, max].
    void setCurrentRange(int leftValue, int rightValue);
    void setLeftValue(int leftValue);
    void setRightValue(int rightValue);
    void setBorderWidth(int borderWidth);
    void setHorizontal(bool horizontal);
    void setShowText(bool showText);
    void setUsedColor(const QColor& usedColor);
    void setFreeColor(const QColor& freeColor);
    void setTextColor(const QColor& textColor);
    void setRangeTextColor(const QColor& rangeTextColor);
    void setSliderColor(const QColor& sliderColor);
    void setBorderColor(const QColor& borderColor);
    void setSliderStyle(const SliderRange::SliderStyle& sliderStyle);
    void setSliderBgPercent(const SliderRange::SliderBgPercent& sliderBgPercent);
    void setSliderPercent(const SliderRange::SliderPercent& sliderPercent);

signals:
    // Emitted by setCurrentRange, by the single-handle setters through it, and by drags. It is not
    // emitted when a range change moves a handle.
    void valueChanged(int leftValue, int rightValue);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Sets both bounds, pulls the handles inside them and repaints; callers check the bounds
    // first.
    void applyRange(int minValue, int maxValue);
    // Pixels per unit of value.
    double scale() const { return double(width()) / double(maxValue - minValue); }
    // With width 300 and range 0..100, value 40 gives x 120. minValue is not subtracted.
    int xOf(int value) const { return int(value * scale()); }
    void drawSliderLine(QPainter* painter);
    void drawSliderCircle(QPainter* painter);
    void drawValue(QPainter* painter);

    // Defaults: range 0..100 with the handles at 40 and 60.
    int minValue = 0;
    int maxValue = 100;
    int leftValue = 40;
    int rightValue = 60;
    int borderWidth = 3;
    bool horizontal = true;
    bool showText = false;
    QColor usedColor;
    QColor freeColor;
    QColor textColor;
    QColor rangeTextColor;
    QColor sliderColor;
    QColor borderColor;
    // Default look: line handles, a track two tenths of the height, handles three tenths.
    SliderStyle sliderStyle = SliderStyle_Line;
    SliderBgPercent sliderBgPercent = SliderBgPercent_0_2;
    SliderPercent sliderPercent = SliderPercent_0_3;

    // Set by a press on a handle and cleared by any release; a move drags the left handle if its
    // flag is set.
    bool leftPressed = false;
    bool rightPressed = false;
    // Written during paint from the height and sliderPercent: the bar width in line style, the
    // radius in circle style.
    int handleSize = 0;
    // Hit rectangles from the last paint, tested by mousePressEvent; empty until the first paint.
    QRect leftRect;
    QRect rightRect;
};
