// The life of documents and windows taken through long mixed runs of what a
// user does to them (open, change, undo, save, save as, revert, close, quit,
// files deleted or damaged behind the program's back), answering every box
// in turn: at every step each window's modified mark is its document's state,
// and a document shown as unchanged is exactly what its file holds, so that
// closing it without a question loses nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <random>

#include "app/application.h"
#include "app/application/application_fixture.h"
#include "app/document.h"
#include "app/main_window.h"
#include "app/menu_handler.h"
#include "core/base/core_arrays.h"
#include "core/document/document_xml_writer.h"
#include "core/document/pages.h"
#include "core/document/undo_history.h"
#include "ui_base/document_prompts.h"

namespace {
Application *app() { return Application::instance(); }

void discardAll() {
    DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton) { return QMessageBox::Discard; };
    for (MainWindow *window : app()->windows())
        window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DocumentPrompts::restoreDefaults();
}

// What saving the document now would put in its .rida file.
QByteArray textSavingWouldWrite(Document *document) {
    int length = 0;
    char *text = nullptr;
    if (save_document_xml(document->coreDocument(), &length, &text, 0, 0, 0) != 1 || !text)
        return QByteArrayLiteral("(not written)");
    const QByteArray bytes(text, length);
    core_free(text);
    return bytes;
}

QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("(no file)");
}

void addPage(Document *document) {
    insert_page(document->coreDocument());
    document->processChanges();
}
}  // namespace

