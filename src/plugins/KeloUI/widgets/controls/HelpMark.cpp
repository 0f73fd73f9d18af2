#include "HelpMark.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolTip>

void HelpMark::attach(QLabel* mark)
{
    mark->installEventFilter(new HelpMark(mark));
}

HelpMark::HelpMark(QLabel* mark)
    : QObject(mark)
    , m_mark(mark)
    , m_frameStyle(mark->frameStyle())
{
    mark->setFocusPolicy(Qt::StrongFocus);
    mark->setCursor(Qt::WhatsThisCursor);
    mark->setAccessibleName(QStringLiteral("(?)"));
    mark->setAccessibleDescription(mark->toolTip());
}

bool HelpMark::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_mark)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && m_mark->rect().contains(mouse->pos())) {
            explain();
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            explain();
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        // A label draws no focus of its own: without the frame, Tab lands on the mark unseen.
        m_mark->setFrameStyle(QFrame::Box | QFrame::Plain);
        break;
    case QEvent::FocusOut:
        m_mark->setFrameStyle(m_frameStyle);
        break;
    case QEvent::ToolTipChange:
        // The explanation may change with the language; its description follows.
        m_mark->setAccessibleDescription(m_mark->toolTip());
        break;
    default:
        break;
    }
    return false;
}

void HelpMark::explain()
{
    m_mark->setAccessibleDescription(m_mark->toolTip());
    // Below the mark, where the pointer or the focus frame does not cover it.
    QToolTip::showText(m_mark->mapToGlobal(QPoint(0, m_mark->height())), m_mark->toolTip(), m_mark);
}
