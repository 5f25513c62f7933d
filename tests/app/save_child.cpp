/*
 * Runs the safe-save tests' child jobs and starts them. runChildJob starts this same test program
 * again with APP_TEST_CHILD and APP_TEST_TARGET set, and runSaveChild reads those two variables
 * and picks the job. Most jobs first cap the process's file size with setrlimit and ignore
 * SIGXFSZ, so a write past the cap fails instead of ending the process. The prompt hooks in
 * DocumentPrompts and CollectionPrompts are replaced by lambdas that record the keys asked and
 * give fixed answers, so no box is shown. Each job reports through its exit code: 3 for the
 * expected outcome, 4 for a claimed success, other numbers for the first check that differed, and
 * 2 for an unknown job.
 */
#include "tests/app/save_child.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>

#include <errno.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include "app/application.h"
#include "app/application_services.h"
#include "app/collection_prompts.h"
#include "app/document.h"
#include "app/document_file_io.h"
#include "core/document/core_document.h"
#include "core/document/pages.h"
#include "core/document/undo_history.h"
#include "panels/scorm_packer.h"
#include "tests/app/failing_sync.h"

#include <memory>

// The body byte wraps at 251, so generations 3 and 254 share a body but not a header. For n = 3
// and size = 2 the result is "GEN 3\n", two bytes of value 3, then "\nEND 3\n".
QByteArray makeGeneration(int n, int size) {
    const QByteArray header = "GEN " + QByteArray::number(n) + "\n";
    const QByteArray trailer = "\nEND " + QByteArray::number(n) + "\n";
    return header + QByteArray(size, char(n % 251)) + trailer;
}

// Takes n from the text between "GEN " and the first newline, then rebuilds that generation and
// compares all of it. A file cut short, or one mixing two generations, therefore gives -1 rather
// than a wrong n.
int readGeneration(const QByteArray &bytes, int size) {
    if (!bytes.startsWith("GEN ")) return -1;
    const int newline = bytes.indexOf('\n');
    bool ok = false;
    const int n = bytes.mid(4, newline - 4).toInt(&ok);
    if (!ok || n < 0) return -1;
    // One comparison covers the header, every body byte, the trailer and the exact length.
    return bytes == makeGeneration(n, size) ? n : -1;
}

// With SIGXFSZ ignored, a write that would pass the cap fails with an error the writer can report,
// rather than ending the process. The soft and hard limits are both set, so the cap cannot be
// raised again.
static void limitFileSize(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
}

