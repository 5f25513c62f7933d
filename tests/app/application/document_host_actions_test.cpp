// Host actions run by a Document.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSignalSpy>

#include "app/application.h"
#include "app/application/application_fixture.h"
#include "app/main_window.h"
#include "app/menu_handler.h"
#include <QAction>
#include "app/application_services.h"
#include "app/document.h"
#include "core/document/document_scripts.h"
#include "core/document/pages.h"
#include "core/document/undo_history.h"
#include "panels/sound_clip.h"

class DocumentUrlCatcher : public QObject {
    Q_OBJECT
public:
    QStringList opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened << url.toString(); }
};

namespace {

// The page-turn setting, read at start: set by a test and put back after it,
// however the test ends.
struct PageTurnSetting {
    bool &value = const_cast<DefaultSettings &>(Application::instance()->defaultSettings()).enableTurnPage;
    const bool start = value;
    ~PageTurnSetting() { value = start; }
};
void run(Document &document, const char *text) {
    ActionScript *script = create_action_script();
    ASSERT_EQ(load_action_script(script, text), 1) << text;
    document.runHostAction(script);
    free_action_script(script);
}

// The posted events and the document's queued changes run for some rounds,
// as the event loop would run them.
void settle(Document &document, int rounds = 10) {
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents();
        document.processChanges();
    }
}

// Two pages, the second playing "enter.wav" as it is entered; the first shown.
void openOnAPageBeforeOneWithASound(Document &document) {
    CoreDocument *core = document.coreDocument();
    while (get_page_count(core) < 2) ASSERT_EQ(1, insert_page(core));
    ASSERT_EQ(1, set_current_page(core, 2, 0));
    ASSERT_EQ(1, set_page_action(core, "onEnter(play_sound(\"enter.wav\",1))"));
    ASSERT_EQ(1, set_current_page(core, 1, 0));
    document.processChanges();
}
}  // namespace

TEST(DocumentHostActions, CommandsRunThroughTheDocument) {
    QTemporaryDir folder;
    const QString start = QDir::currentPath();
    QDir::setCurrent(folder.path());
    QByteArray wave("RIFF\x2c\x03\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0data\x20\x03\0\0", 44);
    wave += QByteArray(800, '\x80');
    ASSERT_TRUE(writeTextFile(folder.path() + QLatin1String("/bell.wav"), wave));
    QStringList warnings;
    DocumentPrompts::ask = [&warnings](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                                       QMessageBox::StandardButton) {
        warnings << key;
        return QMessageBox::Ok;
    };
    {
        Document document(0, nullptr);
        QSignalSpy loaded(&document, &Document::documentLoaded);
        DocumentUrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        run(document, "onClick(open_url(\"https://example.org/\"))");
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        EXPECT_EQ(catcher.opened, QStringList{QStringLiteral("https://example.org/")});

        run(document, "onClick(play_sound(\"bell.wav\",3))");  // a new document: the current folder
        ASSERT_EQ(document.soundMap().count(), 1);
        EXPECT_EQ(document.soundMap().clip(QStringLiteral("bell.wav"))->repeatCount(), 3);
        document.stopAllSounds();
        EXPECT_EQ(document.soundMap().count(), 0);

        run(document, "onClick(reset_document())");  // nothing stored: nothing happens
        EXPECT_EQ(loaded.count(), 0);
        EXPECT_TRUE(document.isUntitled());

        int printed = 0;
        QObject::connect(&document, &Document::printRequest, [&printed](QPrinter *printer) {
            printed += printer && printer->pageLayout().orientation() == QPageLayout::Portrait;
        });
        run(document, "onClick(print_page(orientation=\"portrait\"))");
        // Without a printer the user is told; with one the view is asked to print.
        EXPECT_EQ(printed + warnings.count(QStringLiteral("invalid_default_printer_error")), 1);
    }
    DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton defaultButton) { return defaultButton; };
    QDir::setCurrent(start);
}

// Silent 8 kHz 8-bit mono PCM, long enough to be still playing when looked at.
static QByteArray silentWave(int seconds) {
    const int samples = 8000 * seconds;
    QByteArray wave("RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0data\0\0\0\0", 44);
    const quint32 riff = 36 + samples, data = samples;
    for (int i = 0; i < 4; ++i) {
        wave[4 + i] = char(riff >> (8 * i));
        wave[40 + i] = char(data >> (8 * i));
    }
    return wave + QByteArray(samples, '\x80');
}

