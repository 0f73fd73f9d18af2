/*
 * Turns the mouse events a frameless window forwards into moves and edge resizes. press finds the
 * edge under the pointer with regionAt, sets the cursor and decides whether a top-bar drag starts.
 * move applies the screen-space step since the last event to the window's position or size.
 * release ends the drag. All three share m_last, m_region and m_dragging, so a press must come
 * before the moves it governs.
 */
#include "FramelessHelper.h"

#include <QMouseEvent>
#include <QWidget>

FramelessHelper::FramelessHelper(QWidget* window, Variant variant)
    : m_window(window)
    , m_variant(variant)
{}

FramelessHelper::Region FramelessHelper::regionAt(int x, int y, int w, int h)
{
    // Bands reach kBand pixels both inside and outside the window. The corner is tested first, so
    // with w=200 and h=100 the point (198,97) gives BottomRight rather than Right or Bottom. Left
    // comes before Top, so (2,2) counts as Left.
    auto within = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    if (within(x, w - kBand, w + kBand) && within(y, h - kBand, h + kBand))
        return BottomRight;
    if (within(x, -kBand, kBand) && within(y, 0, h))
        return Left;
    if (within(y, -kBand, kBand) && within(x, 0, w))
        return Top;
    if (within(x, w - kBand, w + kBand) && within(y, 0, h))
        return Right;
    if (within(y, h - kBand, h + kBand) && within(x, -kBand, w))
        return Bottom;
    return None;
}

void FramelessHelper::press(QMouseEvent* event)
{
    const QPoint local = event->localPos().toPoint();
    m_last = event->screenPos().toPoint();
    m_region = regionAt(local.x(), local.y(), m_window->width(), m_window->height());
    switch (m_region) {
    case BottomRight:
        m_window->setCursor(m_variant == ToolWindow ? Qt::SizeFDiagCursor : Qt::SizeAllCursor);
        break;
    case Right:
        m_window->setCursor(Qt::SizeHorCursor);
        break;
    case Bottom:
        m_window->setCursor(Qt::SizeVerCursor);
        break;
    case Left:
        if (m_variant == MainWindowFrame)
            m_window->setCursor(Qt::SizeHorCursor);
        break;
    case Top:
        if (m_variant == MainWindowFrame)
            m_window->setCursor(Qt::SizeVerCursor);
        break;
    default:
        m_window->setCursor(Qt::ArrowCursor);
        break;
    }
    // A press in the main window's top band resizes only and never starts a drag.
    if (m_variant == MainWindowFrame && m_region == Top)
        return;
    if (m_topBar) {
        // Plain and main windows count the bar's far edges in, one pixel beyond QRect::contains.
        const QSize reach = m_variant == ToolWindow ? QSize(0, 0) : QSize(1, 1);
        if (QRect(QPoint(0, 0), m_topBar->size() + reach).contains(local))
            m_dragging = true;
    }
}

void FramelessHelper::move(QMouseEvent* event)
{
    const QPoint global = event->screenPos().toPoint();
    const int dx = global.x() - m_last.x();
    const int dy = global.y() - m_last.y();
    const int w = m_window->width();
    const int h = m_window->height();
    // A drag moves the window only while no edge is held; otherwise the switch below resizes.
    if (m_region == None && m_dragging)
        m_window->move(m_window->x() + dx, m_window->y() + dy);
    switch (m_region) {
    case Right:
        m_window->resize(w + dx, h);
        break;
    case BottomRight:
        m_window->resize(w + dx, h + dy);
        break;
    case Bottom:
        m_window->resize(w, h + dy);
        break;
    case Left:
        if (m_variant == MainWindowFrame) {
            // The right edge stays put: dx=+5 on a 300-wide window at x gives 295 wide at x+5.
            m_window->resize(w - dx, h);
            m_window->move(m_window->x() + dx, m_window->y());
        }
        break;
    case Top:
        if (m_variant == MainWindowFrame) {
            m_window->resize(w, h - dy);
            m_window->move(m_window->x(), m_window->y() + dy);
        }
        break;
    default:
        break;
    }
    // Deltas are taken from the previous event, not from the press.
    m_last = global;
}

void FramelessHelper::release(QMouseEvent* event)
{
    m_dragging = false;
    m_last = event->screenPos().toPoint();
    m_window->setCursor(Qt::ArrowCursor);
    // Plain and tool windows keep their region until the next press recomputes it.
    if (m_variant == MainWindowFrame) {
        m_region = None;
        if (m_onRelease)
            m_onRelease();
    }
}
