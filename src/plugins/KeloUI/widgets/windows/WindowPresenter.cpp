/*
 * Restores a minimised window, then shows, raises and activates it; a null window is ignored.
 */
#include "WindowPresenter.h"

#include <QWidget>

void WindowPresenter::present(QWidget* window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}
