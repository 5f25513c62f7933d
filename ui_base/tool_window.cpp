/*
 * Gives activation back to the owning window when an active modeless tool window loses the
 * pointer.
 */
#include "ui_base/tool_window.h"

#include <QWidget>

void returnActivationOnLeave(QWidget *window) {
    QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (window->windowModality() == Qt::NonModal && window->isActiveWindow() && owner) owner->activateWindow();
}
