// The font families and sizes the text tool bars and panels offer.
#pragma once

#include <QStringList>

const QStringList &fontFamilyList();
const QStringList &fontSizeList();
