// The font families and sizes (see font_lists.h).
#include "app/font_lists.h"

// Built on the first call and kept for the program's life; every caller gets a reference to this
// same list.
const QStringList &fontFamilyList() {
    static const QStringList list = QStringLiteral(
                                        "Arial,Arial Black,Comic Sans MS,Courier New,Lucida,Times New Roman,Verdana,Webdings")
                                        .split(QLatin1Char(','));
    return list;
}

// Point sizes as text, in ascending order, ready to fill a size box as they stand.
const QStringList &fontSizeList() {
    static const QStringList list =
        QStringLiteral("8,9,10,12,14,16,18,20,24,28,32,36,40,44,48,54,60,66,72,80,88,96").split(QLatin1Char(','));
    return list;
}
