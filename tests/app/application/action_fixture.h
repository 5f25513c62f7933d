// Helpers of the action dialog's tests: a creator window over a copy of a
// document file, pointer input on its page view at page pixels, the objects
// of its figure, the warnings of a model tester, and screenshots.
#pragma once

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <vector>

#include "app/application.h"
#include "app/application/application_fixture.h"
#include "app/document.h"
#include "app/main_window.h"
#include "core/document/core_document.h"
#include "core/document/undo_history.h"
#include "core/model/figure.h"
#include "core/base/object_record.h"
#include "view/graphic_view.h"

namespace action_fixture {




// A double click as a mouse gives it: press, release, then the second press
// as a double click event and its release (QTest's widget double click sends
// the double click event alone, which hides what the first click does).
inline void doubleClick(GraphicView *view, double x, double y) {
    focus(view->window());
    const QPoint at = widgetPoint(view, x, y);
    QTest::mouseMove(view, at);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at);
    QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(view, &release);
    QMouseEvent second(QEvent::MouseButtonDblClick, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    QApplication::sendEvent(view, &second);
    QApplication::sendEvent(view, &release);
}

inline std::vector<FigureObject *> objectsOf(Document *document) {
    std::vector<FigureObject *> objects;
    for (FigureObject *object = get_document_figure(document->coreDocument())->objects->first; object;
         object = object->next)
        objects.push_back(object);
    return objects;
}

// A window (the creator's unless told) over a copy of a file of
// tests/data/app, active and shown. A test that closes the window itself
// clears `window`.
struct Window {
    QTemporaryDir folder;
    QString path;
    MainWindow *window = nullptr;
    explicit Window(const char *dataFile, int edition = CREATOR_EDITION) {
        path = folder.filePath(QLatin1String(dataFile));
        EXPECT_TRUE(QFile::copy(QLatin1String(APP_SOURCE_DIR "/tests/data/app/") + QLatin1String(dataFile), path));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_TRUE(Application::instance()->createMainWindow(edition, path));
        window = Application::instance()->windows().last();
        focus(window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window->pageView()));
    }
    ~Window() {
        if (!window) return;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top != window && top->isVisible() && top->inherits("QDialog")) top->close();
        // The test's changes are dropped: closing asks nothing and the window
        // goes, so that later tests start without it.
        mark_document_saved(window->document()->coreDocument());
        EXPECT_TRUE(window->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Document *document() const { return window->document(); }
    GraphicView *view() const { return window->pageView(); }
};

// The warnings a QAbstractItemModelTester gives while it lives.
struct ModelWarnings {
    static QStringList &list() {
        static QStringList messages;
        return messages;
    }
    QtMessageHandler previous;
    ModelWarnings() {
        list().clear();
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (type == QtWarningMsg && context.category && QByteArray(context.category) == "qt.modeltest")
                list() << text;
        });
    }
    ~ModelWarnings() { qInstallMessageHandler(previous); }
};

}  // namespace action_fixture
