// Collection publishing over trees the tests make: what is copied, published
// and left out, the progress values, links that lead out of the tree or back
// up it, and an old published folder kept whole when a run fails or is
// aborted.
#include "app/application.h"
#include "app/collection_prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QProgressBar>
#include <QProgressDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "app/application_services.h"
#include "tests/app/save_child.h"
#include "app/document.h"
#include "core/document/media_store.h"

namespace {

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeDocument(const QString &path) {
    Document document(0, nullptr);
    ASSERT_TRUE(document.writeFile(&path, nullptr));
}

void link(const QString &target, const QString &path) {
    ASSERT_EQ(0, symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()));
}

// Every path below root, relative, sorted; links shown with "@".
QStringList tree(const QString &root) {
    QStringList paths;
    const QDir base(root);
    std::vector<QString> pending = {root};
    while (!pending.empty()) {
        const QString folder = pending.back();
        pending.pop_back();
        for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                                 QDir::NoDotAndDotDot)) {
            QString name = base.relativeFilePath(entry.filePath());
            if (entry.isSymLink()) name += QLatin1Char('@');
            else if (entry.isDir()) {
                name += QLatin1Char('/');
                pending.push_back(entry.filePath());
            }
            paths << name;
        }
    }
    paths.sort();
    return paths;
}

// The collection unit3 inside work, with an outside folder its links reach.
struct Collection {
    QTemporaryDir dir;
    QString work, source, target, outside;
    Collection() {
        work = dir.filePath(QStringLiteral("work"));
        source = work + QStringLiteral("/unit3");
        target = work + QStringLiteral("/unit3-published");
        outside = dir.filePath(QStringLiteral("outside"));
        for (const char *folder : {"work", "work/unit3", "work/unit3/__old", "work/unit3/sub", "work/unit3/empty",
                                   "work/unit3/litter", "outside"})
            QDir(dir.path()).mkpath(QString::fromLatin1(folder));
        writeDocument(source + QStringLiteral("/lesson.rida"));
        writeDocument(source + QStringLiteral("/sub/more.RIDA"));
        writeFile(source + QStringLiteral("/lesson.vuv"), "an old published copy");
        writeFile(source + QStringLiteral("/photo.png"), "PNG bytes");
        writeFile(source + QStringLiteral("/sub/notes.txt"), "notes");
        writeFile(source + QStringLiteral("/Thumbs.db"), "x");
        writeFile(source + QStringLiteral("/.DS_Store"), "x");
        writeFile(source + QStringLiteral("/._lesson.rida"), "x");
        writeFile(source + QStringLiteral("/__old/a.png"), "x");
        writeFile(source + QStringLiteral("/litter/Thumbs.db"), "x");
        writeFile(outside + QStringLiteral("/secret.txt"), "secret");
        link(outside, source + QStringLiteral("/outside_link"));
        link(QStringLiteral(".."), source + QStringLiteral("/sub/up"));
        link(outside + QStringLiteral("/secret.txt"), source + QStringLiteral("/secret_link.txt"));
        mkfifo(QFile::encodeName(source + QStringLiteral("/pipe.png")).constData(), 0600);
    }
};

const QStringList kPublished = {QStringLiteral("lesson.vuv"), QStringLiteral("litter/"),
                                QStringLiteral("photo.png"), QStringLiteral("sub/"),
                                QStringLiteral("sub/more.vuv"), QStringLiteral("sub/notes.txt")};

// Answers the command's questions and records the keys asked.
struct Prompts {
    QString folder;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    QStringList keys, texts;
    Prompts() {
        CollectionPrompts::chooseFolder = [this](const QString &, const QString &) { return folder; };
        CollectionPrompts::ask = [this](QMessageBox::Icon, const QString &key, const QString &text,
                                        QMessageBox::StandardButtons, QMessageBox::StandardButton) {
            keys << key;
            texts << text;
            return answer;
        };
        DocumentPrompts::ask = [this](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                                      QMessageBox::StandardButton) {
            keys << key;
            return QMessageBox::Ok;
        };
    }
    ~Prompts() {
        CollectionPrompts::restoreDefaults();
        DocumentPrompts::restoreDefaults();
    }
};

bool noTemporaryFolder(const QString &work) {
    for (const QString &name : QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (name.startsWith(QLatin1Char('.'))) return false;
    return true;
}

}  // namespace

