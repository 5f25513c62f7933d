// The font families and point sizes that the text choosers offer (the
// attributes panel and the text editor's tool bar).
#pragma once

#include <QStringList>

// "Arial", "Arial Black", ... "Webdings", in that order.
QStringList fontFamilyList();
// "8", "9", "10", ... "96", in that order.
QStringList fontSizeList();