// A script that plays a sound and turns the page (in either order) is heard:
// the page it turns stops the sounds of the page left, not its own, and the
// new page's own sound starts at the next pass beside it. A page turned by
// the user still stops every sound.
TEST(DocumentHostActions, TheSoundOfTheScriptThatTurnsThePageKeepsPlaying) {
    QTemporaryDir folder;
    const QString start = QDir::currentPath();
    QDir::setCurrent(folder.path());
    for (const char *name : {"bell.wav", "enter.wav"})
        ASSERT_TRUE(writeTextFile(folder.path() + QLatin1Char('/') + QLatin1String(name), silentWave(5)));
    const QString bell = QStringLiteral("bell.wav"), enter = QStringLiteral("enter.wav");
    const struct Case {
        const char *name;
        const char *first, *firstArguments, *second, *secondArguments;
        bool bellPlays;
    } cases[] = {
        {"sound, then page", "play_sound", "\"bell.wav\",1", "goto_page", "next", true},
        {"page, then sound", "goto_page", "next", "play_sound", "\"bell.wav\",1", true},
        {"sound, then the user turns the page", "play_sound", "\"bell.wav\",1", nullptr, nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Document document(0, nullptr);
        CoreDocument *core = document.coreDocument();
        ASSERT_NO_FATAL_FAILURE(openOnAPageBeforeOneWithASound(document));
        ASSERT_EQ(1, add_pending_host_action(core, "onClick", c.first, c.firstArguments));
        if (c.second) {
            ASSERT_EQ(1, add_pending_host_action(core, "onClick", c.second, c.secondArguments));
        }
        document.processChanges();
        if (!c.second) {
            ASSERT_TRUE(document.soundMap().clip(bell) && !document.soundMap().clip(bell)->isStopped());
            ASSERT_EQ(1, set_current_page(core, 2, 1));
            document.processChanges();
        }
        document.processChanges();  // the next tick
        EXPECT_EQ(2, get_current_page_number(core));
        SoundClip *clip = document.soundMap().clip(bell);
        EXPECT_EQ(c.bellPlays, clip && !clip->isStopped());
        clip = document.soundMap().clip(enter);
        EXPECT_TRUE(clip && !clip->isStopped()) << "the new page's own sound";
        document.stopAllSounds();
    }
    QDir::setCurrent(start);
}

// A page turned by a queued goto_page alone (an action object, a key, a
// slider dragged) stops the sounds of the page left, as a click's turn does,
// whether or not the page views animate their turns; the new page's own
// sound still starts.
TEST(DocumentHostActions, APageTurnedByAQueuedScriptAloneStopsTheSoundsOfThePageLeft) {
    QTemporaryDir folder;
    const QString start = QDir::currentPath();
    QDir::setCurrent(folder.path());
    for (const char *name : {"bell.wav", "enter.wav"})
        ASSERT_TRUE(writeTextFile(folder.path() + QLatin1Char('/') + QLatin1String(name), silentWave(5)));
    ASSERT_TRUE(Application::instance());
    PageTurnSetting turnPage;
    for (const bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "page turns animated" : "page turns not animated");
        turnPage.value = animated;
        Document document(0, nullptr);
        CoreDocument *core = document.coreDocument();
        ASSERT_NO_FATAL_FAILURE(openOnAPageBeforeOneWithASound(document));
        ASSERT_EQ(1, add_pending_host_action(core, "onClick", "play_sound", "\"bell.wav\",1"));
        document.processChanges();
        SoundClip *bell = document.soundMap().clip(QStringLiteral("bell.wav"));
        ASSERT_TRUE(bell && !bell->isStopped());
        ASSERT_EQ(1, add_pending_host_action(core, "onPositive", "goto_page", "next"));
        document.processChanges();
        document.processChanges();  // the next tick
        EXPECT_EQ(2, get_current_page_number(core));
        bell = document.soundMap().clip(QStringLiteral("bell.wav"));
        EXPECT_FALSE(bell && !bell->isStopped()) << "the page left is still heard";
        SoundClip *enter = document.soundMap().clip(QStringLiteral("enter.wav"));
        EXPECT_TRUE(enter && !enter->isStopped()) << "the new page's own sound";
        document.stopAllSounds();
    }
    QDir::setCurrent(start);
}

