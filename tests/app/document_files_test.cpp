#include "app/application_services.h"
#include "app/document.h"
#include "app/document_file_io.h"
#include "app/main_window.h"

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "core/base/core_arrays.h"
#include "core/base/core_memory.h"
#include "core/document/core_document.h"
#include "core/document/media_store.h"
#include "core/document/pages.h"
#include "core/document/undo_history.h"
#include "tests/support/token_drop_scene.h"

namespace {

// Answers every box with the next of the given buttons (the last one again
// when they run out) and records the keys asked; the save dialog answers
// with `choice`.
class Prompts {
public:
    explicit Prompts(std::vector<QMessageBox::StandardButton> answers = {QMessageBox::Ok}) : answers(answers) {
        DocumentPrompts::ask = [this](QWidget *, QMessageBox::Icon, const QString &key,
                                      QMessageBox::StandardButtons, QMessageBox::StandardButton) {
            keys.push_back(key.toStdString());
            const size_t i = std::min(keys.size() - 1, this->answers.size() - 1);
            return this->answers[i];
        };
        DocumentPrompts::saveFileName = [this](QWidget *, const QString &, const QString &, const QString &) {
            return choice;
        };
    }
    ~Prompts() { DocumentPrompts::restoreDefaults(); }
    std::vector<std::string> keys;
    std::vector<QMessageBox::StandardButton> answers;
    QString choice;
};

QString dataFile(const char *name) { return QStringLiteral(SOURCE_DIR "/tests/data/app/") + QLatin1String(name); }

QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// Each bad file gives its key, and the window keeps its core document, file
// name and modified state.
TEST(DocumentFiles, BadFilesGiveTheirKeyAndChangeNothing) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder.vuv"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString fifo = dir.filePath(QStringLiteral("pipe.vuv"));
    ASSERT_EQ(0, mkfifo(QFile::encodeName(fifo).constData(), 0600));
    struct Case {
        QString path;
        const char *key;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing.vuv")), "file_open_error"},
        {folder, "file_open_error"},
        {fifo, "file_open_error"},
        {dataFile("empty.vuv"), "file_read_error"},
        {dataFile("truncated.vuv"), "file_format_error"},
        {dataFile("garbage.vuv"), "file_format_error"},
        {dataFile("claims_3gb.vuv"), "file_format_error"},
        {dataFile("no_version.vuv"), "file_format_error"},
        {dataFile("two_versions.vuv"), "file_format_error"},
        {dataFile("broken.rida"), "file_parse_error"},
    };
    Document document(0, nullptr);
    Prompts prompts;
    prompts.choice = dir.filePath(QStringLiteral("kept.rida"));
    ASSERT_TRUE(document.saveasFile());
    insert_page(document.coreDocument());
    CoreDocument *core = document.coreDocument();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        prompts.keys.clear();
        EXPECT_FALSE(document.loadFile(c.path, 0x16 & ~OPEN_SET_CURRENT_DIR));
        EXPECT_EQ((std::vector<std::string>{c.key}), prompts.keys);
        EXPECT_EQ(core, document.coreDocument());
        EXPECT_EQ(prompts.choice, document.fileName());
        EXPECT_EQ(1, is_document_modified(core));
        EXPECT_EQ(4, get_page_count(core));
    }
}

