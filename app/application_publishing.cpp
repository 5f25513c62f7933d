// Collection publishing: a folder tree of editable .rida documents and other
// files is copied beside itself into "<name>-published", every .rida written
// as a .vuv, system litter and private entries left out. The copy is made in
// a temporary sibling and swapped in at the end, so a failed or aborted run
// leaves the old published folder as it was. Links are never followed, in the
// copy or in the deletion.
#include "app/application.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSettings>
#include <QUuid>

#include "app/collection_prompts.h"
#include "app/document.h"
#include "ui_base/whole_file.h"

namespace {

const char PUBLISHED_SUFFIX[] = "-published";

// The copy is made in a working folder that a failure removes: messages name
// its paths as they would be in the published folder.
struct WorkingFolder {
    QString path, shownAs;
};
WorkingFolder workingFolder;

QString shownPath(const QString &path) {
    const QString &working = workingFolder.path;
    if (working.isEmpty() || !path.startsWith(working)) return path;
    if (path.size() > working.size() && path.at(working.size()) != QLatin1Char('/')) return path;
    return workingFolder.shownAs + path.mid(working.size());
}

// The key's text with "%1" and "%2" filled in one pass (a path may hold "%2");
// a text without them (a missing translation) is followed by the paths.
QString fillPaths(const QString &key, const QString &first, const QString &second = QString()) {
    const QString text = QObject::tr(qPrintable(key));
    const QString a = QDir::toNativeSeparators(shownPath(first)), b = QDir::toNativeSeparators(shownPath(second));
    if (text.contains(QLatin1String("%2"))) return text.arg(a, b);
    if (text.contains(QLatin1String("%1"))) return text.arg(a);
    return text + QLatin1Char(' ') + a + (second.isNull() ? QString() : QLatin1Char(' ') + b);
}

void critical(const char *key, const QString &first, const QString &second = QString()) {
    const QString k = QString::fromLatin1(key);
    CollectionPrompts::ask(QMessageBox::Critical, k, fillPaths(k, first, second), QMessageBox::Ok, QMessageBox::Ok);
}

QMessageBox::StandardButton showBox(QMessageBox::Icon icon, const QString &, const QString &text,
                                    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, QApplication::applicationName(), text, buttons, nullptr);
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString showFolderChooser(const QString &titleKey, const QString &start) {
    return QFileDialog::getExistingDirectory(nullptr, QObject::tr(qPrintable(titleKey)), start,
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
}

// Every entry of a folder, hidden ones too, in the file system's order.
QFileInfoList listEntries(const QString &folder) {
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Unsorted);
}

enum EntryRule { SKIPPED, PUBLISHED, COPIED, FOLDER };

EntryRule ruleOf(const QFileInfo &entry) {
    const QString name = entry.fileName();
    // A link could lead outside the tree or back up into it.
    if (entry.isSymLink()) return SKIPPED;
    if (name.startsWith(QLatin1String("__"))) return SKIPPED;
    if (entry.isDir()) return FOLDER;
    // FIFOs, sockets and devices are no collection files (a FIFO would block the copy).
    if (!entry.isFile()) return SKIPPED;
    if (name.startsWith(QLatin1String("._")) || name == QLatin1String(".DS_Store") ||
        name == QLatin1String("Thumbs.db"))
        return SKIPPED;
    if (name.endsWith(QLatin1String(".vuv"), Qt::CaseInsensitive)) return SKIPPED;
    if (name.endsWith(QLatin1String(".rida"), Qt::CaseInsensitive)) return PUBLISHED;
    return COPIED;
}

bool makeFolder(const QString &path) {
    const QFileInfo info(path);
    QDir parent(info.absolutePath());
    if (!parent.exists() || info.exists() || info.isSymLink() || !parent.mkdir(info.fileName())) {
        critical("mkdir_error", path);
        return false;
    }
    return true;
}

// The documents of a collection are read for publishing, not opened by the
// user: the recent-files list stays as it was.
struct RecentFilesKept {
    Application *application = Application::instance();
    const QVector<QString> kept = application ? application->recentFiles() : QVector<QString>();
    ~RecentFilesKept() {
        if (!application || application->recentFiles() == kept) return;
        application->clearRecentFiles();
        for (const QString &path : kept) application->addRecentFile(path);
    }
};

bool publishDocument(const QFileInfo &source, const QString &targetFolder) {
    const QString target = QDir(targetFolder).filePath(source.completeBaseName() + QStringLiteral(".vuv"));
    // The folder is new: a file there comes from another document of this
    // run (a.rida beside a.RIDA), which must not be replaced without a word.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        critical("file_copy_error", source.filePath(), target);
        return false;
    }
    const RecentFilesKept recentFiles;
    Document document(0, nullptr);
    // A failed load has shown the Document's own message.
    if (!document.loadFile(source.filePath(), 0)) return false;
    if (document.writeFile(&target, nullptr)) return true;
    critical("file_copy_error", source.filePath(), target);
    return false;
}

