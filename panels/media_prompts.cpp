// The media file dialogs and warning (see media_prompts.h).
#include "panels/media_prompts.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QMessageBox>
#include <QSettings>

#include "ui_base/media_decoder.h"

namespace {

// Opens the platform file dialog with no parent widget and returns the chosen path, or an empty
// string on cancel.
QString realOpenFileName(const QString &caption, const QString &start, const QString &filter) {
    return QFileDialog::getOpenFileName(nullptr, caption, start, filter);
}

QStringList realOpenFileNames(const QString &caption, const QString &start, const QString &filter,
                              const QString &selected) {
    // getOpenFileNames takes the preselected filter through a pointer it may write to, so the
    // const argument is copied into a local first; the filter the user ends on is not passed back.
    QString chosenFilter = selected;
    return QFileDialog::getOpenFileNames(nullptr, caption, start, filter, &chosenFilter);
}

void realWarn(QWidget *parent, const QString &text) {
    QMessageBox::warning(parent, QApplication::applicationName(), text);
}

// Runs the drag in its own event loop, offering only the copy action, and returns how it ended.
Qt::DropAction realRunDrag(QDrag *drag) { return drag->exec(Qt::CopyAction); }

// Files above this are refused unread, as the document's own reader does.
const qint64 MAX_FILE_BYTES = 64LL * 1024 * 1024;

}  // namespace

// The real dialogs are the defaults; tests assign their own functions to these members.
MediaPrompts::OpenNameFunction MediaPrompts::openFileName = realOpenFileName;
MediaPrompts::OpenNamesFunction MediaPrompts::openFileNames = realOpenFileNames;
MediaPrompts::WarnFunction MediaPrompts::warn = realWarn;
MediaPrompts::DragFunction MediaPrompts::runDrag = realRunDrag;

// Puts back all four real functions, undoing any replacement a test made.
void MediaPrompts::restoreDefaults() {
    openFileName = realOpenFileName;
    openFileNames = realOpenFileNames;
    warn = realWarn;
    runDrag = realRunDrag;
}

// An empty or missing "mediaDir" setting falls back to the process's current folder.
QString mediaStartFolder() {
    const QString folder = QSettings().value(QStringLiteral("mediaDir")).toString();
    return folder.isEmpty() ? QDir::currentPath() : folder;
}

bool isShowableImageFile(const QString &path) {
    QFile file(path);
    // Refused without decoding: a path that is no regular file, a file over the size cap, or one
    // that cannot be opened.
    if (!QFileInfo(path).isFile() || file.size() > MAX_FILE_BYTES || !file.open(QIODevice::ReadOnly)) return false;
    return !MediaDecoder::decode(file.readAll()).isNull();
}
