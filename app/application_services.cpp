// Defaults of the application's answers and the real boxes and dialogs (see
// application_services.h).
#include "app/application_services.h"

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

bool isFileOpenElsewhere(const QString &path, const Document *document) {
    return Application::instance() && Application::instance()->isFileOpen(path, document);
}

bool openFile(const QString &path, int options, Document *document) {
    if (Application *application = Application::instance()) {
        // The application chooses the window; the requester is the one that
        // owns this document, also when the application does not list it
        // (the view-in-player window): else the first window would be taken.
        MainWindow *requester = nullptr;
        for (MainWindow *window : application->windows()) {
            if (window->document() == document) requester = window;
        }
        if (!requester && document) requester = qobject_cast<MainWindow *>(document->ownerWindow());
        return application->openFile(path, options, requester);
    }
    return document && document->loadFile(path, options);
}

}  // namespace application_services
