#include "LiveToolTips.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QToolTip>

void LiveToolTips::install()
{
    static LiveToolTips* filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new LiveToolTips(qApp);
    qApp->installEventFilter(filter);
}

bool LiveToolTips::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::ToolTip) {
        // A tip goes up from the widget under the pointer to the first that has one: that one shows.
        if (!widget->toolTip().isEmpty())
            m_shown = widget;
    } else if (event->type() == QEvent::ToolTipChange && widget == m_shown && QToolTip::isVisible()) {
        if (widget->toolTip().isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(QCursor::pos(), widget->toolTip(), widget);
    }
    return false;
}
