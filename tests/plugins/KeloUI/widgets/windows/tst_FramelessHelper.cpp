/*
 * Tests FramelessHelper by feeding it mouse events directly through press, move and release, on a
 * 400 × 300 window at (100, 100) whose 40 pixel top bar is the drag area. A press picks a region
 * and may set the cursor or start a drag. The following moves resize or move the window according
 * to that region. A release ends the drag; in the MainWindowFrame variant it also clears the
 * region and calls the release handler. The window is never shown, so every geometry change comes
 * from the helper.
 */
#include <FramelessHelper.h>

#include <QMouseEvent>
#include <QtTest>

namespace {
// A window at (100, 100) of 400 × 300 with a 40 pixel high top bar.
struct Window
{
    // Top-level and never shown; geometry is set directly.
    QWidget window;
    QWidget* bar;
    Window()
    {
        window.setGeometry(100, 100, 400, 300);
        // Owned by the window, so it is destroyed with it.
        bar = new QWidget(&window);
        bar->setGeometry(0, 0, 400, 40);
    }
};

// The local point also serves as the window position; a release carries no held button, the other
// types the left one.
QMouseEvent at(QEvent::Type type, const QPoint& local, const QPoint& global)
{
    return QMouseEvent(type, QPointF(local), QPointF(local), QPointF(global), Qt::LeftButton,
                       type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
}

void press(FramelessHelper& h, const QPoint& local, const QPoint& global)
{
    QMouseEvent e = at(QEvent::MouseButtonPress, local, global);
    h.press(&e);
}
void moveTo(FramelessHelper& h, const QPoint& global)
{
    // Moves and releases carry only a global point; their local point is empty.
    QMouseEvent e = at(QEvent::MouseMove, QPoint(), global);
    h.move(&e);
}
void release(FramelessHelper& h, const QPoint& global)
{
    QMouseEvent e = at(QEvent::MouseButtonRelease, QPoint(), global);
    h.release(&e);
}
} // namespace

class tst_FramelessHelper : public QObject
{
    Q_OBJECT

private slots:
    void regionOfAPress_data()
    {
        QTest::addColumn<QPoint>("local");
        QTest::addColumn<int>("region");
        QTest::addColumn<int>("cursor");
        // Edge bands are 6 pixels wide: x = 394 is the right edge, 393 is not. A press within them
        // on both right and bottom is the corner, even 6 pixels outside the window.
        QTest::newRow("3 px from right and bottom is the corner") << QPoint(397, 297) << 5 << int(Qt::SizeAllCursor);
        QTest::newRow("corner band reaches 6 px outside") << QPoint(406, 306) << 5 << int(Qt::SizeAllCursor);
        QTest::newRow("left edge keeps the cursor") << QPoint(6, 150) << 3 << int(Qt::ArrowCursor);
        // The corner at the origin counts as the left edge, not as the top.
        QTest::newRow("top-left corner counts as left") << QPoint(0, 0) << 3 << int(Qt::ArrowCursor);
        QTest::newRow("top edge inside the bar") << QPoint(200, 4) << 1 << int(Qt::ArrowCursor);
        QTest::newRow("right edge") << QPoint(394, 150) << 4 << int(Qt::SizeHorCursor);
        QTest::newRow("bottom edge") << QPoint(200, 295) << 2 << int(Qt::SizeVerCursor);
        QTest::newRow("7 px from the right is nothing") << QPoint(393, 150) << 0 << int(Qt::ArrowCursor);
        QTest::newRow("middle") << QPoint(200, 150) << 0 << int(Qt::ArrowCursor);
    }

    void regionOfAPress()
    {
        QFETCH(QPoint, local);
        QFETCH(int, region);
        QFETCH(int, cursor);
        Window w;
        // The plain variant leaves the cursor alone on the left and top edges; start it elsewhere.
        w.window.setCursor(Qt::ArrowCursor);
        FramelessHelper h(&w.window);
        h.setDragArea(w.bar);
        // The global point is the local one shifted by the window's origin.
        press(h, local, local + QPoint(100, 100));
        QCOMPARE(int(h.region()), region);
        QCOMPARE(int(w.window.cursor().shape()), cursor);
    }