TEST(CollectionPublishing, PublishesDocumentsCopiesFilesAndLeavesOutLitterAndLinks) {
    Collection c;
    Prompts prompts;
    prompts.folder = c.source;
    ASSERT_TRUE(Application::runPublishCollection());
    EXPECT_EQ(kPublished, tree(c.target));
    EXPECT_TRUE(prompts.keys.isEmpty()) << prompts.keys.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(c.work, QSettings().value(QStringLiteral("publishCollectionDir")).toString());
    EXPECT_EQ(QByteArray("PNG bytes"), fileBytes(c.target + QStringLiteral("/photo.png")));
    Document published(0, nullptr);
    EXPECT_TRUE(published.loadFile(c.target + QStringLiteral("/sub/more.vuv"), 0));
    EXPECT_TRUE(noTemporaryFolder(c.work));
    EXPECT_EQ(QStringList{QStringLiteral("secret.txt")}, QDir(c.outside).entryList(QDir::Files));
}

TEST(CollectionPublishing, TheProgressClimbsByOnePerCountedFile) {
    Collection c;
    int count = 0;
    ASSERT_TRUE(Application::copyCollection(c.source, QString(), &count, nullptr));
    EXPECT_EQ(4, count) << "two documents, a picture and a text";
    QProgressDialog progress(QStringLiteral("Publishing Collection..."), QStringLiteral("Abort"), 0, count);
    progress.setAutoReset(false);
    std::vector<int> values;
    QObject::connect(progress.findChild<QProgressBar *>(), &QProgressBar::valueChanged,
                     [&](int value) { values.push_back(value); });
    int counter = 0;
    ASSERT_TRUE(Application::copyCollection(c.source, c.dir.filePath(QStringLiteral("copy")), &counter, &progress));
    EXPECT_EQ(4, counter);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), values);
    // The empty folder is not made, the one of skipped files is.
    EXPECT_EQ(kPublished, tree(c.dir.filePath(QStringLiteral("copy"))));
}

TEST(CollectionPublishing, ChoicesThatEndTheCommand) {
    Collection c;
    Prompts prompts;
    EXPECT_FALSE(Application::runPublishCollection()) << "no folder chosen";
    EXPECT_TRUE(prompts.keys.isEmpty());
    prompts.folder = QStringLiteral("/");
    EXPECT_FALSE(Application::runPublishCollection());
    EXPECT_EQ(QStringList{QStringLiteral("parent_dir_error")}, prompts.keys);

    // An existing target and No: nothing changes.
    QDir().mkpath(c.target);
    writeFile(c.target + QStringLiteral("/kept.txt"), "kept");
    prompts.keys.clear();
    prompts.folder = c.source;
    prompts.answer = QMessageBox::No;
    EXPECT_FALSE(Application::runPublishCollection());
    EXPECT_EQ(QStringList{QStringLiteral("confirm_dir_overwrite")}, prompts.keys);
    EXPECT_TRUE(prompts.texts.last().contains(c.target));
    EXPECT_EQ(QStringList{QStringLiteral("kept.txt")}, tree(c.target));

    // A tree of skipped files only: Yes deletes the old target and makes none.
    const QString bare = c.work + QStringLiteral("/bare");
    QDir().mkpath(bare);
    writeFile(bare + QStringLiteral("/Thumbs.db"), "x");
    QDir().mkpath(bare + QStringLiteral("-published"));
    prompts.folder = bare;
    prompts.answer = QMessageBox::Yes;
    EXPECT_TRUE(Application::runPublishCollection());
    EXPECT_FALSE(QFileInfo::exists(bare + QStringLiteral("-published")));
}

// Replacing an old target deletes links in it, never what they lead to, and
// a target that is itself a link loses only the link.
TEST(CollectionPublishing, ReplacingAnOldTargetDeletesLinksNotTheirTargets) {
    Collection c;
    Prompts prompts;
    prompts.folder = c.source;
    QDir().mkpath(c.target);
    link(c.outside, c.target + QStringLiteral("/linked_folder"));
    link(c.work, c.target + QStringLiteral("/up"));
    ASSERT_TRUE(Application::runPublishCollection());
    EXPECT_EQ(kPublished, tree(c.target));
    EXPECT_EQ(QByteArray("secret"), fileBytes(c.outside + QStringLiteral("/secret.txt")));
    EXPECT_TRUE(QFileInfo::exists(c.source + QStringLiteral("/lesson.rida")));
    EXPECT_TRUE(noTemporaryFolder(c.work));

    ASSERT_TRUE(Application::removeDirectoryTree(c.target));
    link(c.outside, c.target);
    ASSERT_TRUE(Application::runPublishCollection());
    EXPECT_FALSE(QFileInfo(c.target).isSymLink());
    EXPECT_EQ(kPublished, tree(c.target));
    EXPECT_EQ(QStringList{QStringLiteral("secret.txt")}, tree(c.outside));
}

