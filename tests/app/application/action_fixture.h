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
#include <functional>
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
#include "ui_base/document_prompts.h"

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

// The ways a window goes with an edit still open over it: closed, quit from
// another window (focused first unless told), or given another file, saved
// here as an empty activity in folder.
struct WindowLeaving {
    const char *name;
    std::function<void(MainWindow *)> leave;
};
inline std::vector<WindowLeaving> waysAWindowGoes(QTemporaryDir &folder, bool focusSecond = true) {
    const QString other = folder.filePath(QStringLiteral("other.rida"));
    {
        MainWindow source(CREATOR_EDITION, QString());
        EXPECT_TRUE(source.document()->writeFile(&other, nullptr));
        mark_document_saved(source.document()->coreDocument());
    }
    return {
        {"closed", [](MainWindow *window) { window->close(); }},
        {"quit from another window",
         [focusSecond](MainWindow *) {
             ASSERT_TRUE(Application::instance()->createMainWindow(CREATOR_EDITION, QString()));
             if (focusSecond) focus(Application::instance()->windows().last());
             Application::instance()->closeAllAndQuit();
         }},
        {"another file opened into it",
         [other](MainWindow *window) { Application::instance()->openFile(other, OPEN_INTO_TARGET, window); }},
    };
}

// Runs way with every question about unsaved work answered Cancel; the keys
// of the questions asked.
inline QStringList leaveAnsweringCancel(const WindowLeaving &way, MainWindow *window) {
    QStringList asked;
    DocumentPrompts::ask = [&](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                               QMessageBox::StandardButton) {
        asked << key;
        return QMessageBox::Cancel;
    };
    way.leave(window);
    DocumentPrompts::restoreDefaults();
    return asked;
}

// Whether the window survived a way of leaving it answered Cancel (then
// clearing it when it did not, for the fixture's end).
inline bool keptAfterLeaving(Window &w) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const bool kept = Application::instance()->windows().contains(w.window);
    if (!kept) w.window = nullptr;
    return kept;
}

// Closes every window but w's, so that the next case starts alone.
inline void closeOtherWindows(const Window &w) {
    for (MainWindow *window : Application::instance()->windows())
        if (window != w.window) window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace action_fixture