    // A press and one move: what the press sets, and where the move leaves the window.
    void pressThenMove_data()
    {
        QTest::addColumn<int>("cursorBefore");
        QTest::addColumn<QPoint>("local");
        QTest::addColumn<QPoint>("global");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<bool>("dragging");
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<QRect>("geometry");
        const QRect unmoved(100, 100, 400, 300);
        // The press sits 3 pixels inside the corner; moving by (10, 20) grows the window to 410 ×
        // 320.
        QTest::newRow("corner press grows the window by the move")
            << int(Qt::ArrowCursor) << QPoint(397, 297) << QPoint(497, 397) << int(Qt::SizeAllCursor) << false
            << QPoint(507, 417) << QRect(100, 100, 410, 320);
        // A press in the top band inside the bar starts a drag, yet the move leaves the window
        // where it was.
        QTest::newRow("top band inside the bar neither moves nor resizes")
            << int(Qt::ArrowCursor) << QPoint(200, 3) << QPoint(300, 103) << int(Qt::ArrowCursor) << true
            << QPoint(330, 150) << unmoved;
        QTest::newRow("left edge does nothing on a plain window")
            << int(Qt::IBeamCursor) << QPoint(2, 150) << QPoint(102, 250) << int(Qt::IBeamCursor) << false
            << QPoint(80, 250) << unmoved;
        QTest::newRow("press outside the bar only sets the arrow")
            << int(Qt::IBeamCursor) << QPoint(200, 150) << QPoint(300, 250) << int(Qt::ArrowCursor) << false
            << QPoint(350, 300) << unmoved;
    }
    void pressThenMove()
    {
        QFETCH(int, cursorBefore);
        QFETCH(QPoint, local);
        QFETCH(QPoint, global);
        QFETCH(int, cursor);
        QFETCH(bool, dragging);
        QFETCH(QPoint, move);
        QFETCH(QRect, geometry);
        Window w;
        w.window.setCursor(Qt::CursorShape(cursorBefore));
        FramelessHelper h(&w.window);
        h.setDragArea(w.bar);
        press(h, local, global);
        QCOMPARE(int(w.window.cursor().shape()), cursor);
        QCOMPARE(h.dragging(), dragging);
        moveTo(h, move);
        QCOMPARE(w.window.geometry(), geometry);
        // The last position follows the move even when the window did not change.
        QCOMPARE(h.lastPosition(), move);
    }

    void pressInTheBarDragsUntilRelease()
    {
        Window w;
        FramelessHelper h(&w.window);
        h.setDragArea(w.bar);
        press(h, QPoint(200, 20), QPoint(300, 120));
        moveTo(h, QPoint(330, 140));
        // A move by (30, 20) shifts the window by the same amount and keeps its size.
        QCOMPARE(w.window.pos(), QPoint(130, 120));
        QCOMPARE(w.window.size(), QSize(400, 300));
        release(h, QPoint(330, 140));
        QVERIFY(!h.dragging());
        moveTo(h, QPoint(400, 200));
        // After the release, moves no longer carry the window along.
        QCOMPARE(w.window.pos(), QPoint(130, 120));
    }

    void resizeIsBoundedByTheMinimumSize()
    {
        Window w;
        w.window.setMinimumSize(380, 280);
        FramelessHelper h(&w.window);
        press(h, QPoint(398, 150), QPoint(498, 250));
        moveTo(h, QPoint(400, 250));
        // The right edge moved 98 pixels left would leave 302, but the minimum width holds it at
        // 380; the height is untouched.
        QCOMPARE(w.window.size(), QSize(380, 300));
    }

    void mainWindowResizesFromLeftAndTopAndForgetsTheEdge()
    {
        Window w;
        int stored = 0;
        // The main window variant resizes from the left and top edges too, with sizing cursors.
        FramelessHelper h(&w.window, FramelessHelper::MainWindowFrame);
        h.setDragArea(w.bar);
        h.setReleaseHandler([&stored] { ++stored; });

        press(h, QPoint(3, 150), QPoint(103, 250));
        QCOMPARE(w.window.cursor().shape(), Qt::SizeHorCursor);
        moveTo(h, QPoint(113, 250));
        // Dragging the left edge 10 pixels right moves x to 110 and takes 10 off the width.
        QCOMPARE(w.window.geometry(), QRect(110, 100, 390, 300));
        release(h, QPoint(113, 250));
        QCOMPARE(int(h.region()), 0);
        QCOMPARE(stored, 1);
        // With tracking on, hovering after the release must change nothing.
        moveTo(h, QPoint(150, 260));
        QCOMPARE(w.window.geometry(), QRect(110, 100, 390, 300));

        // Two pixels from the top, inside the bar, counts as the top edge here rather than as a
        // drag.
        press(h, QPoint(200, 2), QPoint(310, 102));
        QCOMPARE(w.window.cursor().shape(), Qt::SizeVerCursor);
        QVERIFY(!h.dragging());
        moveTo(h, QPoint(310, 122));
        // Moving the top edge down 20 moves y to 120 and leaves a height of 280.
        QCOMPARE(w.window.geometry(), QRect(110, 120, 390, 280));
        release(h, QPoint(310, 122));
        QCOMPARE(stored, 2);
    }
};

QTEST_MAIN(tst_FramelessHelper)
#include "tst_FramelessHelper.moc"
