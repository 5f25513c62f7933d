// The stand-ins of the main window's widgets and dialogs (see pending_widgets.h).
#include "app/pending_widgets.h"

#include <QFileInfo>

#include "app/document.h"

DorvoToolbar::DorvoToolbar(Document *, QWidget *parent) : QMenuBar(parent) {
    setNativeMenuBar(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

ExpressToolbar::ExpressToolbar(Document *, MenuHandler *, QWidget *parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("expressToolbar"));
}

PagesBrowser::PagesBrowser(Document *, QWidget *parent) : QWidget(parent) {}

TabButton::TabButton(QWidget *parent, const QIcon &icon) : QWidget(parent), icon(icon) {}

TextView::TextView(Document *, QWidget *parent) : QDockWidget(QStringLiteral("TextView Debug"), parent) {
    setAttribute(Qt::WA_DeleteOnClose);
}

DocumentPropertiesDialog::DocumentPropertiesDialog(Document *, QWidget *parent) : QDialog(parent) {}

DocumentSettings::DocumentSettings(Document *, QWidget *parent) : QDialog(parent) {}

MediaView::MediaView(QWidget *parent, Document *, const QString &) : QWidget(parent) {}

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

ContainerView::ContainerView(QWidget *parent, Document *) : QWidget(parent) {}

StylePalette::StylePalette(Document *, MainWindow *) : QDockWidget() {}

PageAppearanceDialog::PageAppearanceDialog(Document *, QWidget *parent) : QDialog(parent) {}