// A name typed without the document's extension is completed with it, or the
// file would be missing from the open dialog's list (and a published copy
// would not be compressed); a file of the completed name is replaced only
// when the user says so, and No shows the dialog again.
TEST(DocumentFiles, ANameTypedWithoutItsExtensionGetsIt) {
    struct Case {
        const char *typed;
        bool publish;
        bool existing;   // a file of the completed name is there already
        QMessageBox::StandardButton answer;
        const char *written;   // "" when nothing is written
        int questions;
    } cases[] = {
        {"lesson", false, false, QMessageBox::Yes, "lesson.rida", 0},
        {"Unit 3. Fractions", false, false, QMessageBox::Yes, "Unit 3. Fractions.rida", 0},
        {"lesson.RIDA", false, false, QMessageBox::Yes, "lesson.RIDA", 0},
        {"copy.vuv", false, false, QMessageBox::Yes, "copy.vuv", 0},
        {"old", false, true, QMessageBox::Yes, "old.rida", 1},
        {"old", false, true, QMessageBox::No, "", 1},
        {"pupils", true, false, QMessageBox::Yes, "pupils.vuv", 0},
        {"pupils.txt", true, false, QMessageBox::Yes, "pupils.txt.vuv", 0},
        {"old", true, true, QMessageBox::No, "", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.publish ? " published" : ""));
        QTemporaryDir dir;
        const QByteArray oldBytes("kept as it was");
        const QString oldPath = dir.filePath(QLatin1String("old") + QLatin1String(c.publish ? ".vuv" : ".rida"));
        if (c.existing) {
            QFile file(oldPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(oldBytes) == oldBytes.size());
        }
        Document document(0, nullptr);
        QStringList asked;
        int dialogs = 0;
        DocumentPrompts::ask = [&](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                                   QMessageBox::StandardButton) {
            asked << key;
            return c.answer;
        };
        // The typed name first; an empty answer (cancel) when asked again.
        DocumentPrompts::saveFileName = [&](QWidget *, const QString &, const QString &, const QString &) {
            return dialogs++ == 0 ? dir.filePath(QLatin1String(c.typed)) : QString();
        };
        const bool saved = c.publish ? document.publishFile(QString()) : document.saveasFile();
        DocumentPrompts::restoreDefaults();
        EXPECT_EQ(saved, *c.written != 0);
        EXPECT_EQ(asked.size(), c.questions) << asked.join(QLatin1Char(' ')).toStdString();
        for (const QString &key : asked) EXPECT_TRUE(key.startsWith(QLatin1String("confirm_file_overwrite")));
        EXPECT_EQ(dialogs, *c.written ? 1 : 2) << "No to replacing shows the dialog again";
        const QStringList files = QDir(dir.path()).entryList(QDir::Files);
        if (c.existing && !*c.written) {
            EXPECT_EQ(files.join(QLatin1Char('|')).toStdString(), QFileInfo(oldPath).fileName().toStdString());
            EXPECT_EQ(fileBytes(oldPath), oldBytes);
            continue;
        }
        EXPECT_EQ(files.join(QLatin1Char('|')).toStdString(), std::string(c.written));
        const QByteArray bytes = fileBytes(dir.filePath(QLatin1String(c.written)));
        const bool vuv = QString(QLatin1String(c.written)).endsWith(QLatin1String(".vuv"));
        EXPECT_EQ(bytes.startsWith("<?xml"), !vuv) << "a .vuv file is compressed, a .rida one is not";
        if (!c.publish) {
            EXPECT_EQ(document.fileName().toStdString(), dir.filePath(QLatin1String(c.written)).toStdString());
        }
    }
}

// A read-only document is never written; saving it asks, and Yes leads to the
// save-as dialog. A player never writes .rida files.
TEST(DocumentFiles, ReadOnlyRules) {
    QTemporaryDir dir;
    Document document(WINDOW_PLAYER, nullptr);
    Prompts prompts({QMessageBox::Yes});
    prompts.choice = dir.filePath(QStringLiteral("player.rida"));
    ASSERT_TRUE(document.saveasFile()) << "the first write of a new document";
    EXPECT_TRUE(document.isReadOnly());
    const QByteArray before = fileBytes(prompts.choice);
    EXPECT_FALSE(document.writeFile(nullptr, nullptr));
    prompts.keys.clear();
    prompts.choice = dir.filePath(QStringLiteral("player.vuv"));
    EXPECT_TRUE(document.saveFile());
    EXPECT_EQ((std::vector<std::string>{"file_not_recorded_error"}), prompts.keys);
    EXPECT_EQ(prompts.choice, document.fileName());
    EXPECT_FALSE(document.isReadOnly());
    EXPECT_EQ(before, fileBytes(dir.filePath(QStringLiteral("player.rida"))));
    // A .vuv file is checked and compressed.
    QByteArray xml;
    ASSERT_EQ(nullptr, readDocumentBytes(prompts.choice, &xml));
    EXPECT_EQ(1, inspectVuvXml(xml, false).versionCount);
}

// Revert asks only when the document differs from its file and never in a
// write-back window; Yes reads the file again.
TEST(DocumentFiles, RevertRules) {
    QTemporaryDir dir;
    struct Case {
        int flags;
        bool change;
        QMessageBox::StandardButton answer;
        bool result;
        std::vector<std::string> keys;
        int pagesAfter;
    } cases[] = {
        {0, false, QMessageBox::Yes, false, {}, 3},
        {WINDOW_WRITE_BACK, true, QMessageBox::Yes, false, {}, 4},
        {0, true, QMessageBox::No, false, {"file_revert_text"}, 4},
        {0, true, QMessageBox::Yes, true, {"file_revert_text"}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys.size() + 10 * c.flags + 100 * c.answer);
        Document document(c.flags, nullptr);
        Prompts prompts({c.answer});
        EXPECT_FALSE(document.revertFile()) << "a new document";
        prompts.choice = dir.filePath(QStringLiteral("revert.rida"));
        ASSERT_TRUE(document.saveasFile());
        if (c.change) insert_page(document.coreDocument());
        prompts.keys.clear();
        EXPECT_EQ(c.result, document.revertFile());
        EXPECT_EQ(c.keys, prompts.keys);
        EXPECT_EQ(c.pagesAfter, get_page_count(document.coreDocument()));
        EXPECT_EQ(c.pagesAfter == 4, is_document_modified(document.coreDocument()) == 1);
    }
}