// Saves once through the save-as prompt, changes the document, then saves again under a cap of
// half the first file's size, so the new file cannot be written whole. Codes 10 to 16 each name
// the step that differed; 3 means the save failed, the document stayed modified, closing asked
// "file_not_recorded_error", and the first file is unchanged.
static int runDocumentLimit(const QString &target) {
    QString asked;
    // Records the last key asked and answers Cancel to every question, including the one
    // confirmClose puts.
    DocumentPrompts::ask = [&](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                               QMessageBox::StandardButton) {
        asked = key;
        return QMessageBox::Cancel;
    };
    DocumentPrompts::saveFileName = [&](QWidget *, const QString &, const QString &, const QString &) {
        return target;
    };
    Document document(WINDOW_WRITE_BACK, nullptr);
    if (!document.saveasFile()) return 10;
    // Keeps the bytes of the first save, to show later that the failed save left them as they
    // were.
    const QByteArray saved = [&] {
        QFile file(target);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    insert_page(document.coreDocument());
    if (is_document_modified(document.coreDocument()) != 1) return 11;
    // Halved: the first file does not fit under the cap, so the second save runs out of room
    // partway.
    limitFileSize(saved.size() / 2);
    if (document.writeFile(nullptr, nullptr)) return 12;
    if (is_document_modified(document.coreDocument()) != 1) return 13;
    if (document.confirmClose()) return 14;   // Cancel keeps the window
    if (asked != QLatin1String("file_not_recorded_error")) return 15;
    QFile file(target);
    file.open(QIODevice::ReadOnly);
    if (file.readAll() != saved) return 16;
    return 3;
}

// Publishes the folder source. Every collection question is answered Yes and every document box
// Ok, and both hooks record their keys. When refusedAtTheFlush is set, the disk takes the writes
// but refuses the flush; otherwise a plain size cap is used. The result is 4 when publishing
// succeeded or "file_copy_error" was never asked, 6 when that box named another folder, and 3
// otherwise.
static int runPublishOnAFullDisk(const QString &source, bool refusedAtTheFlush) {
    QStringList keys, texts;
    CollectionPrompts::chooseFolder = [&](const QString &, const QString &) { return source; };
    CollectionPrompts::ask = [&](QMessageBox::Icon, const QString &key, const QString &text,
                                 QMessageBox::StandardButtons, QMessageBox::StandardButton) {
        keys << key;
        texts << text;
        return QMessageBox::Yes;
    };
    DocumentPrompts::ask = [&](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                               QMessageBox::StandardButton) {
        keys << key;
        return QMessageBox::Ok;
    };
    // Held in the unique_ptr for the whole publish and released when the function returns.
    std::unique_ptr<FailingSync> disk;
    if (refusedAtTheFlush) disk.reset(new FailingSync(QFileInfo(source).absolutePath(), EDQUOT, FSIZE_LIMIT));
    else limitFileSize(FSIZE_LIMIT);
    const bool published = Application::runPublishCollection();
    // The first "file_copy_error" among every key asked by either hook.
    const int copyError = keys.indexOf(QStringLiteral("file_copy_error"));
    if (published || copyError < 0) return 4;
    // The file is named where the user will look for it, in the published
    // folder, not in the working folder that the failure removed.
    const QString target = QDir::toNativeSeparators(source + QStringLiteral("-published/"));
    // The text of the box that reported the copy error must hold the published folder's path, in
    // native separators.
    return texts[copyError].contains(target) ? 3 : 6;
}

// The collection published as a user without the rights the test took away
// (root reads every folder).
static int runPublishUnreadable(const QString &source) {
    // Sets the group before the user, because once root is given up the group can no longer be
    // changed; 5 when either call fails.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 5;
    QStringList keys;
    CollectionPrompts::chooseFolder = [&](const QString &, const QString &) { return source; };
    CollectionPrompts::ask = [&](QMessageBox::Icon, const QString &key, const QString &, QMessageBox::StandardButtons,
                                 QMessageBox::StandardButton) {
        keys << key;
        return QMessageBox::Yes;
    };
    const bool published = Application::runPublishCollection();
    // Passes only when publishing failed and "dir_read_error" was the one and only question asked.
    return !published && keys == QStringList{QStringLiteral("dir_read_error")} ? 3 : 4;
}

// Picks the job from APP_TEST_CHILD; a name that matches no job returns 2.
int runSaveChild() {
    const QByteArray job = qgetenv("APP_TEST_CHILD");
    const QString target = QString::fromLocal8Bit(qgetenv("APP_TEST_TARGET"));
    if (job == "generations") {
        // Never ends on its own: it writes generation after generation over the target until the
        // parent kills it.
        for (int n = qEnvironmentVariableIntValue("APP_TEST_FIRST");; ++n)
            writeFileSafely(target, makeGeneration(n, GENERATION_SIZE));
    }
    if (job == "bytes-limit") {
        limitFileSize(FSIZE_LIMIT);
        // Four times the cap, so the write has to fail partway.
        return writeFileSafely(target, makeGeneration(9, FSIZE_LIMIT * 4)) ? 4 : 3;
    }
    if (job == "document-limit") return runDocumentLimit(target);
    if (job == "scorm-limit") {
        // Bytes that do not compress, four times the limit.
        QByteArray noise(FSIZE_LIMIT * 4, '\0');
        quint32 state = 12345;
        // A linear congruential step whose top byte becomes each next byte, so every run produces
        // the same noise.
        for (char &c : noise) c = char((state = state * 1664525u + 1013904223u) >> 24);
        limitFileSize(FSIZE_LIMIT);
        return ScormPacker::writePackage(target, {ScormEntry{QStringLiteral("noise.bin"), noise}}) ? 4 : 3;
    }
    if (job == "scorm-tail") {
        // A package that fits but for its last bytes, which are written in
        // small pieces: the end of the archive's directory.
        const QList<ScormEntry> entries{ScormEntry{QStringLiteral("small.txt"), QByteArray("a small entry")}};
        // An uncapped trial write measures the exact package size; it is removed before the capped
        // write.
        const QString probe = target + QStringLiteral(".probe");
        if (!ScormPacker::writePackage(probe, entries)) return 5;
        const qint64 size = QFileInfo(probe).size();
        QFile::remove(probe);
        // One byte below that size, so everything but the archive's last bytes fits.
        limitFileSize(rlim_t(size - 1));
        return ScormPacker::writePackage(target, entries) ? 4 : 3;
    }
    if (job == "scorm-read-only") {
        // As a user who may not write the file (root writes any).
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 5;
        return ScormPacker::writePackage(target, {ScormEntry{QStringLiteral("a.txt"), QByteArray("a")}}) ? 4 : 3;
    }
    if (job == "publish-limit") return runPublishOnAFullDisk(target, false);
    if (job == "publish-flush-refused") return runPublishOnAFullDisk(target, true);
    if (job == "publish-unreadable") return runPublishUnreadable(target);
    return 2;
}

// Passes the whole environment on, plus the job and the target. The child's output is forwarded to
// this process's own channels. The child is this same executable started with no arguments. A
// child still running when the timeout passes counts as -1, as does a crash; QProcess kills it
// when child goes out of scope.
int runChildJob(const char *job, const QString &target, const QString &workingFolder, int timeoutMs) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("APP_TEST_CHILD"), QLatin1String(job));
    environment.insert(QStringLiteral("APP_TEST_TARGET"), target);
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(workingFolder);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    if (!child.waitForFinished(timeoutMs) || child.exitStatus() != QProcess::NormalExit) return -1;
    return child.exitCode();
}