// Pages whose entry scripts turn to each other turn one page a pass for ever.
// A page the user turns to by hand stays: the turn still queued by the page
// left is dropped, or it carried the user straight back into the loop, with
// no way out but closing the window.
TEST(DocumentHostActions, APageTurnedByHandLeavesPagesThatTurnToEachOther) {
    const struct Case {
        const char *name;
        void (*turn)(Document &);
    } cases[] = {
        {"page chosen", [](Document &d) { d.gotoPage(1); }},
        {"previous page", [](Document &d) { d.gotoPreviousPage(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Document document(0, nullptr);
        CoreDocument *core = document.coreDocument();
        while (get_page_count(core) < 3) ASSERT_EQ(1, insert_page(core));
        ASSERT_EQ(1, set_current_page(core, 2, 0));
        ASSERT_EQ(1, set_page_action(core, "onEnter(goto_page(3))"));
        ASSERT_EQ(1, set_current_page(core, 3, 0));
        ASSERT_EQ(1, set_page_action(core, "onEnter(goto_page(2))"));
        ASSERT_EQ(1, set_current_page(core, 1, 0));
        document.processChanges();
        document.gotoNextPage();
        // The loop runs: every pass (a clock tick) turns the page.
        int turns = 0;
        for (int pass = 0, page = get_current_page_number(core); pass < 4; ++pass) {
            document.processChanges();
            turns += get_current_page_number(core) != page;
            page = get_current_page_number(core);
        }
        ASSERT_EQ(4, turns);
        // On page 2, whose previous page is the first.
        if (get_current_page_number(core) != 2) document.processChanges();
        ASSERT_EQ(2, get_current_page_number(core));
        c.turn(document);
        for (int pass = 0; pass < 3; ++pass) {
            document.processChanges();
            EXPECT_EQ(1, get_current_page_number(core)) << pass;
        }
    }
}

// With no printer set up, print_page says so instead of handing the view a
// printer that has nowhere to print.
TEST(DocumentHostActions, PrintPageWithoutAPrinterSaysSo) {
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "a printer is set up here";
    QStringList warnings;
    DocumentPrompts::ask = [&warnings](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                                       QMessageBox::StandardButton) {
        warnings << key;
        return QMessageBox::Ok;
    };
    for (const char *script : {"onClick(print_page())", "onClick(print_page(orientation=\"portrait\"))"}) {
        SCOPED_TRACE(script);
        warnings.clear();
        Document document(0, nullptr);
        QSignalSpy requests(&document, &Document::printRequest);
        run(document, script);
        EXPECT_EQ(0, requests.count());
        EXPECT_EQ(warnings, QStringList{QStringLiteral("invalid_default_printer_error")});
    }
    DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton defaultButton) { return defaultButton; };
}

// A script that prints the page and then turns it prints the page it was
// run on, whether or not page turns animate; the page turns at the next pass.
TEST(DocumentHostActions, APrintBeforeAPageTurnPrintsThePageLeft) {
    ASSERT_TRUE(Application::instance());
    PageTurnSetting turnPage;
    for (const bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "page turns animated" : "page turns not animated");
        turnPage.value = animated;
        Document document(0, nullptr);
        CoreDocument *core = document.coreDocument();
        while (get_page_count(core) < 2) ASSERT_EQ(1, insert_page(core));
        ASSERT_EQ(1, set_current_page(core, 1, 0));
        document.processChanges();
        // Printed to a printer or, where none is set up, the user told so.
        QList<int> pagesPrinted;
        DocumentPrompts::ask = [&pagesPrinted, core](QWidget *, QMessageBox::Icon, const QString &,
                                                     QMessageBox::StandardButtons, QMessageBox::StandardButton) {
            pagesPrinted << get_current_page_number(core);
            return QMessageBox::Ok;
        };
        QObject::connect(&document, &Document::printRequest,
                         [&pagesPrinted, core](QPrinter *) { pagesPrinted << get_current_page_number(core); });
        ASSERT_EQ(1, add_pending_host_action(core, "onClick", "print_page", ""));
        ASSERT_EQ(1, add_pending_host_action(core, "onClick", "goto_page", "next"));
        document.processChanges();
        document.processChanges();  // the next tick
        EXPECT_EQ(pagesPrinted, QList<int>{1});
        EXPECT_EQ(2, get_current_page_number(core));
    }
    DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton defaultButton) { return defaultButton; };
}

// Going back to the document this one was opened from, when that file can no
// longer be opened, keeps the document where it was (page included) and keeps
// the way back, so that a later try still returns there instead of closing
// the window.
TEST(DocumentHostActions, GoingBackToAParentThatCannotOpenKeepsTheWayBack) {
    QTemporaryDir folder;
    const QString a = folder.path() + QLatin1String("/a.rida"), b = folder.path() + QLatin1String("/b.rida");
    ASSERT_TRUE(writeDocumentFile(a));
    {
        Document author(0, nullptr);
        while (get_page_count(author.coreDocument()) < 3) ASSERT_EQ(1, insert_page(author.coreDocument()));
        ASSERT_TRUE(author.writeFile(&b, nullptr));
    }
    QStringList warnings;
    DocumentPrompts::ask = [&warnings](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                                       QMessageBox::StandardButton) {
        warnings << key;
        return QMessageBox::Ok;
    };
    Application *application = Application::instance();
    ASSERT_NE(application, nullptr);
    ASSERT_TRUE(application->createMainWindow(CREATOR_EDITION, a));
    MainWindow *window = application->windows().last();
    Document *document = window->document();
    ASSERT_EQ(1, set_current_page(document->coreDocument(), 2, 0));
    ASSERT_TRUE(document->loadFile(b, 0x01 | OPEN_PUSH_PARENT));
    ASSERT_EQ(document->parentDocumentList().size(), 1);
    ASSERT_EQ(1, get_current_page_number(document->coreDocument()));

    const QString aside = a + QLatin1String(".aside");
    ASSERT_TRUE(QFile::rename(a, aside));
    run(*document, "onClick(close_document())");
    EXPECT_EQ(warnings.size(), 1) << "the user is told the file did not open";
    EXPECT_EQ(QFileInfo(document->fileName()).fileName(), QStringLiteral("b.rida"));
    EXPECT_EQ(1, get_current_page_number(document->coreDocument())) << "the page of the parent is not turned here";
    EXPECT_EQ(document->parentDocumentList().size(), 1) << "the way back is kept";

    ASSERT_TRUE(QFile::rename(aside, a));
    run(*document, "onClick(close_document())");
    EXPECT_TRUE(application->windows().contains(window));
    EXPECT_EQ(QFileInfo(document->fileName()).fileName(), QStringLiteral("a.rida"));
    EXPECT_EQ(2, get_current_page_number(document->coreDocument()));
    EXPECT_TRUE(document->parentDocumentList().isEmpty());

    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton defaultButton) { return defaultButton; };
}