// Closing a write-back window writes silently; when the write fails (not for a
// read-only document) it asks, and the answer decides.
TEST(DocumentFiles, WriteBackOnCloseAsksWhenTheWriteFails) {
    const int PLAYER_WINDOW = WINDOW_PLAYER | WINDOW_WRITE_BACK | WINDOW_NEVER_ASK;
    struct Case {
        const char *name;
        bool modified;
        bool breakFolder;
        QMessageBox::StandardButton answer;
        bool closes;
        std::vector<std::string> keys;
        int flags;
    } cases[] = {
        {"written back", true, false, QMessageBox::Cancel, true, {}, WINDOW_WRITE_BACK},
        {"unmodified, written back", false, false, QMessageBox::Cancel, true, {}, WINDOW_WRITE_BACK},
        {"failed, cancel", true, true, QMessageBox::Cancel, false, {"file_not_recorded_error"}, WINDOW_WRITE_BACK},
        {"failed, close anyway", true, true, QMessageBox::No, true, {"file_not_recorded_error"}, WINDOW_WRITE_BACK},
        // The player's windows never ask on closing, except that a pupil's
        // work that could not be written is not dropped without a word.
        {"player, written back", true, false, QMessageBox::Cancel, true, {}, PLAYER_WINDOW},
        {"player, unmodified", false, true, QMessageBox::Cancel, true, {}, PLAYER_WINDOW},
        {"player, failed, cancel", true, true, QMessageBox::Cancel, false, {"file_not_recorded_error"}, PLAYER_WINDOW},
        {"player, failed, close anyway", true, true, QMessageBox::No, true, {"file_not_recorded_error"},
         PLAYER_WINDOW},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("work"));
        ASSERT_TRUE(QDir().mkdir(folder));
        Document document(c.flags, nullptr);
        Prompts prompts({c.answer});
        prompts.choice = folder + QStringLiteral("/pupil.vuv");
        ASSERT_TRUE(document.saveasFile());
        QFile::remove(prompts.choice);
        if (c.modified) insert_page(document.coreDocument());
        if (c.breakFolder) {
            ASSERT_TRUE(QDir(folder).removeRecursively());
        }
        prompts.keys.clear();
        EXPECT_EQ(c.closes, document.confirmClose());
        EXPECT_EQ(c.keys, prompts.keys);
        EXPECT_EQ(!c.breakFolder, QFile::exists(prompts.choice)) << "written back without a question";
        EXPECT_EQ(c.breakFolder && c.modified, is_document_modified(document.coreDocument()) == 1);
    }
}

// A save that runs out of memory at any allocation says so, writes nothing
// over the file and leaves the document modified; with memory back it saves.
TEST(DocumentFiles, ASaveOutOfMemorySaysSoAndKeepsTheFile) {
    for (const char *name : {"lesson.rida", "lesson.vuv"}) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        Document document(0, nullptr);
        Prompts prompts({QMessageBox::No});
        prompts.choice = dir.filePath(QLatin1String(name));
        ASSERT_TRUE(document.saveasFile());
        const QByteArray saved = fileBytes(prompts.choice);
        ASSERT_FALSE(saved.isEmpty());
        ASSERT_EQ(1, insert_page(document.coreDocument()));
        bool done = false;
        int failures = 0;
        for (long successes = 0; successes < 20000 && !done; ++successes) {
            SCOPED_TRACE(successes);
            prompts.keys.clear();
            set_allocation_failure_countdown(successes);
            done = document.saveFile();
            set_allocation_failure_countdown(-1);
            if (done) break;
            ++failures;
            EXPECT_EQ(std::vector<std::string>{"file_not_recorded_error"}, prompts.keys);
            EXPECT_EQ(saved, fileBytes(prompts.choice));
            EXPECT_EQ(1, is_document_modified(document.coreDocument()));
            EXPECT_EQ(QStringList{QLatin1String(name)}, QDir(dir.path()).entryList(QDir::Files | QDir::Hidden));
            if (::testing::Test::HasFailure()) break;
        }
        EXPECT_TRUE(done);
        EXPECT_GT(failures, 0);
        EXPECT_EQ(0, is_document_modified(document.coreDocument()));
        EXPECT_NE(saved, fileBytes(prompts.choice));
    }
}