// Removes a tree made by this command without asking anything.
void discardTree(const QString &path) {
    if (!path.isEmpty() && QFileInfo(path).isDir() && !QFileInfo(path).isSymLink()) QDir(path).removeRecursively();
}

// The longest file name most file systems take, in bytes.
const int NAME_BYTES_MAX = 255;

// A sibling of target that does not exist yet, hidden, for the new copy or the old one.
QString temporarySibling(const QString &target, const char *role) {
    const QFileInfo info(target);
    for (;;) {
        const QString tail = QLatin1Char('.') + QLatin1String(role) + QLatin1Char('-') +
                             QUuid::createUuid().toString(QUuid::Id128).left(12);
        // The target's own name may fit where this longer one would not:
        // the name is shortened rather than failing a valid publication.
        QString name = info.fileName();
        while (!name.isEmpty() &&
               QFile::encodeName(QLatin1Char('.') + name + tail).size() > NAME_BYTES_MAX) {
            name.chop(1);
            if (!name.isEmpty() && name.at(name.size() - 1).isHighSurrogate()) name.chop(1);
        }
        const QString candidate = QDir(info.absolutePath()).filePath(QLatin1Char('.') + name + tail);
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink()) return candidate;
    }
}

bool renameEntry(const QString &from, const QString &to) {
    return QDir(QFileInfo(from).absolutePath()).rename(QFileInfo(from).fileName(), to);
}

}  // namespace

CollectionPrompts::ChooseFolderFunction CollectionPrompts::chooseFolder = showFolderChooser;
CollectionPrompts::AskFunction CollectionPrompts::ask = showBox;

void CollectionPrompts::restoreDefaults() {
    chooseFolder = showFolderChooser;
    ask = showBox;
}

bool Application::publishCollection() { return runPublishCollection(); }

bool Application::copyCollection(const QString &source, const QString &target, int *counter,
                                 QProgressDialog *progress) {
    // A folder that cannot be read lists no entries: it would be left out of
    // the copy without a word, or the whole run end as "nothing to copy".
    const QFileInfo folder(source);
    if (!folder.isReadable() || !folder.isExecutable()) {
        critical("dir_read_error", source);
        return false;
    }
    const QFileInfoList entries = listEntries(source);
    if (entries.isEmpty()) return true;
    const bool copying = !target.isEmpty();
    if (copying && !makeFolder(target)) return false;
    for (const QFileInfo &entry : entries) {
        if (progress) {
            progress->setValue(*counter);
            if (progress->wasCanceled()) return false;
        }
        const EntryRule rule = ruleOf(entry);
        if (rule == SKIPPED) continue;
        if (rule == FOLDER) {
            const QString inner = copying ? QDir(target).filePath(entry.fileName()) : QString();
            if (!copyCollection(entry.filePath(), inner, counter, progress)) return false;
            continue;
        }
        ++*counter;
        if (!copying) continue;
        if (rule == PUBLISHED) {
            if (!publishDocument(entry, target)) return false;
        } else {
            const QString copy = QDir(target).filePath(entry.fileName());
            // Written as documents are: a copy a full disk cut short, even
            // where the disk says so only at the flush, fails the run.
            if (!copyFileWhole(entry.filePath(), copy)) {
                critical("file_copy_error", entry.filePath(), copy);
                return false;
            }
        }
    }
    if (progress) progress->setValue(*counter);
    return true;
}