// In the player the close button is the only way out of a document opened by
// a script: when the document it came from can no longer be opened, the way
// back to it is dropped after the message, so that the next close goes on
// (here it closes the window) instead of failing for good.
TEST(DocumentHostActions, PlayerGoingBackToAParentThatCannotOpenDropsTheWayBack) {
    QTemporaryDir folder;
    const QString a = folder.path() + QLatin1String("/a.rida"), b = folder.path() + QLatin1String("/b.rida");
    ASSERT_TRUE(writeDocumentFile(a));
    ASSERT_TRUE(writeDocumentFile(b));
    QStringList warnings;
    DocumentPrompts::ask = [&warnings](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                                       QMessageBox::StandardButton) {
        warnings << key;
        return QMessageBox::Ok;
    };
    Application *application = Application::instance();
    ASSERT_NE(application, nullptr);
    ASSERT_TRUE(application->createMainWindow(PLAYER_EDITION, a));
    MainWindow *window = application->windows().last();
    QPointer<MainWindow> alive(window);
    Document *document = window->document();
    run(*document, "onClick(open_document(b))");
    ASSERT_EQ(QFileInfo(document->fileName()).fileName(), QStringLiteral("b.rida"));
    ASSERT_EQ(document->parentDocumentList().size(), 1);

    ASSERT_TRUE(QFile::remove(a));
    run(*document, "onClick(close_document())");
    EXPECT_EQ(warnings, QStringList{QStringLiteral("file_open_error")});
    EXPECT_EQ(QFileInfo(document->fileName()).fileName(), QStringLiteral("b.rida"));
    EXPECT_TRUE(document->parentDocumentList().isEmpty()) << "the way back is dropped";

    run(*document, "onClick(close_document())");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()) << "the next close closes the window";
    EXPECT_FALSE(application->windows().contains(window));
    if (alive) alive->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton defaultButton) { return defaultButton; };
}