TEST(DocumentFiles, NamesOfTheDocument) {
    Document document(0, nullptr);
    EXPECT_EQ(QString(), document.documentName());
    EXPECT_EQ(QString(), document.documentDir());
    document.setFileName(QStringLiteral("/tmp/a/b.c.vuv"));
    EXPECT_EQ(QStringLiteral("b.c"), document.documentName());
}

// Documents opened by scripts chain their parents; opening one of the chain
// again ends the chain there, and close() goes back to the parent at the page
// it showed.
TEST(DocumentFiles, ParentChainOfOpenedDocuments) {
    QTemporaryDir dir;
    QStringList files;
    for (const char *name : {"a.rida", "b.rida", "c.rida"}) {
        Document author(0, nullptr);
        Prompts prompts;
        prompts.choice = dir.filePath(QLatin1String(name));
        ASSERT_TRUE(author.saveasFile());
        files << prompts.choice;
    }
    const int byScript = 0x01 | OPEN_OFFER_RESET | OPEN_PUSH_PARENT;
    Document document(0, nullptr);
    Prompts prompts;
    int parentSignals = 0;
    QObject::connect(&document, &Document::parentDocumentsChanged, [&] { ++parentSignals; });
    auto chain = [&] {
        QStringList names;
        for (const Document::ParentDocument &p : document.parentDocumentList())
            names << QFileInfo(p.fileName).fileName() + QLatin1Char(':') + QString::number(p.page);
        return names.join(QLatin1Char(' ')).toStdString();
    };
    ASSERT_TRUE(document.loadFile(files[0], OPEN_CLEAR_PARENTS | OPEN_OFFER_RESET));
    ASSERT_TRUE(document.loadFile(files[1], byScript));
    document.gotoPage(2);
    ASSERT_TRUE(document.loadFile(files[2], byScript));
    EXPECT_EQ("a.rida:1 b.rida:2", chain());
    EXPECT_TRUE(document.close());
    EXPECT_EQ(files[1], document.fileName());
    EXPECT_EQ(2, get_current_page_number(document.coreDocument()));
    EXPECT_EQ("a.rida:1", chain());
    ASSERT_TRUE(document.loadFile(files[2], byScript));
    EXPECT_EQ("a.rida:1 b.rida:2", chain());
    ASSERT_TRUE(document.loadFile(files[0], byScript));
    EXPECT_EQ("", chain()) << "A -> B -> C -> A leaves no parent";
    EXPECT_EQ(6, parentSignals);
    EXPECT_TRUE(prompts.keys.empty());
}

// A player's .vuv whose copy differs offers to start again from the author's
// original, only with option 0x04.
TEST(DocumentFiles, ResetOfferOfAChangedCopy) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("exercise.vuv"));
    {
        Document author(0, nullptr);
        Prompts prompts;
        prompts.choice = path;
        ASSERT_TRUE(author.saveasFile());
        Document pupil(WINDOW_PLAYER, nullptr);
        ASSERT_TRUE(pupil.loadFile(path, 0));
        ASSERT_EQ(1, insert_page(pupil.coreDocument()));
        ASSERT_TRUE(pupil.saveFile());
        ASSERT_TRUE(prompts.keys.empty());
    }
    struct Case {
        int options;
        QMessageBox::StandardButton answer;
        std::vector<std::string> keys;
        int pages;
    } cases[] = {
        {0x01, QMessageBox::Yes, {}, 4},
        {0x05, QMessageBox::No, {"file_reset"}, 4},
        {0x05, QMessageBox::Yes, {"file_reset"}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options * 10 + (c.answer == QMessageBox::Yes));
        Document document(WINDOW_PLAYER, nullptr);
        Prompts prompts({c.answer});
        ASSERT_TRUE(document.loadFile(path, c.options));
        EXPECT_EQ(c.keys, prompts.keys);
        EXPECT_EQ(c.pages, get_page_count(document.coreDocument()));
    }
}

