#include "view/html_text_document.h"

#include <QImage>
#include <QUrl>
#include <QVariant>

bool HtmlTextDocument::isLoadable(const QUrl &name) {
    if (name.scheme() == QLatin1String("qrc")) return true;
    // A relative or schemeless name resolves against the working directory.
    return name.scheme().isEmpty() && name.path().startsWith(QLatin1String(":/"));
}

QVariant HtmlTextDocument::loadResource(int type, const QUrl &name) {
    if (!isLoadable(name)) {
        // An empty answer makes the image handler read the file itself: a
        // transparent pixel stands in for the picture instead.
        if (type == QTextDocument::ImageResource) {
            QImage blank(1, 1, QImage::Format_ARGB32);
            blank.fill(Qt::transparent);
            return blank;
        }
        return QVariant();
    }
    return QTextDocument::loadResource(type, name);
}
