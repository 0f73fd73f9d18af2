#pragma once

// What the widget tests hand a widget and read back, without a window manager in between.

#include <SimpleDropEvent.h>

#include <QApplication>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <QWidget>

namespace WidgetInput {

// A mouse event at (x, y) of the widget, sent straight to it: a move carries no button, a release
// leaves none held.
inline void mouse(QWidget* w, QEvent::Type type, int x, int y, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : button;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(x, y), w->mapToGlobal(QPoint(x, y)), b, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// What the widget paints by itself, on a transparent sheet.
inline QImage painted(QWidget* w)
{
    QImage img(w->size(), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    w->render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
    return img;
}

// Drops `text` on `target` through the drop filter that `owner` holds, as the application's
// routing would during a drag, which a test cannot run. False when `owner` holds no drop filter
// or the filter left the drop alone.
inline bool dropText(QObject* owner, QObject* target, const QString& text)
{
    QMimeData mime;
    mime.setText(text);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    for (QObject* o : owner->children())
        if (dynamic_cast<SimpleDropEvent*>(o))
            return o->eventFilter(target, &drop);
    return false;
}

// The two ways a person closes a window by hand, as rows of a test: its close button, or Escape.
inline void addClosingRows()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("close button") << false;
    QTest::newRow("Escape") << true;
}

// Closes `window` as a closing row says: Escape pressed in `focus` once the window is active, or a
// click on its close button. False where the window never became active or has no close button.
[[nodiscard]] inline bool closeByHand(QWidget* window, QWidget* focus, bool escape)
{
    if (escape) {
        if (!QTest::qWaitForWindowActive(window))
            return false;
        QTest::keyClick(focus, Qt::Key_Escape);
        return true;
    }
    auto* close = window->findChild<QToolButton*>(QStringLiteral("toolButton"));
    if (!close)
        return false;
    QTest::mouseClick(close, Qt::LeftButton);
    return true;
}

} // namespace WidgetInput