// The offer to start again from the author's version is declined by Return:
// a pupil answering by reflex keeps the work (which the next write-back would
// otherwise replace with the original for good).
TEST(DocumentFiles, ReturnOnTheResetOfferKeepsThePupilsWork) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("exercise.vuv"));
    {
        Document author(0, nullptr);
        ASSERT_TRUE(author.writeFile(&path, nullptr));
        Document pupil(WINDOW_PLAYER, nullptr);
        ASSERT_TRUE(pupil.loadFile(path, 0));
        ASSERT_EQ(1, insert_page(pupil.coreDocument()));
        ASSERT_TRUE(pupil.writeFile(nullptr, nullptr));
    }
    std::vector<std::string> keys;
    DocumentPrompts::ask = [&](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                               QMessageBox::StandardButton defaultButton) {
        keys.push_back(key.toStdString());
        return defaultButton;   // Return
    };
    Document document(WINDOW_PLAYER, nullptr);
    ASSERT_TRUE(document.loadFile(path, 0x05));
    DocumentPrompts::restoreDefaults();
    EXPECT_EQ(std::vector<std::string>{"file_reset"}, keys);
    EXPECT_EQ(4, get_page_count(document.coreDocument())) << "the pupil's page is still there";
}

// Each refused file is named under the message, with why it was refused:
// not compressed, damaged compression, the wrong encoding, or the part of the
// document that is damaged.
TEST(DocumentFiles, BadFilesSayWhichFileAndWhy) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder.rida"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString documents = QStringLiteral(SOURCE_DIR "/tests/data/documents/");
    // A Latin-1 document compressed as the player writes them.
    const QString latin1Vuv = dir.filePath(QStringLiteral("latin1.vuv"));
    {
        QFile file(latin1Vuv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(compressDocumentXml(fileBytes(documents + QLatin1String("latin1.rida"))));
    }
    struct Case {
        QString path;
        const char *key;
        const char *reason;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing.vuv")), "file_open_error", "file_reason_missing"},
        {folder, "file_open_error", "file_reason_not_a_file"},
        {dataFile("empty.vuv"), "file_read_error", "file_reason_empty"},
        {dataFile("garbage.vuv"), "file_format_error", "file_reason_not_compressed"},
        {documents + QLatin1String("good_figure_document.vuv"), "file_format_error", "file_reason_not_compressed"},
        {dataFile("truncated.vuv"), "file_format_error", "file_reason_compression_damaged"},
        {dataFile("no_version.vuv"), "file_format_error", "file_reason_no_document"},
        {dataFile("two_versions.vuv"), "file_format_error", "file_reason_two_documents"},
        {latin1Vuv, "file_format_error", "file_reason_encoding"},
        {documents + QLatin1String("latin1.rida"), "file_parse_error", "file_reason_encoding"},
        {documents + QLatin1String("utf16.rida"), "file_parse_error", "file_reason_encoding"},
        {dataFile("broken.rida"), "file_parse_error", "file_reason_not_xml"},
        {documents + QLatin1String("broken_figure.rida"), "file_parse_error", "file_reason_bad_figure"},
        {documents + QLatin1String("empty_pagelist.rida"), "file_parse_error", "file_reason_bad_pages"},
        {documents + QLatin1String("malformed_media_key.rida"), "file_parse_error", "file_reason_bad_media_key"},
    };
    Document document(0, nullptr);
    std::vector<std::string> keys;
    QStringList details;
    DocumentPrompts::ask = [&](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                               QMessageBox::StandardButton) {
        keys.push_back(key.toStdString());
        details << DocumentPrompts::detail;
        return QMessageBox::Ok;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        keys.clear();
        details.clear();
        EXPECT_FALSE(document.loadFile(c.path, 0));
        EXPECT_EQ((std::vector<std::string>{c.key}), keys);
        ASSERT_EQ(1, details.size());
        EXPECT_TRUE(details[0].contains(QDir::toNativeSeparators(c.path))) << details[0].toStdString();
        EXPECT_TRUE(details[0].endsWith(QLatin1String(c.reason))) << details[0].toStdString();
    }
    // The detail belongs to the one box: the next box has none.
    details.clear();
    document.askSaveChanges(false);
    EXPECT_EQ(QStringList{QString()}, details);
    DocumentPrompts::restoreDefaults();
}

// A picture that does not decode costs the picture, not the document: the
// document opens with a warning naming the file, and a save keeps the
// picture's data, so that it opens again without a warning.
TEST(DocumentFiles, ADamagedPictureOpensTheDocumentWithAWarning) {
    QTemporaryDir dir;
    const QString damaged = QStringLiteral(SOURCE_DIR "/tests/data/documents/good_with_damaged_picture.rida");
    Document document(0, nullptr);
    QStringList keys, details;
    DocumentPrompts::ask = [&](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                               QMessageBox::StandardButton) {
        keys << key;
        details << DocumentPrompts::detail;
        return QMessageBox::Ok;
    };
    const QString saved = dir.filePath(QStringLiteral("saved.rida"));
    DocumentPrompts::saveFileName = [&](QWidget *, const QString &, const QString &, const QString &) {
        return saved;
    };
    ASSERT_TRUE(document.loadFile(damaged, 0));
    EXPECT_EQ(QStringList{QStringLiteral("file_damaged_pictures")}, keys);
    ASSERT_EQ(1, details.size());
    EXPECT_TRUE(details[0].contains(QDir::toNativeSeparators(damaged))) << details[0].toStdString();
    EXPECT_EQ(damaged, document.fileName());
    EXPECT_EQ(2, get_page_count(document.coreDocument()));
    const int media = get_ptr_array_count(document.coreDocument()->media);
    EXPECT_EQ(2, media);

    keys.clear();
    ASSERT_TRUE(document.saveasFile());
    ASSERT_TRUE(document.loadFile(saved, 0));
    EXPECT_TRUE(keys.isEmpty()) << keys.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(media, get_ptr_array_count(document.coreDocument()->media));
    EXPECT_TRUE(fileBytes(saved).contains("dot.png"));
    DocumentPrompts::restoreDefaults();
}