// A page whose entry script opens another document: the close button of that
// document goes back to the page, which must not open it again at once, or
// the player's only way out would never let the pupil leave. The next close
// closes the window. Both the first page (entered by the load) and a later
// one (entered by hand).
TEST(DocumentHostActions, ThePageThatOpenedADocumentDoesNotOpenItAgainOnTheWayBack) {
    for (int page : {1, 2}) {
        SCOPED_TRACE(page);
        QTemporaryDir folder;
        const QString a = folder.path() + QLatin1String("/a.rida"), b = folder.path() + QLatin1String("/b.rida");
        ASSERT_TRUE(writeDocumentFile(b));
        {
            Document author(0, nullptr);
            CoreDocument *core = author.coreDocument();
            while (get_page_count(core) < 2) ASSERT_EQ(1, insert_page(core));
            ASSERT_EQ(1, set_current_page(core, page, 0));
            ASSERT_EQ(1, set_page_action(core, "onEnter(open_document(\"b\"))"));
            ASSERT_EQ(1, set_current_page(core, 1, 0));
            ASSERT_TRUE(author.writeFile(&a, nullptr));
        }
        Application *application = Application::instance();
        ASSERT_NE(application, nullptr);
        ASSERT_TRUE(application->createMainWindow(PLAYER_EDITION, a));
        MainWindow *window = application->windows().last();
        QPointer<MainWindow> alive(window);
        Document *document = window->document();
        if (page != 1) document->gotoPage(page);
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        ASSERT_EQ(QFileInfo(document->fileName()).fileName(), QStringLiteral("b.rida"));
        ASSERT_EQ(document->parentDocumentList().size(), 1);

        run(*document, "onClick(close_document())");
        settle(*document, 5);
        EXPECT_EQ(QFileInfo(document->fileName()).fileName(), QStringLiteral("a.rida")) << "the pupil stays back";
        EXPECT_EQ(page, get_current_page_number(document->coreDocument()));
        EXPECT_TRUE(document->parentDocumentList().isEmpty());

        run(*document, "onClick(close_document())");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull()) << "the next close closes the window";
        if (alive) {
            mark_document_saved(alive->document()->coreDocument());
            alive->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// reset_document on a pupil's copy that differs from the author's original
// puts the original back in the window and keeps the stored copy, so that the
// reset can be done again after a save; the file keeps its name.
TEST(DocumentHostActions, ResetDocumentGoesBackToTheOriginalAndKeepsIt) {
    QTemporaryDir folder;
    const QString path = folder.path() + QLatin1String("/exercise.vuv");
    {
        Document author(0, nullptr);
        ASSERT_TRUE(author.writeFile(&path, nullptr));
    }
    Document pupil(WINDOW_PLAYER, nullptr);
    ASSERT_TRUE(pupil.loadFile(path, 0));
    const int pages = get_page_count(pupil.coreDocument());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(1, insert_page(pupil.coreDocument()));
        pupil.processChanges();
        ASSERT_EQ(pages + 1, get_page_count(pupil.coreDocument()));
        ASSERT_TRUE(pupil.saveFile());
        ASSERT_EQ(1, add_pending_host_action(pupil.coreDocument(), "onClick", "reset_document", ""));
        pupil.processChanges();
        EXPECT_EQ(pages, get_page_count(pupil.coreDocument()));
        EXPECT_EQ(QFileInfo(pupil.fileName()).fileName(), QStringLiteral("exercise.vuv"));
        EXPECT_FALSE(pupil.originalCopy().isEmpty()) << "the original is kept for another reset";
    }
}

// A script that starts the document again and then plays a sound ("start
// again" with its jingle) is heard: the load has already silenced the old
// document, and the page it shows is no page turn that stops the sound at the
// next pass.
TEST(DocumentHostActions, TheSoundPlayedAfterAResetKeepsPlaying) {
    QTemporaryDir folder;
    const QString start = QDir::currentPath();
    QDir::setCurrent(folder.path());
    ASSERT_TRUE(writeTextFile(folder.path() + QLatin1String("/bell.wav"), silentWave(5)));
    PageTurnSetting turnPage;
    for (const bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "page turns animated" : "page turns not animated");
        turnPage.value = animated;
        const QString path = folder.path() + (animated ? QLatin1String("/animated.vuv") : QLatin1String("/plain.vuv"));
        {
            Document author(0, nullptr);
            ASSERT_TRUE(author.writeFile(&path, nullptr));
        }
        Document pupil(WINDOW_PLAYER, nullptr);
        ASSERT_TRUE(pupil.loadFile(path, 0));
        const int original = get_page_count(pupil.coreDocument());
        ASSERT_EQ(1, insert_page(pupil.coreDocument()));
        pupil.processChanges();
        ASSERT_TRUE(pupil.saveFile());
        ASSERT_EQ(1, add_pending_host_action(pupil.coreDocument(), "onClick", "reset_document", ""));
        ASSERT_EQ(1, add_pending_host_action(pupil.coreDocument(), "onClick", "play_sound", "\"bell.wav\",1"));
        QSignalSpy pages(&pupil, &Document::documentPagesChanged);
        pupil.processChanges();
        ASSERT_EQ(original, get_page_count(pupil.coreDocument())) << "the reset";
        pupil.processChanges();  // the next tick
        SoundClip *bell = pupil.soundMap().clip(QStringLiteral("bell.wav"));
        EXPECT_TRUE(bell && !bell->isStopped());
        EXPECT_GE(pages.count(), 1) << "the pages of the document started again are shown";
        pupil.stopAllSounds();
    }
    QDir::setCurrent(start);
}

// A page whose entry script starts the document again, in a document whose
// original was saved on that page: the original, once back, enters that page
// again, and is already what the reset would bring back. The pupil gets the
// document once and can work in it; it is not started again for ever.
TEST(DocumentHostActions, APageThatStartsTheDocumentAgainOnEntryIsStartedOnce) {
    QTemporaryDir folder;
    const QString path = folder.path() + QLatin1String("/exercise.vuv");
    {
        Document author(0, nullptr);
        CoreDocument *core = author.coreDocument();
        while (get_page_count(core) < 2) ASSERT_EQ(1, insert_page(core));
        ASSERT_EQ(1, set_current_page(core, 2, 0));
        ASSERT_EQ(1, set_page_action(core, "onEnter(reset_document())"));
        ASSERT_TRUE(author.writeFile(&path, nullptr));  // the original shows the second page
    }
    // Opening on that page, and its original too, as a file may say (the
    // page list's current page) though none written here does.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray xml = qUncompress(file.readAll());
    file.close();
    const QByteArray openTag("<cps_document_copy encoding=\"base64\" different=\"false\">\n");
    const int copyAt = xml.indexOf(openTag) + openTag.size(), copyEnd = xml.indexOf("</cps_document_copy>");
    ASSERT_GT(copyAt, openTag.size());
    ASSERT_GT(copyEnd, copyAt);
    QByteArray copy = QByteArray::fromBase64(xml.mid(copyAt, copyEnd - copyAt).replace('\t', "").replace('\n', ""));
    ASSERT_TRUE(copy.contains("<pagelist>"));
    copy.replace("<pagelist>", "<pagelist current=\"2\">");
    QByteArray lines;
    const QByteArray encoded = copy.toBase64();
    for (int i = 0; i < encoded.size(); i += 76) lines += '\t' + encoded.mid(i, 76) + '\n';
    xml = xml.left(copyAt) + lines + xml.mid(copyEnd);
    xml.replace("<pagelist>", "<pagelist current=\"2\">");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(qCompress(xml)), qCompress(xml).size());
    file.close();

    Document pupil(WINDOW_PLAYER, nullptr);
    QSignalSpy loaded(&pupil, &Document::documentLoaded);
    ASSERT_TRUE(pupil.loadFile(path, 0));
    ASSERT_EQ(2, get_current_page_number(pupil.coreDocument()));
    settle(pupil);
    const int settled = loaded.count();
    EXPECT_LE(settled, 2) << "the file, then at most its original";
    settle(pupil);
    EXPECT_EQ(settled, loaded.count()) << "no reset after reset";
    EXPECT_EQ(2, get_current_page_number(pupil.coreDocument()));
    EXPECT_FALSE(pupil.originalCopy().isEmpty());
}

