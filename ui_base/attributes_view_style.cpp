// The attribute panels' style (see attributes_view_style.h).
#include "ui_base/attributes_view_style.h"

#include <QPainter>
#include <QPixmap>
#include <QStyleOption>
#include <QWidget>

namespace {
// Picture drawn, inset by one pixel, inside a colour button whose Window brush is not plain white.
const char MIXED_COLOURS[] = ":/resources/bitmaps/heterogeneous_colors.png";
}

void AttributesViewStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                             QPainter *painter, const QWidget *widget) const {
    if (!option || !painter) return;
    if (control == CC_GroupBox) {
        const auto *box = qstyleoption_cast<const QStyleOptionGroupBox *>(option);
        // Only a disabled box with a widget is redrawn from a dimmed copy; an enabled box, or one
        // without a widget, goes to the base unchanged.
        if (box && widget && !widget->isEnabled()) {
            QStyleOptionGroupBox dimmed(*box);
            // The Dark colour of the box's current colour group becomes both textColor and, below,
            // WindowText in every group.
            const QColor dark = box->palette.color(box->palette.currentColorGroup(), QPalette::Dark);
            dimmed.textColor = dark;
            // The Fusion base draws the title in WindowText, not textColor.
            for (int group = 0; group < QPalette::NColorGroups; ++group)
                dimmed.palette.setColor(QPalette::ColorGroup(group), QPalette::WindowText, dark);
            AppStyle::drawComplexControl(control, &dimmed, painter, widget);
            return;
        }
        AppStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Other complex controls, and a tool button without a widget, are not drawn at all here.
    if (control != CC_ToolButton || !widget) return;
    const QPalette &palette = widget->palette();
    const QPalette::ColorGroup group = palette.currentColorGroup();
    const QRect r = option->rect;
    painter->save();
    // A white Window brush marks one colour, shown as the Button brush.
    if (palette.brush(group, QPalette::Window) == QBrush(Qt::white)) {
        // White first, so that a translucent colour shows over white.
        painter->fillRect(r, Qt::white);
        painter->fillRect(r, palette.brush(group, QPalette::Button));
        painter->setPen(palette.color(group, QPalette::Dark));
    } else {
        painter->drawPixmap(r.adjusted(1, 1, -1, -1), QPixmap(QString::fromLatin1(MIXED_COLOURS)));
    }
    painter->setBrush(Qt::NoBrush);
    // Width and height are one less than the rect's, so the outline lies on its outermost pixels.
    painter->drawRect(r.left(), r.top(), r.right() - r.left(), r.bottom() - r.top());
    painter->restore();
}
