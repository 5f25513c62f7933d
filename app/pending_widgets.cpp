// The stand-ins of the main window's widgets and dialogs (see pending_widgets.h).
#include "app/pending_widgets.h"

#include <QFileInfo>

#include "app/document.h"

MediaView::MediaView(QWidget *parent, Document *, const QString &) : QWidget(parent) {}

// Both outputs are cleared first, so a false result leaves them at 0; kind2 is never set to
// anything else. Only an existing regular file counts, and its suffix is compared in lower case,
// so "Photo.JPG" gives kind 1 and "scene.3ds" gives kind 2.
bool MediaView::isMediaFile(const QString &path, int *kind, int *kind2) {
    if (kind) *kind = 0;
    if (kind2) *kind2 = 0;
    const QFileInfo info(path);
    if (!info.isFile()) return false;
    static const char *const IMAGE_SUFFIXES[] = {"png", "jpg", "jpeg", "gif", "tif", "tiff", "bmp"};
    const QString suffix = info.suffix().toLower();
    for (const char *image : IMAGE_SUFFIXES) {
        if (suffix == QLatin1String(image)) {
            if (kind) *kind = 1;
            return true;
        }
    }
    if (suffix == QLatin1String("3ds")) {
        if (kind) *kind = 2;
        return true;
    }
    return false;
}

int MediaView::addMediaFiles(const QStringList &) { return 0; }
