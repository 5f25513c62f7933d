// Defaults of the application's answers and the real boxes and dialogs (see
// application_services.h).
#include "app/application_services.h"

#include <QApplication>
#include <QFileDialog>

#include "app/document.h"

namespace application_services {

int editionFlags() { return 0; }

bool turnPageEnabled() { return false; }

bool creatorGridSize(double *out_cm) {
    if (out_cm) *out_cm = 0;
    return false;
}

bool workingDirectoryFixed() { return false; }

void addRecentFile(const QString &) {}

bool openFile(const QString &path, int options, Document *document) {
    return document && document->loadFile(path, options);
}

}  // namespace application_services

static QMessageBox::StandardButton showBox(QWidget *parent, QMessageBox::Icon icon, const QString &key,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton) {
    // Translation keys stand for their texts until the translator is built.
    QMessageBox box(icon, QApplication::applicationName(), key, buttons, parent);
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

static QString showSaveDialog(QWidget *parent, const QString &titleKey, const QString &proposed,
                              const QString &filter) {
    return QFileDialog::getSaveFileName(parent, titleKey, proposed, filter);
}

DocumentPrompts::AskFunction DocumentPrompts::ask = showBox;
DocumentPrompts::SaveNameFunction DocumentPrompts::saveFileName = showSaveDialog;

void DocumentPrompts::restoreDefaults() {
    ask = showBox;
    saveFileName = showSaveDialog;
}
