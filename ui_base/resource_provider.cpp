// Lookups of the core's string tables turned into Qt values.
#include "ui_base/resource_provider.h"

#include <QByteArray>

#include "core/document/string_tables.h"

QString ResourceProvider::string(const char *key) const {
    // A missing table or key gives an empty string; the table's text is read as UTF-8.
    if (!table || !key)
        return QString();
    const char *text = lookup_string(table, key);
    return text ? QString::fromUtf8(text) : QString();
}

QImage ResourceProvider::image(const char *key) const {
    QImage result;
    if (!table || !key)
        return result;
    int length = 0;
    // The bitmap entry's bytes and length come back together; a null or empty entry leaves the
    // image null.
    const char *bytes = lookup_bitmap_string(table, key, &length);
    if (bytes && length > 0)
        result.loadFromData(reinterpret_cast<const uchar *>(bytes), length);
    return result;
}

QPixmap ResourceProvider::pixmap(const char *key) const {
    QPixmap result;
    if (!table || !key)
        return result;
    int length = 0;
    const char *bytes = lookup_bitmap_string(table, key, &length);
    // Same lookup as image(), giving a pixmap instead.
    if (bytes && length > 0)
        result.loadFromData(reinterpret_cast<const uchar *>(bytes), length);
    return result;
}

QCursor ResourceProvider::cursor(const char *key, const char *hotSpotKey) const {
    if (!key)
        return QCursor(Qt::ArrowCursor);
    const QByteArray colourKey = QByteArray(key) + "_color";
    // A coloured picture under key plus "_color" wins; the plain key is the fallback, and without
    // either the arrow cursor is used.
    QPixmap picture = pixmap(colourKey.constData());
    if (picture.isNull())
        picture = pixmap(key);
    if (picture.isNull())
        return QCursor(Qt::ArrowCursor);
    // The hot spot is read from hotSpotKey, or from key itself: for "pen", from "pen_hotspot_x"
    // and "pen_hotspot_y".
    const QByteArray spot(hotSpotKey ? hotSpotKey : key);
    int x = 0, y = 0;
    if (table) {
        x = lookup_int_string(table, (spot + "_hotspot_x").constData());
        y = lookup_int_string(table, (spot + "_hotspot_y").constData());
    }
    return QCursor(picture, x, y);
}