// A write-back window deactivated by a box that a load shows once the opened
// document is in (the damaged-pictures warning) must not write that document
// over the file still named: the pupil's work in that file would be replaced.
TEST(DocumentFiles, AWriteBackDuringALoadLeavesTheShownFile) {
    QTemporaryDir dir;
    const QString damaged = QStringLiteral(SOURCE_DIR "/tests/data/documents/good_with_damaged_picture.rida");
    const QString pupil = dir.filePath(QStringLiteral("pupil.rida"));
    MainWindow window(WINDOW_WRITE_BACK, QString());
    Document *document = window.document();
    Prompts prompts;
    prompts.choice = pupil;
    insert_page(document->coreDocument());
    ASSERT_TRUE(document->saveasFile());
    const QByteArray work = fileBytes(pupil);
    DocumentPrompts::ask = [&](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                               QMessageBox::StandardButton) {
        prompts.keys.push_back(key.toStdString());
        // The box takes the focus from the window.
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(&window, &deactivate);
        return QMessageBox::Ok;
    };
    ASSERT_TRUE(document->loadFile(damaged, 0));
    EXPECT_EQ((std::vector<std::string>{"file_damaged_pictures"}), prompts.keys);
    EXPECT_EQ(damaged, document->fileName());
    EXPECT_TRUE(work == fileBytes(pupil)) << "the pupil's file holds the pupil's work";
}