TEST(CollectionPublishing, AReadOnlyDocumentPublishes) {
    Collection c;
    ASSERT_EQ(0, chmod(QFile::encodeName(c.source + QStringLiteral("/lesson.rida")).constData(), 0444));
    Prompts prompts;
    prompts.folder = c.source;
    ASSERT_TRUE(Application::runPublishCollection());
    EXPECT_TRUE(QFileInfo::exists(c.target + QStringLiteral("/lesson.vuv")));
    EXPECT_TRUE(prompts.keys.isEmpty()) << prompts.keys.join(QLatin1Char(',')).toStdString();
}

TEST(CollectionPublishing, AbortByEscapeKeepsTheOldTarget) {
    Collection c;
    QDir().mkpath(c.target);
    writeFile(c.target + QStringLiteral("/kept.txt"), "kept");
    Prompts prompts;
    prompts.folder = c.source;
    bool escaped = false;
    // The dialog runs the event loop while it updates: Escape reaches it there.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!qobject_cast<QProgressDialog *>(dialog) || escaped) return;
        // As a key typed on the active dialog, shortcuts included.
        QApplication::setActiveWindow(dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
        escaped = true;
    });
    timer.start(0);
    EXPECT_FALSE(Application::runPublishCollection());
    EXPECT_TRUE(escaped);
    EXPECT_EQ(QStringList{QStringLiteral("kept.txt")}, tree(c.target));
    EXPECT_TRUE(noTemporaryFolder(c.work));
}

// A write that fails (the file-size limit of a child process, or a disk that
// refuses the bytes only when they are flushed) ends the run with
// file_copy_error and keeps the old target; no temporary folder stays.
TEST(CollectionPublishing, AFailedWriteKeepsTheOldTarget) {
    struct Case {
        const char *name;
        const char *file;
        const char *job;
    } cases[] = {
        {"a copied file, size limit", "big.png", "publish-limit"},
        {"a published document, size limit", "big.rida", "publish-limit"},
        {"a copied file, refused at the flush", "big.png", "publish-flush-refused"},
        {"a published document, refused at the flush", "big.rida", "publish-flush-refused"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("unit")), target = source + QStringLiteral("-published");
        QDir().mkpath(source);
        QDir().mkpath(target);
        writeFile(target + QStringLiteral("/kept.txt"), "kept");
        writeFile(source + QStringLiteral("/small.txt"), "small");
        QByteArray noise(256 * 1024, '\0');
        quint32 state = 99;
        for (char &ch : noise) ch = char((state = state * 1664525u + 1013904223u) >> 24);
        if (QByteArray(k.file) == "big.png") {
            writeFile(source + QStringLiteral("/big.png"), noise);
        } else {
            const QString image = dir.filePath(QStringLiteral("noise.bmp"));
            writeFile(image, noise);
            Document document(0, nullptr);
            char key[MEDIA_KEY_MAX_LENGTH + 1];
            ASSERT_TRUE(document.addMedia(image, MEDIA_IMAGE, MEDIA_GROUP_BACKGROUNDS, key, false));
            const QString path = source + QStringLiteral("/big.rida");
            ASSERT_TRUE(document.writeFile(&path, nullptr));
        }
        EXPECT_EQ(3, runChildJob(k.job, source, dir.path(), 60000)) << "false, after file_copy_error";
        EXPECT_EQ(QStringList{QStringLiteral("kept.txt")}, tree(target));
        EXPECT_TRUE(noTemporaryFolder(dir.path()));
    }
}

