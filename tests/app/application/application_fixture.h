// Helpers of the application shell's tests: private folders per test and the
// paths of the built programs and resources.
#pragma once

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QProcess>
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

// Keeps a picture of a shown widget, as the X server shows it, in the build
// folder's screenshots/ for people to look at.
inline void saveWidgetScreenshot(QWidget *widget, const QString &name) {
    QDir().mkpath(QLatin1String(APP_PROGRAM_DIR "/../screenshots"));
    widget->raise();
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    const QRect area = widget->frameGeometry();
    QProcess::execute(QStringLiteral("import"),
                      {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                       QStringLiteral("%1x%2+%3+%4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y()),
                       QLatin1String(APP_PROGRAM_DIR "/../screenshots/") + name});
}

// Readable QStrings in failure messages.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

#include "app/document.h"

inline bool writeDocumentFile(const QString &path) {
    Document document(0, nullptr);
    return document.writeFile(&path, nullptr);
}