// The scripts a document runs as it opens (its page's onEnter) run once it is
// in place under its own name. Run inside the load, they looked for their
// documents beside the document being replaced, and a document they opened
// was then named after the one still loading, so that saving wrote it over
// that file.
TEST(DocumentFiles, ScriptsOfAnOpenedDocumentRunOnceItIsInPlace) {
    QTemporaryDir dir, elsewhere;
    const QString a = dir.filePath(QStringLiteral("a.vuv")), b = dir.filePath(QStringLiteral("b.vuv"));
    const QString shown = elsewhere.filePath(QStringLiteral("shown.vuv"));
    {
        // Saved by a pupil on its second page, which opens b as it is entered.
        Document pupil(WINDOW_PLAYER, nullptr);
        ASSERT_EQ(1, insert_page(pupil.coreDocument()));
        ASSERT_TRUE(pupil.setPageAction(QStringLiteral("onEnter(open_document(\"b\"))")));
        ASSERT_EQ(2, get_current_page_number(pupil.coreDocument()));
        ASSERT_TRUE(pupil.writeFile(&a, nullptr));
    }
    for (const QString &path : {b, shown}) {
        Document author(0, nullptr);
        ASSERT_TRUE(author.writeFile(&path, nullptr));
    }
    struct Case {
        const char *name;
        int flags;
        bool fromShown;
    } cases[] = {
        {"player, new window", WINDOW_PLAYER | WINDOW_WRITE_BACK | WINDOW_NEVER_ASK, false},
        {"player, replacing a document", WINDOW_PLAYER | WINDOW_WRITE_BACK | WINDOW_NEVER_ASK, true},
        {"creator, replacing a document", 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow window(c.flags, QString());
        Document *document = window.document();
        Prompts prompts;
        if (c.fromShown) {
            ASSERT_TRUE(document->loadFile(shown, 0));
        }
        // As the panels do when a document comes in.
        QObject::connect(document, &Document::documentLoaded, document, [document] { document->processChanges(); });
        ASSERT_TRUE(document->loadFile(a, 0));
        EXPECT_EQ(a, document->fileName());
        EXPECT_FALSE(document->pageAction().isEmpty()) << "a.rida is shown under its own name";
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(b, document->fileName()) << "its script opened b.rida from its own folder";
        EXPECT_TRUE(document->pageAction().isEmpty());
        QStringList parents;
        for (const Document::ParentDocument &p : document->parentDocumentList()) parents << p.fileName;
        EXPECT_EQ(QStringList{a}, parents);
        EXPECT_EQ(std::vector<std::string>{}, prompts.keys);
    }
}

// Another file opened into the window while a box of a load is open (a later
// start's file, handled by the box's event loop) stays shown under its own
// name: the load that showed the box must not name the window after its file,
// or the next write-back would replace that file with the other document.
TEST(DocumentFiles, AFileOpenedDuringALoadsBoxKeepsItsName) {
    QTemporaryDir dir;
    const QString damaged = QStringLiteral(SOURCE_DIR "/tests/data/documents/good_with_damaged_picture.rida");
    const QString other = dir.filePath(QStringLiteral("other.rida"));
    {
        Document author(0, nullptr);
        while (get_page_count(author.coreDocument()) < 5) ASSERT_EQ(1, insert_page(author.coreDocument()));
        ASSERT_TRUE(author.writeFile(&other, nullptr));
    }
    Document document(0, nullptr);
    std::vector<std::string> keys;
    DocumentPrompts::ask = [&](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                               QMessageBox::StandardButton) {
        keys.push_back(key.toStdString());
        if (keys.size() == 1) {
            EXPECT_TRUE(document.loadFile(other, 0));
        }
        return QMessageBox::Ok;
    };
    EXPECT_TRUE(document.loadFile(damaged, 0)) << "the window has a document loaded";
    DocumentPrompts::restoreDefaults();
    EXPECT_EQ(std::vector<std::string>{"file_damaged_pictures"}, keys);
    EXPECT_EQ(other, document.fileName());
    EXPECT_EQ(5, get_page_count(document.coreDocument())) << "the window shows other.rida";
}

// The real box shows the detail and is wide enough for its title.
TEST(DocumentFiles, ErrorBoxShowsTheDetailAndItsWholeTitle) {
    DocumentPrompts::restoreDefaults();
    // A title longer than the box's texts.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Mathematics activities for the whole class, third edition"));
    Document document(0, nullptr);
    QString informative;
    int width = 0, titleWidth = 0;
    QTimer::singleShot(0, [&]() {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) return;
        informative = box->informativeText();
        width = box->width();
        titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
        box->accept();
    });
    EXPECT_FALSE(document.loadFile(dataFile("empty.vuv"), 0));
    EXPECT_TRUE(informative.contains(QLatin1String("empty.vuv"))) << informative.toStdString();
    QCoreApplication::setApplicationName(name);
    EXPECT_GE(width, titleWidth + 100);
}

// Saved while a refused token glides back, the file holds the token where it
// comes to rest, and the drop leaves nothing to undo.
TEST(DocumentFiles, ARefusedTokenIsSavedWhereItComesToRest) {
    QTemporaryDir dir;
    Document document(0, nullptr);
    Prompts prompts;
    prompts.choice = dir.filePath(QStringLiteral("tokens.rida"));
    CoreDocument *core = document.coreDocument();
    RefusedDropScene scene(core);
    ASSERT_TRUE(scene.ready());
    scene.drop_refused();
    double time = 1000;
    for (int i = 0; i < 3; ++i) advance_document_clock(core, time += 50);
    ASSERT_GT(scene.where(scene.token_id).x, -9.0) << "the glide is under way";
    ASSERT_TRUE(document.saveasFile());
    const QByteArray saved = fileBytes(prompts.choice);
    EXPECT_TRUE(saved.contains("create_freepoint(2,-10,-10);")) << saved.left(600).toStdString();
    EXPECT_NEAR(-10, scene.where(scene.token_id).x, 1e-6);
    EXPECT_EQ(0, can_undo(core));
    EXPECT_EQ(0, is_document_modified(core));
}

