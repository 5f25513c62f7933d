// Qt values from one core string table: texts, images, pixmaps and cursors
// found by key. A provider only borrows its table (none makes every lookup
// fail) and is made on the stack wherever it is needed.
#pragma once

#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QString>

struct StringTable;

class ResourceProvider {
public:
    explicit ResourceProvider(StringTable *table = nullptr) : table(table) {}

    StringTable *stringTable() const { return table; }
    // The text of the key decoded as UTF-8; null when missing.
    QString string(const char *key) const;
    // The bitmap entry of the key decoded; null when missing or undecodable.
    QImage image(const char *key) const;
    QPixmap pixmap(const char *key) const;
    // The picture of key + "_color", else of key, with the hot spot of
    // hotSpotKey + "_hotspot_x" / "_hotspot_y" (none: the key's own); the
    // arrow cursor when there is no picture.
    QCursor cursor(const char *key, const char *hotSpotKey = nullptr) const;

private:
    StringTable *table;
};
