// Helpers of the application shell's tests: private folders per test and the
// paths of the built programs and resources.
#pragma once

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <cmath>

#include "view/graphic_view.h"
#include <QThread>
#include <QWidget>
#include <QString>
#include <QTemporaryDir>
#include <ostream>

#define APP_PROGRAM_DIR PROGRAM_DIR
#define APP_SOURCE_DIR SOURCE_DIR

// Makes a folder only its owner may enter, as the runtime folder must be.
inline bool makePrivateFolder(const QString &path) {
    return QDir().mkpath(path) &&
           QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A new document saved under path: a file the Document loads.
inline bool writeDocumentFile(const QString &path);

inline bool writeTextFile(const QString &path, const QByteArray &text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// The view takes input only while its window is active; another test's
// window may have taken the activation since the last step. A loaded
// machine may take seconds to pass the activation on.
inline void focus(QWidget *window) {
    if (window->isActiveWindow()) return;
    window->raise();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window, 10000));
}

// The widget pixel that shows a page pixel, through the view's own conversion.
inline QPoint widgetPoint(GraphicView *view, double x, double y) {
    double px = 0, py = 0;
    view->pageToWidget(x, y, &px, &py);
    return QPoint(int(std::lround(px)), int(std::lround(py)));
}

// A left click at a page pixel.
inline void clickPage(GraphicView *view, double x, double y) {
    focus(view->window());
    const QPoint at = widgetPoint(view, x, y);
    QTest::mouseMove(view, at);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at);
}

// Keeps a picture of a shown window, as the X server shows it (the page view
// draws through OpenGL, which a widget grab does not see), in the build
// folder's screenshots/ for people to look at; a grab when that fails.
inline void saveScreenshot(QWidget *window, const QString &name) {
    QDir().mkpath(QLatin1String(APP_PROGRAM_DIR "/../screenshots"));
    const QString path = QLatin1String(APP_PROGRAM_DIR "/../screenshots/") + name;
    window->raise();
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    QCoreApplication::processEvents();
    const QRect area = window->frameGeometry();
    const QString crop = QStringLiteral("%1x%2+%3+%4")
                             .arg(area.width())
                             .arg(area.height())
                             .arg(qMax(0, area.x()))
                             .arg(qMax(0, area.y()));
    if (QProcess::execute(QStringLiteral("import"),
                          {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"), crop, path}) != 0)
        window->grab().save(path);
}

// Readable QStrings in failure messages.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

#include "app/document.h"

inline bool writeDocumentFile(const QString &path) {
    Document document(0, nullptr);
    return document.writeFile(&path, nullptr);
}