// A published copy leaves out the pictures no object uses, and leaves the
// document's modified state alone. Published over the document's own file
// (the name proposed for a .vuv document), the file no longer holds the
// document: closing asks, so that the unused pictures are not lost unsaved.
TEST(DocumentFiles, APublicationOverItsOwnFileLeavesTheDocumentToBeSaved) {
    struct Case {
        const char *what;
        const char *published;   // relative to the folder of lesson.vuv
        bool modified;
    } cases[] = {
        {"another file", "copy.vuv", false},
        {"its own file", "lesson.vuv", true},
        {"its own file through a link", "link.vuv", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("red.png"));
        QImage red(20, 20, QImage::Format_RGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(picture));
        ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("lesson.vuv")), dir.filePath(QStringLiteral("link.vuv"))));
        Document document(0, nullptr);
        ASSERT_TRUE(document.addMedia(picture, MEDIA_IMAGE, MEDIA_GROUP_IMAGES, nullptr, true));
        Prompts prompts({QMessageBox::Cancel});
        prompts.choice = dir.filePath(QStringLiteral("lesson.vuv"));
        ASSERT_TRUE(document.saveasFile());
        ASSERT_EQ(0, is_document_modified(document.coreDocument()));
        prompts.choice = dir.filePath(QLatin1String(c.published));
        ASSERT_TRUE(document.publishFile(QStringLiteral("product")));
        EXPECT_EQ(dir.filePath(QStringLiteral("lesson.vuv")), document.fileName());
        EXPECT_EQ(c.modified, is_document_modified(document.coreDocument()) == 1);
        EXPECT_EQ(!c.modified, document.confirmClose()) << "Cancel keeps the window";
        EXPECT_EQ(c.modified ? std::vector<std::string>{"confirm_on_close"} : std::vector<std::string>{},
                  prompts.keys);
        Document published(0, nullptr);
        ASSERT_TRUE(published.loadFile(prompts.choice, 0));
        EXPECT_EQ(0, count_media(published.coreDocument(), MEDIA_IMAGE, MEDIA_GROUP_IMAGES));
    }
}

// A write-back window writes its document back when it is deactivated and
// when it closes, changed or not: the page the pupil is on goes with it. A
// document with nothing changed does not replace a file that another program
// has saved since the document was read or written (the teacher's new version
// of the activity): that would only put the old one back. A pupil's changed
// work is written back all the same.
TEST(DocumentFiles, AnUnchangedWriteBackLeavesTheFileAnotherProgramSaved) {
    enum OtherSave { NONE, REPLACED, REWRITTEN_IN_PLACE };
    struct Case {
        const char *what;
        OtherSave other;
        bool modified;   // the pupil changed the document
        bool onClose;    // written back on closing, else on deactivation
        bool kept;       // the other program's file is still there
    } cases[] = {
        {"nobody else wrote, deactivated", NONE, false, false, false},
        {"nobody else wrote, closed", NONE, false, true, false},
        {"replaced by another program, deactivated", REPLACED, false, false, true},
        {"replaced by another program, closed", REPLACED, false, true, true},
        {"rewritten in place by another program, deactivated", REWRITTEN_IN_PLACE, false, false, true},
        {"rewritten in place by another program, closed", REWRITTEN_IN_PLACE, false, true, true},
        {"the pupil's changed work, deactivated", REPLACED, true, false, false},
        {"the pupil's changed work, closed", REPLACED, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("activity.vuv"));
        const QString newer = dir.filePath(QStringLiteral("newer.vuv"));
        int pages = 0;
        {
            Document teacher(0, nullptr);
            ASSERT_EQ(1, insert_page(teacher.coreDocument()));
            ASSERT_TRUE(teacher.writeFile(&path, nullptr));
            pages = get_page_count(teacher.coreDocument());
            ASSERT_EQ(1, insert_page(teacher.coreDocument()));
            ASSERT_TRUE(teacher.writeFile(&newer, nullptr));
        }
        const QByteArray newerBytes = fileBytes(newer);
        MainWindow window(WINDOW_PLAYER | WINDOW_WRITE_BACK, QString());
        Document *document = window.document();
        Prompts prompts({QMessageBox::Cancel});
        ASSERT_TRUE(document->loadFile(path, 0));
        ASSERT_EQ(1, set_current_page(document->coreDocument(), 1, 1));
        if (c.modified) {
            ASSERT_EQ(1, insert_page(document->coreDocument()));
        }
        const int page = get_current_page_number(document->coreDocument());
        if (c.other == REPLACED) {
            ASSERT_TRUE(writeFileSafely(path, newerBytes));
        }
        if (c.other == REWRITTEN_IN_PLACE) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(newerBytes.size(), file.write(newerBytes));
        }
        if (c.onClose) {
            EXPECT_TRUE(document->confirmClose());
        } else {
            QEvent deactivate(QEvent::WindowDeactivate);
            QCoreApplication::sendEvent(&window, &deactivate);
        }
        EXPECT_TRUE(prompts.keys.empty());
        EXPECT_EQ(c.kept, fileBytes(path) == newerBytes);
        if (c.kept) continue;
        Document reopened(0, nullptr);
        ASSERT_TRUE(reopened.loadFile(path, 0));
        EXPECT_EQ(page, get_current_page_number(reopened.coreDocument())) << "the pupil's page is written back";
        EXPECT_EQ(c.modified ? pages + 1 : pages, get_page_count(reopened.coreDocument()));
    }
}
