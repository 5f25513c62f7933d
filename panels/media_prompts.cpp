// The media file dialogs and warning (see media_prompts.h).
#include "panels/media_prompts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QSettings>

namespace {

QString realOpenFileName(const QString &caption, const QString &start, const QString &filter) {
    return QFileDialog::getOpenFileName(nullptr, caption, start, filter);
}

QStringList realOpenFileNames(const QString &caption, const QString &start, const QString &filter,
                              const QString &selected) {
    QString chosenFilter = selected;
    return QFileDialog::getOpenFileNames(nullptr, caption, start, filter, &chosenFilter);
}

void realWarn(QWidget *parent, const QString &text) {
    QMessageBox::warning(parent, QApplication::applicationName(), text);
}

}  // namespace

MediaPrompts::OpenNameFunction MediaPrompts::openFileName = realOpenFileName;
MediaPrompts::OpenNamesFunction MediaPrompts::openFileNames = realOpenFileNames;
MediaPrompts::WarnFunction MediaPrompts::warn = realWarn;

void MediaPrompts::restoreDefaults() {
    openFileName = realOpenFileName;
    openFileNames = realOpenFileNames;
    warn = realWarn;
}

QString mediaStartFolder() {
    const QString folder = QSettings().value(QStringLiteral("mediaDir")).toString();
    return folder.isEmpty() ? QDir::currentPath() : folder;
}
