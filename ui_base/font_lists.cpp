// The text choosers' lists (see font_lists.h).
#include "ui_base/font_lists.h"

namespace {
// Both lists are kept as one comma-separated Latin-1 string; each call splits it into a new list
// in this order.
const char FONT_FAMILIES[] = "Arial,Arial Black,Comic Sans MS,Courier New,Lucida,Times New Roman,Verdana,Webdings";
const char FONT_SIZES[] = "8,9,10,12,14,16,18,20,24,28,32,36,40,44,48,54,60,66,72,80,88,96";
}  // namespace

QStringList fontFamilyList() { return QString::fromLatin1(FONT_FAMILIES).split(QLatin1Char(',')); }

QStringList fontSizeList() { return QString::fromLatin1(FONT_SIZES).split(QLatin1Char(',')); }
