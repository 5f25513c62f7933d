// Defaults of the application's answers and the real boxes and dialogs (see
// application_services.h).
#include "app/application_services.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QSpacerItem>

#include "app/application.h"
#include "app/document.h"
#include "app/main_window.h"

namespace application_services {

// Without an application object (a Document on its own, as in tests) the
// answers are those of a creator with no default-settings file.
int editionFlags() { return Application::instance() ? Application::instance()->editionFlags() : 0; }

bool turnPageEnabled() { return Application::instance() && Application::instance()->defaultSettings().enableTurnPage; }

bool creatorGridSize(double *out_cm) {
    if (out_cm) *out_cm = 0;
    Application *application = Application::instance();
    if (!application || !application->defaultSettings().gridSizeSet) return false;
    if (out_cm) *out_cm = application->defaultSettings().gridSize;
    return true;
}

bool workingDirectoryFixed() {
    return Application::instance() && Application::instance()->defaultSettings().workingDirectoryApplied;
}

void addRecentFile(const QString &path) {
    if (Application::instance()) Application::instance()->addRecentFile(path);
}

bool openFile(const QString &path, int options, Document *document) {
    if (Application *application = Application::instance()) {
        // The application chooses the window; the requester is the one that
        // owns this document.
        MainWindow *requester = nullptr;
        for (MainWindow *window : application->windows()) {
            if (window->document() == document) requester = window;
        }
        return application->openFile(path, options, requester);
    }
    return document && document->loadFile(path, options);
}

}  // namespace application_services

// The narrowest error box, and the room the title bar's buttons take.
static const int MIN_BOX_WIDTH = 360;
static const int TITLE_BAR_MARGIN = 160;

static QMessageBox::StandardButton showBox(QWidget *parent, QMessageBox::Icon icon, const QString &key,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton) {
    // Boxes are asked for by key; the installed translator gives the text.
    QMessageBox box(icon, QApplication::applicationName(), QObject::tr(qPrintable(key)), buttons, parent);
    box.setDefaultButton(defaultButton);
    if (!DocumentPrompts::detail.isEmpty()) box.setInformativeText(DocumentPrompts::detail);
    // A box sizes itself to its text: a short one would cut the title. The
    // title bar also holds the window buttons, hence the margin.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        const int width = qMax(MIN_BOX_WIDTH, box.fontMetrics().horizontalAdvance(box.windowTitle()) + TITLE_BAR_MARGIN);
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

static QString showSaveDialog(QWidget *parent, const QString &titleKey, const QString &proposed,
                              const QString &filter) {
    return QFileDialog::getSaveFileName(parent, QObject::tr(qPrintable(titleKey)), proposed, filter);
}

DocumentPrompts::AskFunction DocumentPrompts::ask = showBox;
DocumentPrompts::SaveNameFunction DocumentPrompts::saveFileName = showSaveDialog;
QString DocumentPrompts::detail;

void DocumentPrompts::restoreDefaults() {
    ask = showBox;
    saveFileName = showSaveDialog;
}