// A first page whose entry script opens its own document: in the player the
// load enters that page, which would load the document again, and again, for
// ever, taking the pupil's work each time. It is loaded once; a click that
// opens it still brings it in again, once.
TEST(DocumentHostActions, AFirstPageThatOpensItsOwnDocumentOnEntryIsLoadedOnce) {
    for (const char *argument : {"\"own\"", "own.rida"}) {
        SCOPED_TRACE(argument);
        QTemporaryDir folder;
        const QString path = folder.path() + QLatin1String("/own.rida");
        const QString script = QStringLiteral("onEnter(open_document(%1))").arg(QLatin1String(argument));
        {
            Document author(0, nullptr);
            ASSERT_EQ(1, set_page_action(author.coreDocument(), script.toUtf8().constData()));
            ASSERT_TRUE(author.writeFile(&path, nullptr));
        }
        Application *application = Application::instance();
        ASSERT_NE(application, nullptr);
        const int windows = application->windows().size();
        ASSERT_TRUE(application->createMainWindow(PLAYER_EDITION, path));
        MainWindow *window = application->windows().last();
        Document *document = window->document();
        QSignalSpy loaded(document, &Document::documentLoaded);
        settle(*document);
        EXPECT_EQ(0, loaded.count()) << "the page entered by the load opens nothing more";

        run(*document, QStringLiteral("onClick(open_document(%1))").arg(QLatin1String(argument)).toUtf8().constData());
        settle(*document);
        EXPECT_EQ(1, loaded.count()) << "a click opens it again, once";
        EXPECT_EQ(windows + 1, application->windows().size());
        EXPECT_EQ(QFileInfo(document->fileName()).fileName(), QStringLiteral("own.rida"));
        mark_document_saved(document->coreDocument());
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Two documents whose first pages open each other as they are entered: each
// load would open the other for ever, in the creator as in the player, and
// the author could never open either to mend it. The first opens the second,
// which stays, with its way back to the first.
TEST(DocumentHostActions, TwoDocumentsWhoseFirstPagesOpenEachOtherStopAtTheSecond) {
    for (int edition : {CREATOR_EDITION, PLAYER_EDITION}) {
        SCOPED_TRACE(edition);
        QTemporaryDir folder;
        const QString a = folder.path() + QLatin1String("/a.rida"), b = folder.path() + QLatin1String("/b.rida");
        for (const auto &file : {std::make_pair(a, "onEnter(open_document(\"b\"))"),
                                 std::make_pair(b, "onEnter(open_document(\"a\"))")}) {
            Document author(0, nullptr);
            ASSERT_EQ(1, set_page_action(author.coreDocument(), file.second));
            QString path = file.first;
            ASSERT_TRUE(author.writeFile(&path, nullptr));
        }
        Application *application = Application::instance();
        ASSERT_NE(application, nullptr);
        ASSERT_TRUE(application->createMainWindow(edition, a));
        MainWindow *window = application->windows().last();
        Document *document = window->document();
        QSignalSpy loaded(document, &Document::documentLoaded);
        settle(*document);
        EXPECT_LE(loaded.count(), 1) << "b, once";
        EXPECT_EQ(QFileInfo(document->fileName()).fileName(), QStringLiteral("b.rida"));
        ASSERT_EQ(document->parentDocumentList().size(), 1);
        EXPECT_EQ(QFileInfo(document->parentDocumentList()[0].fileName).fileName(), QStringLiteral("a.rida"));
        mark_document_saved(document->coreDocument());
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The commands a script has after an open_document that brings another
// document into the same window were written for the document that is gone:
// they do not act on the one opened (a reset would drop the pupil's saved
// work in it; a close would take the pupil straight back).
TEST(DocumentHostActions, CommandsAfterAnOpenInTheSameWindowDoNotActOnTheDocumentOpened) {
    for (const char *after : {"reset_document", "close_document"}) {
        SCOPED_TRACE(after);
        QTemporaryDir folder;
        const QString a = folder.path() + QLatin1String("/a.rida"), b = folder.path() + QLatin1String("/b.vuv");
        ASSERT_TRUE(writeDocumentFile(a));
        {
            Document author(0, nullptr);
            ASSERT_TRUE(author.writeFile(&b, nullptr));
        }
        int worked = 0;
        {
            Document pupil(WINDOW_PLAYER, nullptr);
            ASSERT_TRUE(pupil.loadFile(b, 0));
            ASSERT_EQ(1, insert_page(pupil.coreDocument()));
            pupil.processChanges();
            worked = get_page_count(pupil.coreDocument());
            ASSERT_TRUE(pupil.saveFile());
        }
        Application *application = Application::instance();
        ASSERT_NE(application, nullptr);
        ASSERT_TRUE(application->createMainWindow(PLAYER_EDITION, a));
        MainWindow *window = application->windows().last();
        Document *document = window->document();
        ASSERT_EQ(1, add_pending_host_action(document->coreDocument(), "onClick", "open_document", "b.vuv"));
        ASSERT_EQ(1, add_pending_host_action(document->coreDocument(), "onClick", after, ""));
        document->processChanges();  // the offer to start b again is declined (its default)
        settle(*document, 5);
        EXPECT_EQ(QFileInfo(document->fileName()).fileName(), QStringLiteral("b.vuv"));
        EXPECT_EQ(worked, get_page_count(document->coreDocument())) << "the pupil's work in b";
        mark_document_saved(document->coreDocument());
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// reset_document run in the creator (a button the author tries out) puts the
// stored original in the window as a new document would come in: unsaved
// work is asked about first, as it has no undo once replaced. In the player
// the pupil starts again at once, as before.
TEST(DocumentHostActions, ResetDocumentInTheCreatorAsksBeforeDroppingUnsavedWork) {
    const struct Case {
        const char *name;
        int flags;
        bool edited;
        QMessageBox::StandardButton answer;
        bool asked, reset, savedFirst;
    } cases[] = {
        {"creator, edited, cancel", 0, true, QMessageBox::Cancel, true, false, false},
        {"creator, edited, discard", 0, true, QMessageBox::Discard, true, true, false},
        {"creator, edited, save", 0, true, QMessageBox::Save, true, true, true},
        {"creator, only a page turned", 0, false, QMessageBox::Cancel, false, true, false},
        {"player, edited", WINDOW_PLAYER, true, QMessageBox::Cancel, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.path() + QLatin1String("/exercise.vuv");
        {
            Document author(0, nullptr);
            ASSERT_TRUE(author.writeFile(&path, nullptr));
        }
        Document document(c.flags, nullptr);
        ASSERT_TRUE(document.loadFile(path, 0));
        CoreDocument *core = document.coreDocument();
        const int pages = get_page_count(core);
        if (c.edited) {
            ASSERT_EQ(1, insert_page(core));
        } else {
            ASSERT_EQ(1, set_current_page(core, 2, 1));
        }
        document.processChanges();
        const int shown = get_page_count(core);
        QStringList asked;
        DocumentPrompts::ask = [&](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                                   QMessageBox::StandardButton) {
            asked << key;
            return c.answer;
        };
        ASSERT_EQ(1, add_pending_host_action(document.coreDocument(), "onClick", "reset_document", ""));
        document.processChanges();
        DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                                  QMessageBox::StandardButton defaultButton) { return defaultButton; };
        EXPECT_EQ(c.asked ? QStringList{QStringLiteral("confirm_on_close")} : QStringList(), asked);
        // Saved first, the file's original is the document as saved.
        EXPECT_EQ(c.reset && !c.savedFirst ? pages : shown, get_page_count(document.coreDocument()));
        EXPECT_EQ(c.reset ? 0 : 1, is_document_modified(document.coreDocument()));
        Document onDisk(0, nullptr);
        ASSERT_TRUE(onDisk.loadFile(path, 0));
        EXPECT_EQ(c.savedFirst ? shown : pages, get_page_count(onDisk.coreDocument())) << "what the file holds";
    }
}

// A save in the creator writes a new original into the file: a reset in the
// same window goes back to it, as it does once the file is opened again,
// not to the original the file had when it was opened.
TEST(DocumentHostActions, ResetInTheCreatorAfterASaveGoesBackToWhatTheFileHolds) {
    QTemporaryDir folder;
    const QString path = folder.path() + QLatin1String("/exercise.vuv");
    {
        Document author(0, nullptr);
        ASSERT_TRUE(author.writeFile(&path, nullptr));
    }
    Document document(0, nullptr);
    ASSERT_TRUE(document.loadFile(path, 0));
    CoreDocument *core = document.coreDocument();
    ASSERT_EQ(1, insert_page(core));
    document.processChanges();
    const int saved = get_page_count(core);
    ASSERT_TRUE(document.writeFile(nullptr, nullptr));
    ASSERT_EQ(1, insert_page(core));
    document.processChanges();
    DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton) { return QMessageBox::Discard; };
    ASSERT_EQ(1, add_pending_host_action(document.coreDocument(), "onClick", "reset_document", ""));
    document.processChanges();
    DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton defaultButton) { return defaultButton; };
    EXPECT_EQ(saved, get_page_count(document.coreDocument()));
    EXPECT_EQ(0, is_document_modified(document.coreDocument()));

    Document reopened(0, nullptr);
    ASSERT_TRUE(reopened.loadFile(path, 0));
    ASSERT_EQ(1, insert_page(reopened.coreDocument()));
    reopened.processChanges();
    ASSERT_EQ(1, add_pending_host_action(reopened.coreDocument(), "onClick", "reset_document", ""));
    DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton) { return QMessageBox::Discard; };
    reopened.processChanges();
    DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton defaultButton) { return defaultButton; };
    EXPECT_EQ(saved, get_page_count(reopened.coreDocument())) << "the same original once the file is opened again";
}

// A document tried out in the player window of the creator opens the
// documents its scripts name in that window, and goes back there: the
// author's own window keeps the document being written.
// A document that was never saved has no file to go back to: a script that
// opens another document over it (or over its view in the player) leaves no
// way back, where one named after the untitled document only ever answered
// that its file could not be opened.
TEST(DocumentHostActions, ADocumentOpenedOverANewDocumentHasNoWayBackToIt) {
    QTemporaryDir folder;
    const QString b = folder.path() + QLatin1String("/b.rida");
    ASSERT_TRUE(writeDocumentFile(b));
    const QString startFolder = QDir::currentPath();
    QDir::setCurrent(folder.path());
    QStringList warnings;
    DocumentPrompts::ask = [&warnings](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                                       QMessageBox::StandardButton defaultButton) {
        warnings << key;
        return defaultButton;
    };
    Application *application = Application::instance();
    ASSERT_NE(application, nullptr);
    ASSERT_TRUE(application->createMainWindow(CREATOR_EDITION, QString()));
    MainWindow *creator = application->windows().last();
    QPointer<MainWindow> creatorAlive(creator);
    ASSERT_TRUE(creator->document()->isUntitled());
    creator->menuHandler()->action(QStringLiteral("tools_menu_view_in_player"))->trigger();
    const QList<MainWindow *> players = creator->findChildren<MainWindow *>();
    ASSERT_EQ(players.size(), 1);
    QPointer<MainWindow> playerAlive(players.first());

    struct Case {
        const char *where;
        Document *document;
    } cases[] = {{"view in player", players.first()->document()}, {"creator", creator->document()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        warnings.clear();
        run(*c.document, "onClick(open_document(b.rida))");
        ASSERT_EQ(QFileInfo(c.document->fileName()).fileName(), QStringLiteral("b.rida"));
        EXPECT_TRUE(c.document->parentDocumentList().isEmpty()) << "no way back to a document without a file";
        run(*c.document, "onClick(close_document())");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(warnings, QStringList()) << "no file was looked for";
    }
    EXPECT_TRUE(playerAlive.isNull()) << "closing the view in the player's document closes its window";
    EXPECT_TRUE(creatorAlive.isNull()) << "closing the creator's document closes its window";

    if (playerAlive) playerAlive->close();
    if (creatorAlive) creatorAlive->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QDir::setCurrent(startFolder);
}

TEST(DocumentHostActions, ScriptsOfTheViewInPlayerWindowOpenDocumentsThere) {
    QTemporaryDir folder;
    const QString a = folder.path() + QLatin1String("/a.rida"), b = folder.path() + QLatin1String("/b.rida");
    ASSERT_TRUE(writeDocumentFile(a));
    ASSERT_TRUE(writeDocumentFile(b));
    Application *application = Application::instance();
    ASSERT_NE(application, nullptr);
    ASSERT_TRUE(application->createMainWindow(CREATOR_EDITION, a));
    MainWindow *creator = application->windows().last();
    creator->menuHandler()->action(QStringLiteral("tools_menu_view_in_player"))->trigger();
    const QList<MainWindow *> players = creator->findChildren<MainWindow *>();
    ASSERT_EQ(players.size(), 1);
    Document *tried = players.first()->document();

    run(*tried, "onClick(open_document(b))");
    EXPECT_EQ(QFileInfo(creator->document()->fileName()).fileName(), QStringLiteral("a.rida"))
        << "the author's window keeps its document";
    EXPECT_EQ(QFileInfo(tried->fileName()).fileName(), QStringLiteral("b.rida"));
    run(*tried, "onClick(close_document())");
    EXPECT_EQ(QFileInfo(tried->fileName()).fileName(), QStringLiteral("a.rida"));
    EXPECT_EQ(QFileInfo(creator->document()->fileName()).fileName(), QStringLiteral("a.rida"));

    players.first()->close();
    creator->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

#include "document_host_actions_test.moc"
