// The drawing style of the attribute panels: a disabled group box shows its
// title in the palette's Dark colour, and a colour button is a swatch of its
// Button colour over white framed in its Dark colour when its Window colour
// is white, else the picture of differing colours. Given to the panels'
// group boxes, their colour buttons and the colour pickers' buttons; each
// panel makes its own.
#pragma once

#include "ui_base/app_style.h"

class AttributesViewStyle : public AppStyle {
    Q_OBJECT
public:
    AttributesViewStyle() = default;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
};