TEST(DocumentLifecycle, MarksAndFilesAgreeThroughMixedRuns) {
    const QString startFolder = QDir::currentPath();
    for (unsigned seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        discardAll();
        std::mt19937 random(seed);
        QTemporaryDir folder;
        const QString base = QFileInfo(folder.path()).canonicalFilePath();
        const QStringList files{base + QLatin1String("/a.rida"), base + QLatin1String("/b.rida"),
                                base + QLatin1String("/c.rida")};
        for (const QString &file : files)
            ASSERT_TRUE(writeDocumentFile(file));
        // Every box gets each of its buttons in turn; the save dialog answers
        // the name of the step, or nothing (cancelled), and gives up when
        // asked again and again for a name it refuses.
        int answers = 0, dialogs = 0;
        QString typedName;
        // The documents whose changes the user chose to drop in this step.
        QSet<const Document *> dropped;
        DocumentPrompts::ask = [&](QWidget *parent, QMessageBox::Icon, const QString &key,
                                   QMessageBox::StandardButtons buttons, QMessageBox::StandardButton) {
            QList<QMessageBox::StandardButton> offered;
            for (QMessageBox::StandardButton button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel,
                                                       QMessageBox::Save, QMessageBox::Discard, QMessageBox::Ok})
                if (buttons & button) offered << button;
            const QMessageBox::StandardButton answer =
                offered[int((answers++ * 7 + seed) % unsigned(offered.size()))];
            auto *asking = qobject_cast<MainWindow *>(parent);
            if (asking && key == QLatin1String("confirm_on_close") && answer == QMessageBox::Discard)
                dropped << asking->document();
            return answer;
        };
        DocumentPrompts::saveFileName = [&](QWidget *, const QString &, const QString &, const QString &) {
            return ++dialogs > 2 ? QString() : typedName;
        };
        // Files changed behind the program's back no longer hold what a
        // window read from them.
        QSet<QString> changedBehind;
        QStringList steps;
        for (int step = 0; step < 80; ++step) {
            const QList<MainWindow *> windows = app()->windows();
            MainWindow *window = windows.isEmpty() ? nullptr : windows[int(random() % unsigned(windows.size()))];
            Document *document = window ? window->document() : nullptr;
            const QString file = files[int(random() % unsigned(files.size()))];
            typedName = random() % 2 == 0 ? QString() : file;
            dialogs = 0;
            const int action = int(random() % 13);
            // What each changed document holds before the step: a window that
            // closes with it must have put it in a file, or been told to drop it.
            QHash<const Document *, QByteArray> unsaved;
            for (MainWindow *shown : app()->windows())
                if (is_document_modified(shown->document()->coreDocument()) == 1)
                    unsaved.insert(shown->document(), textSavingWouldWrite(shown->document()));
            dropped.clear();
            steps << QStringLiteral("%1 on %2 with %3")
                         .arg(action)
                         .arg(document ? document->fileName().section(QLatin1Char('/'), -1) : QStringLiteral("-"))
                         .arg(file.section(QLatin1Char('/'), -1));
            switch (action) {
            case 0: app()->handleMessage(file); break;
            case 1:
            case 2:
                if (document) addPage(document);
                break;
            case 3:
                if (document) document->undo();
                break;
            case 4:
                if (document) document->redo();
                break;
            case 5:
                if (document) document->saveFile();
                break;
            case 6:
                if (document) document->saveasFile();
                break;
            case 7:
                if (document) document->revertFile(5);
                break;
            case 8:
                if (window) window->close();
                break;
            case 9: app()->createNewDocument(); break;
            case 10:
                // Quitting closes every window in turn; its last step, ending
                // the event loop, is left out: outside a running loop it would
                // end every later loop of the tests at once.
                QApplication::closeAllWindows();
                break;
            case 11:
                changedBehind << file;
                if (random() % 2) {
                    QFile::remove(file);
                } else {
                    QFile damaged(file);
                    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
                    damaged.write(random() % 2 ? QByteArray() : QByteArrayLiteral("<vuv_data><cps_document"));
                }
                break;
            case 12:
                if (window) {
                    window->findChild<MenuHandler *>()->viewInPlayer();
                    for (QWidget *shown : QApplication::topLevelWidgets())
                        if (shown->parentWidget() == window && qobject_cast<MainWindow *>(shown)) shown->close();
                }
                break;
            }
            QSet<const Document *> open;
            for (MainWindow *shown : app()->windows())
                open << shown->document();
            for (auto work = unsaved.constBegin(); work != unsaved.constEnd(); ++work) {
                if (open.contains(work.key()) || dropped.contains(work.key())) continue;
                bool kept = false;
                for (const QString &any : QDir(base).entryList({QStringLiteral("*.rida")}, QDir::Files))
                    kept = kept || fileBytes(base + QLatin1Char('/') + any) == work.value();
                ASSERT_TRUE(kept) << "a changed document closed unsaved after "
                                  << steps.join(QLatin1String(" | ")).toStdString();
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            for (MainWindow *shown : app()->windows()) {
                Document *each = shown->document();
                const bool modified = is_document_modified(each->coreDocument()) == 1;
                ASSERT_EQ(modified, shown->isWindowModified()) << steps.join(QLatin1String(" | ")).toStdString();
                if (modified || each->isUntitled() || changedBehind.contains(each->fileName())) continue;
                ASSERT_EQ(textSavingWouldWrite(each), fileBytes(each->fileName()))
                    << each->fileName().toStdString() << " after " << steps.join(QLatin1String(" | ")).toStdString();
            }
        }
        DocumentPrompts::restoreDefaults();
        discardAll();
    }
    QDir::setCurrent(startFolder);
}

// The file of a changed document is deleted, then opened again (a later
// start names it): the question to go back to the file is asked, the file
// cannot be read and says so, and the work stays in its window, still marked.
TEST(DocumentLifecycle, ReopeningTheDeletedFileOfAChangedDocumentKeepsTheWork) {
    discardAll();
    QTemporaryDir folder;
    const QString path = QFileInfo(folder.path()).canonicalFilePath() + QLatin1String("/gone.rida");
    ASSERT_TRUE(writeDocumentFile(path));
    ASSERT_TRUE(app()->openFile(path, 6, nullptr));
    Document *document = app()->windows()[0]->document();
    addPage(document);
    const int pages = get_page_count(document->coreDocument());
    ASSERT_TRUE(QFile::remove(path));
    QStringList asked;
    DocumentPrompts::ask = [&](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                               QMessageBox::StandardButton) {
        asked << key;
        return QMessageBox::Yes;
    };
    app()->handleMessage(path);
    DocumentPrompts::restoreDefaults();
    EXPECT_EQ(asked, (QStringList{QStringLiteral("file_revert_text"), QStringLiteral("file_open_error")}));
    ASSERT_EQ(app()->windows().size(), 1);
    EXPECT_EQ(app()->windows()[0]->document(), document);
    EXPECT_EQ(get_page_count(document->coreDocument()), pages);
    EXPECT_TRUE(app()->windows()[0]->isWindowModified());
    discardAll();
}