bool Application::removeDirectoryTree(const QString &path) {
    const QFileInfo self(path);
    // The folder named may itself be a link: the link goes, its target stays.
    // A file of that name (an old target that is no folder) goes the same way.
    if (self.isSymLink() || (self.exists() && !self.isDir())) {
        if (QFile::remove(path)) return true;
        critical("file_remove_error", path);
        return false;
    }
    for (const QFileInfo &entry : listEntries(path)) {
        if (entry.isDir() && !entry.isSymLink()) {
            if (!removeDirectoryTree(entry.filePath())) return false;
        } else if (!QFile::remove(entry.filePath())) {
            critical("file_remove_error", entry.filePath());
            return false;
        }
    }
    const QString name = self.fileName();
    QDir parent(self.absolutePath());
    if (name.isEmpty() || !parent.exists() || !parent.rmdir(name)) {
        critical("rmdir_error", path);
        return false;
    }
    return true;
}

bool Application::runPublishCollection() {
    QSettings settings;
    QString start = settings.value(QStringLiteral("publishCollectionDir")).toString();
    if (start.isEmpty()) start = settings.value(QStringLiteral("publishDir")).toString();
    if (start.isEmpty()) start = QDir::currentPath();
    const QString chosen = CollectionPrompts::chooseFolder(QStringLiteral("file_publish_collection_title"), start);
    if (chosen.isEmpty()) return false;

    const QFileInfo source(QDir::cleanPath(QFileInfo(chosen).absoluteFilePath()));
    const QString name = source.fileName();
    const QDir parent(source.absolutePath());
    if (name.isEmpty() || source.isRoot() || !parent.exists()) {
        critical("parent_dir_error", source.absoluteFilePath());
        return false;
    }
    settings.setValue(QStringLiteral("publishCollectionDir"), parent.absolutePath());

    const QString target = parent.filePath(name + QLatin1String(PUBLISHED_SUFFIX));
    const QFileInfo targetInfo(target);
    const bool targetExists = targetInfo.exists() || targetInfo.isSymLink();
    if (targetExists) {
        const QString key = QStringLiteral("confirm_dir_overwrite");
        const QMessageBox::StandardButton answer =
            CollectionPrompts::ask(QMessageBox::Question, key, fillPaths(key, target),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        QCoreApplication::processEvents();
        if (answer != QMessageBox::Yes) return false;
    }

    int count = 0;
    if (!copyCollection(source.absoluteFilePath(), QString(), &count, nullptr)) return false;
    if (count == 0) return !targetExists || removeDirectoryTree(target);

    // The copy is made aside; the old published folder stays until it is whole.
    const QString fresh = temporarySibling(target, "new");
    QProgressDialog progress(QStringLiteral("Publishing Collection..."), QStringLiteral("Abort"), 0, count, nullptr);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // The last file reaches the count before the copy is done: no reset there.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setValue(0);
    int counter = 0;
    workingFolder = {fresh, target};
    bool done = copyCollection(source.absoluteFilePath(), fresh, &counter, &progress);
    workingFolder = {};
    if (done) progress.setValue(count);
    progress.close();
    if (!done) {
        discardTree(fresh);
        return false;
    }
    // Swap: the old folder steps aside, the new one takes its name, then the
    // old one goes. Each rename is one step of the file system.
    QString old;
    if (targetExists) {
        old = temporarySibling(target, "old");
        if (!renameEntry(target, old)) {
            discardTree(fresh);
            critical("file_remove_error", target);
            return false;
        }
    }
    if (!renameEntry(fresh, target)) {
        if (!old.isEmpty()) renameEntry(old, target);
        discardTree(fresh);
        critical("mkdir_error", target);
        return false;
    }
    return old.isEmpty() || removeDirectoryTree(old);
}