// A file, not a folder, by the name of the target: replacing it succeeds,
// with nothing reported and no leftover beside the published folder.
TEST(CollectionPublishing, ATargetThatIsAFileIsReplaced) {
    Collection c;
    Prompts prompts;
    prompts.folder = c.source;
    writeFile(c.target, "a file by the target's name");
    EXPECT_TRUE(Application::runPublishCollection());
    EXPECT_EQ(QStringList{QStringLiteral("confirm_dir_overwrite")}, prompts.keys);
    EXPECT_EQ(kPublished, tree(c.target));
    EXPECT_TRUE(noTemporaryFolder(c.work));

    // A tree of skipped files only: the file goes and nothing is made.
    const QString bare = c.work + QStringLiteral("/bare");
    QDir().mkpath(bare);
    writeFile(bare + QStringLiteral("/Thumbs.db"), "x");
    writeFile(bare + QStringLiteral("-published"), "a file");
    prompts.keys.clear();
    prompts.folder = bare;
    EXPECT_TRUE(Application::runPublishCollection());
    EXPECT_EQ(QStringList{QStringLiteral("confirm_dir_overwrite")}, prompts.keys);
    EXPECT_FALSE(QFileInfo::exists(bare + QStringLiteral("-published")));
}

// A folder that cannot be read lists nothing: the run fails with its name
// instead of leaving it out of the copy, or of making no copy and calling
// that a success.
TEST(CollectionPublishing, AFolderThatCannotBeReadEndsTheRunWithItsName) {
    struct Case {
        const char *name;
        const char *locked;
    } cases[] = {{"a sub-folder", "unit/sub"}, {"the chosen folder", "unit"}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        QTemporaryDir dir;
        // The child works as another user: it writes the target here.
        ASSERT_EQ(0, chmod(QFile::encodeName(dir.path()).constData(), 0777));
        const QString source = dir.filePath(QStringLiteral("unit"));
        QDir().mkpath(source + QStringLiteral("/sub"));
        writeDocument(source + QStringLiteral("/lesson.rida"));
        writeFile(source + QStringLiteral("/sub/notes.txt"), "notes");
        const QByteArray locked = QFile::encodeName(dir.filePath(QLatin1String(k.locked)));
        ASSERT_EQ(0, chmod(locked.constData(), 0));
        const int exitCode = runChildJob("publish-unreadable", source, dir.path(), 60000);
        chmod(locked.constData(), 0755);
        EXPECT_EQ(3, exitCode) << "false, after dir_read_error";
        EXPECT_FALSE(QFileInfo::exists(source + QStringLiteral("-published")));
        EXPECT_TRUE(noTemporaryFolder(dir.path()));
    }
}

// Two documents whose names differ only in the case of ".rida" would both
// become the same ".vuv": the second must not silently replace the first.
TEST(CollectionPublishing, TwoDocumentsForOnePublishedNameEndTheRun) {
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("unit")), target = source + QStringLiteral("-published");
    QDir().mkpath(source);
    writeDocument(source + QStringLiteral("/lesson.rida"));
    writeDocument(source + QStringLiteral("/lesson.RIDA"));
    Prompts prompts;
    prompts.folder = source;
    EXPECT_FALSE(Application::runPublishCollection());
    EXPECT_EQ(QStringList{QStringLiteral("file_copy_error")}, prompts.keys);
    ASSERT_EQ(1, prompts.texts.size());
    EXPECT_TRUE(prompts.texts[0].contains(target + QStringLiteral("/lesson.vuv")));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(noTemporaryFolder(dir.path()));
}

// A folder whose published name still fits the file system publishes, the
// folders the copy is made in and the old one set aside in notwithstanding;
// a name of two-byte characters is counted in bytes.
TEST(CollectionPublishing, ALongFolderNamePublishes) {
    const QString names[] = {QString(240, QLatin1Char('F')), QString(122, QChar(0x00E9))};
    for (const QString &name : names) {
        SCOPED_TRACE(name.size());
        QTemporaryDir dir;
        const QString source = dir.filePath(name);
        const QString target = source + QStringLiteral("-published");
        ASSERT_TRUE(QDir().mkpath(source));
        writeDocument(source + QStringLiteral("/lesson.rida"));
        Prompts prompts;
        prompts.folder = source;
        EXPECT_TRUE(Application::runPublishCollection());
        EXPECT_EQ(QStringList{QStringLiteral("lesson.vuv")}, tree(target));
        // Again, over the old copy.
        writeFile(target + QStringLiteral("/old.txt"), "old");
        EXPECT_TRUE(Application::runPublishCollection());
        EXPECT_EQ(QStringList{QStringLiteral("lesson.vuv")}, tree(target));
        EXPECT_EQ(QStringList{QStringLiteral("confirm_dir_overwrite")}, prompts.keys);
        EXPECT_TRUE(noTemporaryFolder(dir.path()));
    }
}
