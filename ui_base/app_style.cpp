// The application's widget style.
#include "ui_base/app_style.h"

#include <QStyleFactory>

// Wraps a Fusion style from the style factory; drawControl passes every element straight to it, so
// nothing draws differently.
AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void AppStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                           const QWidget *widget) const {
    QProxyStyle::drawControl(element, option, painter, widget);
}
