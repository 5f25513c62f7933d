// The main window and its menus: creator against player, the status bar,
// sizes, drops, view in player, the menu states, the shortcuts, closing and
// activation.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <QRandomGenerator>
#include <QToolButton>

#include <cmath>
#include <functional>

#include "tests/support/recorded_prompts.h"
#include "app/application.h"
#include "app/application/application_fixture.h"
#include "app/application_services.h"
#include "app/document.h"
#include "app/document_dialogs.h"
#include "app/dorvo_toolbar.h"
#include "ui_base/action_parameters.h"
#include "app/express_toolbar.h"
#include "app/main_window.h"
#include "app/menu_handler.h"
#include "panels/action_dialog.h"
#include "panels/action_view.h"
#include "core/document/core_application.h"
#include "core/document/core_document.h"
#include "core/document/document_xml_writer.h"
#include "core/base/core_arrays.h"
#include "core/document/document_input.h"
#include "core/document/document_scripts.h"
#include "core/document/pages.h"
#include "core/document/tool_table.h"
#include "core/document/undo_history.h"
#include "core/geometry/point_objects.h"
#include "core/graph/object_queries.h"
#include "core/model/builders.h"
#include "core/model/figure.h"
#include "core/model/selection_arrangement.h"
#include "core/base/core_clock.h"
#include "core/base/object_kinds.h"
#include "core/base/object_record.h"
#include "core/model/object_state.h"

namespace {
Application *app() { return Application::instance(); }

const int CREATOR = 0x00;
const int PLAYER = 0x01;

// Answers every box with one button and counts the boxes.
struct ScriptedAnswers {
    int asked = 0;
    QStringList keys;
    explicit ScriptedAnswers(QMessageBox::StandardButton answer) {
        DocumentPrompts::ask = [this, answer](QWidget *, QMessageBox::Icon, const QString &key,
                                              QMessageBox::StandardButtons, QMessageBox::StandardButton) {
            ++asked;
            keys << key;
            return answer;
        };
    }
    ~ScriptedAnswers() {
        DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                                  QMessageBox::StandardButton defaultButton) { return defaultButton; };
    }
};

void buildPoint(Document *document, int x, int y) {
    document->setTool(QStringLiteral("point_tool"), true);
    document->mouseMove(0, x, y);
    document->mousePress(0, x, y);
    document->mouseRelease(0, x, y);
}

int objectCount(Document *document) { return get_document_figure(document->coreDocument())->objects->count; }

}  // namespace

TEST(MainWindow, CreatorAndPlayerDifferAsTheirBehaviourAsks) {
    MainWindow creator(CREATOR, QString());
    MainWindow player(PLAYER, QString());
    QStringList menus;
    for (QAction *menu : creator.menuBar()->actions()) menus << menu->text();
    QStringList expected;
    for (const char *key : {"file_menu", "edit_menu", "arrangement_menu", "page_menu", "tools_menu", "help_menu"})
        expected << QCoreApplication::translate("MenuHandler", key);
    EXPECT_EQ(menus.join(QLatin1Char('|')).toStdString(), expected.join(QLatin1Char('|')).toStdString());
    EXPECT_TRUE(player.menuBar()->actions().isEmpty());
    ASSERT_NE(creator.editButtonsToolbar(), nullptr);
    EXPECT_EQ(player.editButtonsToolbar(), nullptr);
    for (QDockWidget *dock : {creator.attributesDock(), creator.mediaDock(), creator.tokensDock()}) {
        ASSERT_NE(dock, nullptr);
        EXPECT_TRUE(dock->isHidden());
    }
    EXPECT_EQ(player.attributesDock(), nullptr);
    EXPECT_TRUE(creator.QMainWindow::windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(player.QMainWindow::windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(player.windowTitle(), QCoreApplication::applicationName() + QLatin1String("[*]"));
    EXPECT_EQ(creator.windowTitle(), QStringLiteral("Untitled[*] - ") + QCoreApplication::applicationName());
    creator.document()->setFileName(QStringLiteral("/tmp/lesson.rida"));
    EXPECT_EQ(creator.windowTitle(), QStringLiteral("lesson[*] - ") + QCoreApplication::applicationName());
    // The player's style palette frame waits for a page that has a palette.
    ASSERT_NE(player.stylePaletteFrame(), nullptr);
    EXPECT_TRUE(player.stylePaletteFrame()->isHidden());
    EXPECT_TRUE(player.pagesBrowser()->isHidden());
    EXPECT_FALSE(creator.pagesBrowser()->isHidden());
}

TEST(MainWindow, ModifiedStateFollowsTheCore) {
    MainWindow window(CREATOR, QString());
    EXPECT_FALSE(window.isWindowModified());
    buildPoint(window.document(), 100, 100);
    EXPECT_TRUE(window.isWindowModified());
}

// The changes made in the properties and settings dialogs are changes of the
// document like any other: the window marks them as soon as they are made,
// not at whatever happens next on the page.
TEST(MainWindow, ModifiedMarkFollowsTheDocumentDialogs) {
    struct Case {
        const char *name;
        std::function<void(MainWindow *)> change;
    };
    // One edit in a dialog opened on the window's document, then OK.
    auto inProperties = [](std::function<void(DocumentPropertiesDialog *)> edit) {
        return [edit](MainWindow *w) {
            auto *dialog = new DocumentPropertiesDialog(w->document(), w);
            edit(dialog);
            dialog->accept();
        };
    };
    auto inSettings = [](std::function<void(DocumentSettings *)> edit) {
        return [edit](MainWindow *w) {
            auto *dialog = new DocumentSettings(w->document(), w);
            edit(dialog);
            dialog->accept();
        };
    };
    const Case cases[] = {
        {"title", inProperties([](DocumentPropertiesDialog *d) { d->titleEdit()->setText(QStringLiteral("Fractions")); })},
        {"description",
         inProperties([](DocumentPropertiesDialog *d) { d->descriptionEdit()->setPlainText(QStringLiteral("two\nlines")); })},
        {"maximum score", inProperties([](DocumentPropertiesDialog *d) { d->scoreMaxEdit()->setText(QStringLiteral("20")); })},
        {"page width", inSettings([](DocumentSettings *d) { d->widthEdit()->setText(QStringLiteral("12")); })},
        {"tooltips", inSettings([](DocumentSettings *d) { d->tooltipsCheckBox()->toggle(); })},
        {"bevel", inSettings([](DocumentSettings *d) { d->bevelCheckBox()->toggle(); })},
        {"undo switch", inSettings([](DocumentSettings *d) { d->undoRedoCheckBox()->toggle(); })},
        {"pages browser", inSettings([](DocumentSettings *d) { d->pagesBrowserCheckBox()->toggle(); })},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow window(CREATOR, QString());
        CoreDocument *core = window.document()->coreDocument();
        // Whatever the new window left to dispatch is dispatched first.
        window.document()->processChanges();
        ASSERT_FALSE(window.isWindowModified());
        c.change(&window);
        ASSERT_EQ(is_document_modified(core), 1);
        EXPECT_TRUE(window.isWindowModified());
    }
}

// A save or a reload clears the mark without any page change: a dialog's
// change made afterwards is marked again, like the first one.
TEST(MainWindow, ADialogChangeAfterASaveOrAReloadIsMarkedAgain) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("marks.rida"));
    const struct {
        const char *name;
        std::function<bool(Document *)> clear;
    } ways[] = {
        {"save", [](Document *document) { return document->saveFile(); }},
        {"reload", [&path](Document *document) { return document->loadFile(path, 0x01); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        MainWindow window(CREATOR, QString());
        Document *document = window.document();
        document->processChanges();
        ASSERT_TRUE(document->writeFile(&path, nullptr));
        ASSERT_TRUE(document->loadFile(path, 0x01));
        int edits = 0;
        auto changeTitle = [&] {
            auto *dialog = new DocumentPropertiesDialog(document, &window);
            dialog->titleEdit()->setText(QStringLiteral("Fractions %1").arg(++edits));
            dialog->accept();
        };
        changeTitle();
        ASSERT_TRUE(window.isWindowModified());
        ASSERT_TRUE(way.clear(document));
        ASSERT_EQ(is_document_modified(document->coreDocument()), 0);
        ASSERT_FALSE(window.isWindowModified());
        changeTitle();
        ASSERT_EQ(is_document_modified(document->coreDocument()), 1);
        EXPECT_TRUE(window.isWindowModified()) << "the change after the " << way.name << " is marked";
    }
}

// The page menu's switches and the page's action are changes of the document
// too: the window marks them, and the undo entry offers them, at once.
TEST(MainWindow, PageMenuChangesAreMarkedAndUndoableAtOnce) {
    struct Case {
        const char *name;
        std::function<void(MainWindow *)> change;
    };
    const Case cases[] = {
        {"lock elevation", [](MainWindow *w) { w->menuHandler()->lockElevation(true); }},
        {"lock azimuth", [](MainWindow *w) { w->menuHandler()->lockAzimuth(true); }},
        {"style palette", [](MainWindow *w) { w->menuHandler()->changeHasStylePaletteState(true); }},
        {"page action", [](MainWindow *w) { w->document()->setPageAction(QStringLiteral("onEnter(goto_page(2));")); }},
        {"page action removed",
         [](MainWindow *w) {
             ASSERT_EQ(set_page_action(w->document()->coreDocument(), "onEnter(goto_page(2));"), 1);
             mark_document_saved(w->document()->coreDocument());
             reset_document_undo(w->document()->coreDocument());
             w->document()->processChanges();
             ASSERT_FALSE(w->isWindowModified());
             w->menuHandler()->deletePageAction();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow window(CREATOR, QString());
        CoreDocument *core = window.document()->coreDocument();
        window.document()->processChanges();
        ASSERT_FALSE(window.isWindowModified());
        QAction *undo = window.menuHandler()->action(QStringLiteral("edit_undo_menu"));
        ASSERT_FALSE(undo->isEnabled());
        c.change(&window);
        ASSERT_EQ(is_document_modified(core), 1);
        EXPECT_TRUE(window.isWindowModified());
        EXPECT_TRUE(undo->isEnabled());
    }
}

// The page's script run from the page menu changes the page as a click on a
// button would: it is shown at once, marks the document and is undone in
// one step; a page it turns to is turned at once.
TEST(MenuHandler, APageScriptRunFromTheMenuIsOneUndoableStep) {
    MainWindow window(CREATOR, QString());
    Document *document = window.document();
    CoreDocument *core = document->coreDocument();
    Figure *figure = get_document_figure(core);
    FigureObject *point = create_free_point(figure->objects, 1, 1);
    ASSERT_NE(nullptr, point);
    init_object_runtime(point, figure);
    object_id(figure->objects, point);
    add_object_layer(point, get_page_own_layer(core));
    const QString script = QStringLiteral("onEnter(hide_objects($%1);goto_page(2))").arg(point->id);
    ASSERT_TRUE(document->setPageAction(script));
    mark_document_saved(core);
    reset_document_undo(core);
    document->processChanges();
    ASSERT_FALSE(window.isWindowModified());
    QAction *undo = window.menuHandler()->action(QStringLiteral("edit_undo_menu"));
    QSignalSpy changed(document, &Document::documentChanged);

    window.menuHandler()->executePageAction();
    EXPECT_EQ(1, is_object_hidden(figure, point));
    EXPECT_EQ(2, get_current_page_number(core)) << "the turn is not left queued";
    EXPECT_FALSE(changed.isEmpty()) << "the view is told";
    EXPECT_TRUE(window.isWindowModified());
    ASSERT_TRUE(undo->isEnabled());
    const int pointId = point->id;
    undo->trigger();
    // Undo rebuilds the page's objects from its snapshot: the point is found
    // again by its id, the old pointer is gone.
    point = find_object_by_id(figure->objects, pointId);
    ASSERT_NE(nullptr, point);
    EXPECT_EQ(0, is_object_hidden(figure, point));
    EXPECT_EQ(1, get_current_page_number(core));
    EXPECT_FALSE(window.isWindowModified());
}

// Qt's warnings of one kind, counted while an instance lives.
struct QtWarningCounter {
    static int count;
    static const char *needle;
    QtMessageHandler previous;
    explicit QtWarningCounter(const char *text) {
        count = 0;
        needle = text;
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
            if (message.contains(QLatin1String(needle))) ++count;
        });
    }
    ~QtWarningCounter() { qInstallMessageHandler(previous); }
};
int QtWarningCounter::count = 0;
const char *QtWarningCounter::needle = "";

// Both windows mark a changed document, so both titles hold the place Qt
// marks it in; the player's shows only the application name until then.
TEST(MainWindow, ModifiedMarkHasItsPlaceInBothTitles) {
    for (int flags : {CREATOR, PLAYER}) {
        SCOPED_TRACE(flags);
        QtWarningCounter warnings("[*]");
        MainWindow window(flags, QString());
        window.show();
        window.document()->coreDocument()->settings_modified = 1;
        window.onDocumentChanged();
        EXPECT_TRUE(window.isWindowModified());
        window.document()->coreDocument()->settings_modified = 0;
        window.onDocumentChanged();
        EXPECT_FALSE(window.isWindowModified());
        if (flags == PLAYER) {
            EXPECT_EQ(window.windowTitle(), QCoreApplication::applicationName() + QLatin1String("[*]"));
        }
        EXPECT_EQ(QtWarningCounter::count, 0);
    }
}

// A file whose name holds Qt's mark place "[*]" keeps its whole name in the
// title, and the modified mark still shows where the title keeps it.
TEST(MainWindow, ANameHoldingTheMarkPlaceIsShownAsItIs) {
    MainWindow window(CREATOR, QString());
    window.show();
    window.document()->setFileName(QStringLiteral("/tmp/x[*]y.rida"));
    const QString name = QStringLiteral("x[*]y - ") + QCoreApplication::applicationName();
    ASSERT_TRUE(window.windowHandle());
    EXPECT_EQ(window.windowHandle()->title(), name);
    window.document()->coreDocument()->settings_modified = 1;
    window.onDocumentChanged();
    EXPECT_EQ(window.windowHandle()->title(), QStringLiteral("x[*]y* - ") + QCoreApplication::applicationName());
    window.document()->coreDocument()->settings_modified = 0;
}

TEST(MainWindow, ZoomAndFrameRateLabels) {
    MainWindow window(CREATOR, QString());
    EXPECT_EQ(window.zoomLabel()->text(), QStringLiteral("888%"));
    window.onZoomChanged();
    EXPECT_EQ(window.zoomLabel()->text(), QStringLiteral("100%"));

    window.updateFps(-1, -1);
    EXPECT_TRUE(window.fpsLabel()->text().isEmpty()) << "nothing before a first sample";
    window.updateFps(30, -1);
    EXPECT_EQ(window.fpsLabel()->text(), QStringLiteral("FPS: 30 (-)"));
    MainWindow other(CREATOR, QString());
    for (int i = 1; i <= 25; ++i) other.updateFps(i, 2 * i);
    // The last 20 samples: 6..25 and 12..50.
    EXPECT_EQ(other.fpsLabel()->text(), QStringLiteral("FPS: 15 (31)"));
}

// A small page fitted to a large view reaches four digits of zoom: the fixed
// label still shows the whole text, the percent sign included.
TEST(MainWindow, ZoomLabelShowsTheLargestZoomWhole) {
    MainWindow window(CREATOR, QString());
    QLabel *label = window.zoomLabel();
    for (double zoom : {GraphicView::minimumZoom(), 9.99, 10.0, 15.16, GraphicView::maximumZoom()}) {
        window.pageView()->setZoom(zoom);
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_TRUE(label->text().endsWith(QLatin1Char('%')));
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
    }
    EXPECT_EQ(label->text(), QStringLiteral("2050%"));
}

TEST(MainWindow, CreatorWindowIsNeverShorterThanTheMinimum) {
    MainWindow window(CREATOR, QString());
    ASSERT_TRUE(window.document()->setPageSize(1, 1));
    window.adjustWindowSize();
    EXPECT_GE(window.height(), 263);
}

// Showing the side panels widens a window that has no room beside its page;
// hiding them gives the width back: the window ends as wide as it was, how
// much room the page left beside it (none, some) whatever. Each show and hide
// used to leave the window wider (or narrower) by that room.
TEST(MainWindow, SidePanelsShownAndHiddenLeaveTheWindowItsWidth) {
    MainWindow window(CREATOR, QString());
    window.move(0, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int start = window.width();
    for (int extra : {-80, 0, 40}) {
        SCOPED_TRACE(extra);
        window.resize(start + extra, window.height());
        QCoreApplication::processEvents();
        const int before = window.width();
        window.toggleAttributesView();
        QCoreApplication::processEvents();
        ASSERT_TRUE(window.attributesDock()->isVisible());
        ASSERT_GT(window.width(), before) << "no room beside the page: the window is widened for the panels";
        window.toggleAttributesView();
        QCoreApplication::processEvents();
        ASSERT_FALSE(window.attributesDock()->isVisible());
        EXPECT_EQ(window.width(), before);
    }
}

TEST(MainWindow, DropOfADocumentOpensOnlyTheDocument) {
    QTemporaryDir folder;
    const QString media = folder.filePath(QStringLiteral("picture.png"));
    const QString document = folder.filePath(QStringLiteral("lesson.VUV"));
    ASSERT_TRUE(writeTextFile(media, "not really a picture"));
    ASSERT_TRUE(writeDocumentFile(document));
    ASSERT_TRUE(app()->createMainWindow(CREATOR_EDITION, QString()));
    MainWindow *window = app()->windows().last();

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(media), QUrl::fromLocalFile(document)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QMimeData text;
    text.setUrls({QUrl::fromLocalFile(folder.filePath(QStringLiteral("notes.txt")))});
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    refused.setAccepted(false);
    QCoreApplication::sendEvent(window, &refused);
    EXPECT_FALSE(refused.isAccepted());

    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    EXPECT_EQ(QFileInfo(window->document()->fileName()).fileName(), QStringLiteral("lesson.VUV"));
    // No media of a drop with a document are added; without the document
    // they are.
    QStringList mediaFiles(QStringLiteral("left over"));
    EXPECT_EQ(MainWindow::splitDrop(data.urls(), &mediaFiles), document);
    EXPECT_TRUE(mediaFiles.isEmpty()) << "no media were added";
    EXPECT_TRUE(MainWindow::splitDrop({QUrl::fromLocalFile(media)}, &mediaFiles).isEmpty());
    EXPECT_EQ(mediaFiles, QStringList{media});
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A dropped document is opened by the window only where the user may open
// other files: a player whose settings forbid it (flag 0x10) refuses the drop
// as the view in the player does (0x20), and keeps the activity it shows.
TEST(MainWindow, ADroppedDocumentOpensOnlyWhereOpeningFilesIsAllowed) {
    QTemporaryDir folder;
    const QString shown = folder.filePath(QStringLiteral("shown.vuv"));
    const QString dropped = folder.filePath(QStringLiteral("dropped.vuv"));
    ASSERT_TRUE(writeDocumentFile(shown));
    ASSERT_TRUE(writeDocumentFile(dropped));
    const struct {
        int flags;
        bool opens;
    } cases[] = {{CREATOR, true}, {0x4F, true}, {0x4F | 0x10, false}, {0x1F9, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flags);
        auto *window = new MainWindow(c.flags, QString());
        ASSERT_TRUE(window->document()->loadFile(shown, 0));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(dropped)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QCoreApplication::sendEvent(window, &enter);
        EXPECT_EQ(enter.isAccepted(), c.opens);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &drop);
        EXPECT_EQ(QFileInfo(window->document()->fileName()).fileName(),
                  c.opens ? QStringLiteral("dropped.vuv") : QStringLiteral("shown.vuv"));
        ScriptedAnswers discard(QMessageBox::Discard);
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(MainWindow, ViewInPlayerOpensAWindowModalPlayerOfTheDocument) {
    auto *window = new MainWindow(CREATOR, QString());
    buildPoint(window->document(), 120, 90);
    window->show();
    window->menuHandler()->action(QStringLiteral("tools_menu_view_in_player"))->trigger();
    const QList<MainWindow *> players = window->findChildren<MainWindow *>();
    ASSERT_EQ(players.size(), 1);
    MainWindow *player = players.first();
    EXPECT_EQ(player->windowFlags(), 0x1F9);
    EXPECT_EQ(player->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(player->document()->isPlayerMode());
    EXPECT_EQ(objectCount(player->document()), objectCount(window->document()));
    player->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window->findChildren<MainWindow *>().isEmpty()) << "the player window went away";
    window->document()->setFileName(QString());
    ScriptedAnswers discard(QMessageBox::Discard);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(MenuHandler, FileMenuStates) {
    MainWindow window(CREATOR, QString());
    MenuHandler *menus = window.menuHandler();
    app()->clearRecentFiles();
    menus->aboutToShowFileMenu();
    ASSERT_NE(menus->recentFilesMenu(), nullptr);
    EXPECT_FALSE(menus->recentFilesMenu()->isEnabled());
    EXPECT_TRUE(menus->recentFilesMenu()->actions().isEmpty()) << "no delete entry";
    EXPECT_FALSE(menus->action(QStringLiteral("file_revert_menu"))->isEnabled()) << "a new document";

    QTemporaryDir folder;
    const QString recent = folder.filePath(QStringLiteral("a.rida"));
    ASSERT_TRUE(writeDocumentFile(recent));
    ASSERT_TRUE(app()->addRecentFile(recent));
    menus->aboutToShowFileMenu();
    EXPECT_TRUE(menus->recentFilesMenu()->isEnabled());
    ASSERT_EQ(menus->recentFilesMenu()->actions().size(), 3);
    EXPECT_EQ(menus->recentFilesMenu()->actions().first()->text(), QStringLiteral("a.rida"));
    // An ampersand of a file name is shown as one, not taken for a shortcut
    // mark that hides it.
    const QString ampersand = folder.filePath(QStringLiteral("Tom & Jerry && co.rida"));
    ASSERT_TRUE(writeDocumentFile(ampersand));
    ASSERT_TRUE(app()->addRecentFile(ampersand));
    menus->aboutToShowFileMenu();
    ASSERT_EQ(menus->recentFilesMenu()->actions().size(), 4);
    EXPECT_EQ(menus->recentFilesMenu()->actions().first()->iconText(), QStringLiteral("Tom & Jerry && co.rida"));
    EXPECT_EQ(menus->recentFilesMenu()->actions().first()->data().toString(), ampersand);
    app()->clearRecentFiles();

    window.document()->setTool(QStringLiteral("select_score_tool"), true);
    menus->aboutToShowFileMenu();
    for (const char *key : {"file_scorm_export_menu", "file_docsettings_menu", "file_docproperties_menu",
                            "file_print_menu"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(menus->action(QLatin1String(key))->isEnabled());
    }
    window.document()->setTool(QStringLiteral("choose_tool"), true);
    menus->aboutToShowFileMenu();
    EXPECT_FALSE(menus->action(QStringLiteral("file_open_menu"))->isEnabled()) << "choosing in a new document";
    EXPECT_TRUE(menus->action(QStringLiteral("file_scorm_export_menu"))->isEnabled());
}

TEST(MenuHandler, EditActionsFollowTheToolSelectionAndClipboard) {
    MainWindow window(CREATOR, QString());
    MenuHandler *menus = window.menuHandler();
    Document *document = window.document();
    buildPoint(document, 100, 100);
    document->setPointerTool();
    menus->updateActions();
    EXPECT_TRUE(menus->action(QStringLiteral("edit_undo_menu"))->isEnabled());
    EXPECT_FALSE(menus->action(QStringLiteral("edit_copy_menu"))->isEnabled()) << "nothing selected";
    EXPECT_TRUE(menus->action(QStringLiteral("edit_selectall_menu"))->isEnabled());

    menus->selectAll();
    EXPECT_TRUE(menus->action(QStringLiteral("edit_copy_menu"))->isEnabled());
    menus->copy();
    EXPECT_TRUE(menus->action(QStringLiteral("edit_paste_menu"))->isEnabled());
    QAction *dynamic = menus->action(QStringLiteral("edit_paste_dynamic_menu"));
    EXPECT_EQ(dynamic->isVisible(), document->canPasteDynamic());
    EXPECT_EQ(dynamic->isEnabled(), document->canPasteDynamic());
    const int before = objectCount(document);
    menus->paste();
    EXPECT_GT(objectCount(document), before);
    menus->undo();
    EXPECT_EQ(objectCount(document), before);
    menus->redo();
    EXPECT_GT(objectCount(document), before);

    document->setTool(QStringLiteral("segment_tool"), true);
    menus->updateActions();
    for (const char *key : {"edit_cut_menu", "edit_copy_menu", "edit_paste_menu", "edit_paste_dynamic_menu",
                            "edit_delete_menu", "edit_selectall_menu"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(menus->action(QLatin1String(key))->isEnabled());
    }
    EXPECT_FALSE(dynamic->isVisible());
    menus->deleteSelection();
    EXPECT_GT(objectCount(document), before) << "no delete with another tool";

    document->setPointerTool();
    menus->selectAll();
    menus->cut();
    EXPECT_EQ(objectCount(document), 0);
    ScriptedAnswers discard(QMessageBox::Discard);
    window.close();
}

// A cut whose copy fails (only the pointer tool copies, while the delete tool
// still deletes) must not delete: the objects would be lost.
TEST(MenuHandler, CutDeletesOnlyAfterACopyThatSucceeded) {
    MainWindow window(CREATOR, QString());
    MenuHandler *menus = window.menuHandler();
    Document *document = window.document();
    buildPoint(document, 100, 100);
    document->setTool(QStringLiteral("delete_tool"), true);
    Figure *figure = get_document_figure(document->coreDocument());
    for (FigureObject *object = figure->objects->first; object; object = object->next)
        set_object_selected(figure, object, 1);
    const int before = objectCount(document);
    ASSERT_GT(before, 0);
    menus->cut();
    EXPECT_EQ(objectCount(document), before) << "the copy failed, nothing is deleted";
    EXPECT_FALSE(is_selection_empty(document->coreDocument()));
    ScriptedAnswers discard(QMessageBox::Discard);
    window.close();
}

TEST(MenuHandler, PageMenuShowsThePageActionEntries) {
    MainWindow window(CREATOR, QString());
    MenuHandler *menus = window.menuHandler();
    QAction *newEntry = menus->action(QStringLiteral("contextual_menu_new_action"));
    QAction *edit = menus->action(QStringLiteral("contextual_menu_edit_action"));
    QAction *run = menus->action(QStringLiteral("page_execute_action_menu"));
    QAction *remove = menus->action(QStringLiteral("contextual_menu_remove_action"));
    menus->aboutToShowPageMenu();
    EXPECT_TRUE(newEntry->isVisible());
    EXPECT_FALSE(edit->isVisible() || run->isVisible() || remove->isVisible());
    ASSERT_TRUE(window.document()->setPageAction(QStringLiteral("onEnter(goto_page(next));")));
    menus->aboutToShowPageMenu();
    EXPECT_FALSE(newEntry->isVisible());
    EXPECT_TRUE(edit->isVisible() && run->isVisible() && remove->isVisible());
    EXPECT_FALSE(menus->action(QStringLiteral("page_menu_reset_timers"))->isEnabled()) << "no timers";
    menus->deletePageAction();
    EXPECT_TRUE(window.document()->pageAction().isEmpty());

    window.document()->setTool(QStringLiteral("choose_tool"), true);
    menus->aboutToShowPageMenu();
    EXPECT_FALSE(menus->action(QStringLiteral("page_display_background_menu"))->isEnabled());
}

// The page action dialog stays open while the pages are turned (objects are
// chosen on the page with it): OK writes the action of the page it was
// opened for, wherever that page is by then, and no other page's.
TEST(MenuHandler, ThePageActionDialogWritesThePageItWasOpenedFor) {
    // Scripts that name no page: moving or removing pages leaves them alone.
    const char *const first = "onEnter(open_url(\"http://one.example\"));";
    const char *const third = "onEnter(open_url(\"http://three.example\"));";
    struct Case {
        const char *name;
        std::function<void(Document *)> meanwhile;
        int firstPageNow;   // where the first page is then; 0 when removed
    };
    const Case cases[] = {
        {"turned to the third page", [](Document *d) { set_current_page(d->coreDocument(), 3, 0); }, 1},
        {"moved after the second",
         [](Document *d) {
             d->movePageRight();
             set_current_page(d->coreDocument(), 3, 0);
         },
         2},
        {"removed", [](Document *d) { d->removePage(); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow window(CREATOR, QString());
        Document *document = window.document();
        CoreDocument *core = document->coreDocument();
        ASSERT_GE(get_page_count(core), 3);
        set_current_page(core, 3, 0);
        ASSERT_TRUE(document->setPageAction(QLatin1String(third)));
        set_current_page(core, 1, 0);
        ASSERT_TRUE(document->setPageAction(QLatin1String(first)));
        window.menuHandler()->editPageAction();
        QApplication::processEvents();
        ActionDialog *dialog = window.findChild<ActionDialog *>();
        ASSERT_NE(dialog, nullptr);
        c.meanwhile(document);
        document->processChanges();
        const QString edited = dialog->actionSet().toString();
        ASSERT_EQ(edited, QLatin1String(first));
        dialog->accept();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (int n = 1; n <= get_page_count(core); ++n) {
            SCOPED_TRACE(n);
            set_current_page(core, n, 0);
            const QString action = document->pageAction();
            if (n == c.firstPageNow)
                EXPECT_EQ(action, edited);
            else if (n == (c.firstPageNow == 0 ? 2 : 3))
                EXPECT_EQ(action, QLatin1String(third)) << "the other page's action is kept";
            else
                EXPECT_TRUE(action.isEmpty());
        }
    }
}

// A page removed while its action is edited frees its own layer, which the
// next page added is given: the dialog goes with its page, and no other page
// takes the action it was editing.
TEST(MenuHandler, ThePageActionDialogGoesWithItsPage) {
    struct Case {
        const char *name;
        std::function<void(Document *)> takeAway;
    };
    const Case cases[] = {
        {"removed", [](Document *d) { d->removePage(); }},
        {"its insertion undone", [](Document *d) { EXPECT_TRUE(d->undo()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow window(CREATOR, QString());
        Document *document = window.document();
        CoreDocument *core = document->coreDocument();
        set_current_page(core, 1, 0);
        document->insertPage();
        const int layer = get_page_own_layer(core);
        window.menuHandler()->newPageAction();
        QApplication::processEvents();
        QPointer<ActionDialog> dialog = window.findChild<ActionDialog *>();
        ASSERT_TRUE(dialog);
        dialog->view()->actionSet().events()[0].commands << CommandType(QStringLiteral("reset_document"));
        c.takeAway(document);
        ASSERT_EQ(find_page_by_own_layer(core, layer), 0);
        document->insertPage();
        ASSERT_NE(find_page_by_own_layer(core, layer), 0) << "the new page has the old page's own layer";
        if (dialog) dialog->accept();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(dialog) << "the dialog went with its page";
        for (int n = 1; n <= get_page_count(core); ++n) {
            SCOPED_TRACE(n);
            set_current_page(core, n, 0);
            EXPECT_TRUE(document->pageAction().isEmpty());
        }
    }
}

// Pages of some older files draw on another page's layer and own none. The
// page action dialog opened on such a page writes that page on OK, whichever
// page is shown then; OK wrote nothing, and the script typed was lost, on
// closing the window too. A page added or removed in front of it takes the
// dialog away, as the removal of a page that owns a layer does.
TEST(MenuHandler, ThePageActionDialogWritesAPageThatOwnsNoLayer) {
    struct Case {
        const char *name;
        std::function<void(Document *)> meanwhile;
        int written;   // the page that takes the script; 0 for none
    };
    const Case cases[] = {
        {"at once", [](Document *) {}, 2},
        {"turned to the third page", [](Document *d) { set_current_page(d->coreDocument(), 3, 0); }, 2},
        {"a page inserted before it",
         [](Document *d) {
             set_current_page(d->coreDocument(), 1, 0);
             d->insertPage();
         },
         0},
        {"removed", [](Document *d) { d->removePage(); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow window(CREATOR, QString());
        Document *document = window.document();
        QByteArray xml;
        {
            int length = 0;
            char *text = nullptr;
            ASSERT_EQ(save_document_xml(document->coreDocument(), &length, &text, 0, 0, 0), 1);
            xml = QByteArray(text, length);
            core_free(text);
        }
        // Page 2 draws on page 1's layer; no page marks its own.
        ASSERT_TRUE(xml.contains("<layer id=\"3\" main=\"true\"/>"));
        xml.replace("<layer id=\"3\" main=\"true\"/>", "<layer id=\"2\"/>");
        xml.replace(" main=\"true\"", "");
        ASSERT_TRUE(document->finishLoading(xml.size(), xml.constData(), false));
        CoreDocument *core = document->coreDocument();
        ASSERT_EQ(get_page_count(core), 3);
        ASSERT_EQ(set_current_page(core, 2, 0), 1);
        ASSERT_EQ(get_page_own_layer(core), 0);
        window.menuHandler()->newPageAction();
        QApplication::processEvents();
        QPointer<ActionDialog> dialog = window.findChild<ActionDialog *>();
        ASSERT_TRUE(dialog);
        dialog->view()->actionSet().events()[0].commands << CommandType(QStringLiteral("reset_document"));
        c.meanwhile(document);
        document->processChanges();
        if (dialog) dialog->accept();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (int n = 1; n <= get_page_count(core); ++n) {
            SCOPED_TRACE(n);
            set_current_page(core, n, 0);
            EXPECT_EQ(document->pageAction().contains(QLatin1String("reset_document")), n == c.written);
        }
        mark_document_saved(core);
    }
}

// A file opened into the window while a page action is edited replaces the
// document: the dialog goes, and neither OK nor Cancel reaches the file.
TEST(MenuHandler, ThePageActionDialogGoesWhenTheDocumentIsReplaced) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("scripted.rida"));
    const QString saved = QStringLiteral("onEnter(stop_sound(\"\"));");
    {
        MainWindow source(CREATOR, QString());
        ASSERT_TRUE(source.document()->setPageAction(saved));
        ASSERT_TRUE(source.document()->writeFile(&path, nullptr));
        mark_document_saved(source.document()->coreDocument());
    }
    auto *window = new MainWindow(CREATOR, QString());
    window->show();
    Document *document = window->document();
    window->menuHandler()->newPageAction();
    QApplication::processEvents();
    QPointer<ActionDialog> dialog = window->findChild<ActionDialog *>();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(app()->openFile(path, 0, window));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(document->fileName(), QFileInfo(path).canonicalFilePath());
    if (dialog) dialog->accept();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog);
    EXPECT_EQ(document->pageAction(), saved) << "the opened file keeps its page action";
    EXPECT_NE(is_document_modified(document->coreDocument()), 1);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Undo re-reads the figure, and ids are given again on demand: the script
// dialog of a new button that an undo took away goes, so that its Cancel
// (which removes the new button) or OK cannot reach the object that now has
// the button's id.
TEST(MenuHandler, TheNewButtonsScriptDialogGoesWithAnUndo) {
    // Ids start from the clock's second: a slow machine may cross a second
    // between the button and the point, which then take different ids. A
    // clock that stands still gives the point the button's id every time.
    set_core_clock([]() -> long long { return 86400LL * 20000 + 3600; });
    struct ClockBack {
        ~ClockBack() { set_core_clock(nullptr); }
    } clockBack;
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "OK" : "Cancel");
        ASSERT_TRUE(app()->createMainWindow(0x00, QString()));
        MainWindow *window = app()->windows().last();
        // A failed step leaves no window or dialog behind for the tests after.
        const QPointer<MainWindow> guarded(window);
        const auto closeAll = qScopeGuard([guarded] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (qobject_cast<ActionDialog *>(top)) top->close();
            if (guarded) {
                mark_document_saved(guarded->document()->coreDocument());
                guarded->close();
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        GraphicView *view = window->pageView();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        Document *document = window->document();
        document->setEditButtonsMode(true);
        document->setTool(QStringLiteral("generic_push_action"), false);
        clickPage(view, 200, 200);
        QApplication::processEvents();
        QPointer<ActionDialog> dialog;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<ActionDialog *>(top)) if (found->isVisible()) dialog = found;
        ASSERT_TRUE(dialog) << "the new button's script dialog";
        const int buttonId = dialog->objectId();
        ASSERT_GT(buttonId, 0);
        document->setEditButtonsMode(false);
        ASSERT_TRUE(document->undo());
        buildPoint(document, 400, 300);
        document->setPointerTool();
        ASSERT_GT(document->listObjectsAt(400, 300), 0);
        ASSERT_EQ(document->listedObjectIds(0).value(0), buttonId) << "the point took the button's id";
        const int objects = objectCount(document);
        const QString script = document->listedObjectAction(0);
        if (dialog) {
            if (accept) dialog->accept();
            else dialog->reject();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(objects, objectCount(document)) << "the point stays";
        ASSERT_GT(document->listObjectsAt(400, 300), 0);
        EXPECT_EQ(script, document->listedObjectAction(0)) << "the point keeps its script";
    }
}

TEST(MenuHandler, EditingAPageActionTheEditorCannotHoldWarnsFirst) {
    MainWindow window(CREATOR, QString());
    MenuHandler *menus = window.menuHandler();
    RecordedPrompts asked;
    ASSERT_TRUE(window.document()->setPageAction(QStringLiteral("onEnter(goto_page(next));")));
    menus->editPageAction();
    EXPECT_TRUE(asked.keys.isEmpty());
    ASSERT_TRUE(window.document()->setPageAction(QStringLiteral("onEnter(f(g(1)));")));
    menus->editPageAction();
    EXPECT_EQ(asked.keys, QStringList{QStringLiteral("action_text_unreadable")});
    for (QWidget *top : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog *>(top)) top->close();
}

TEST(MenuHandler, WindowLessHandlerDisablesWhatNeedsADocument) {
    MenuHandler menus(nullptr, nullptr, nullptr);
    QMenuBar bar;
    menus.createMenus(0, &bar);
    menus.aboutToShowFileMenu();
    menus.aboutToShowPageMenu();
    menus.aboutToShowArrangementMenu();
    menus.updateActions();
    EXPECT_TRUE(menus.action(QStringLiteral("file_new_menu"))->isEnabled());
    EXPECT_TRUE(menus.action(QStringLiteral("file_open_menu"))->isEnabled());
    for (const char *key : {"file_save_menu", "file_close_menu", "edit_undo_menu", "edit_paste_menu",
                            "page_lock_elevation_menu", "contextual_menu_new_action"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(menus.action(QLatin1String(key))->isEnabled());
    }
    EXPECT_FALSE(menus.action(QStringLiteral("contextual_menu_edit_action"))->isVisible());
    // Commands without a window do nothing: no window opens, no state of
    // the menus changes.
    const int topLevels = QApplication::topLevelWidgets().size();
    const int windows = app()->windows().size();
    menus.undo();
    menus.selectAll();
    menus.viewInPlayer();
    menus.updateActions();
    EXPECT_EQ(QApplication::topLevelWidgets().size(), topLevels);
    EXPECT_EQ(app()->windows().size(), windows);
    for (const char *key : {"edit_undo_menu", "edit_selectall_menu"}) {
        SCOPED_TRACE(key);
        if (QAction *action = menus.action(QLatin1String(key))) {
            EXPECT_FALSE(action->isEnabled());
        }
    }
}

// Each shortcut of the menus reaches its action, and only that one, once.
TEST(MenuHandler, EveryShortcutReachesItsCommandOnce) {
    auto *window = new MainWindow(CREATOR, QString());
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The arrangement keys obey the selection as it is when they are pressed:
    // three points out of line, with an unselected one among them, can be
    // aligned, centred, distributed and sent either way.
    // The edit keys likewise: a copy to paste (a number with its label, which
    // pastes as a linked copy too) and a step to redo.
    Document *document = window->document();
    Figure *figure = get_document_figure(document->coreDocument());
    document->setTool(QStringLiteral("free_number_tool"), true);
    document->mouseMove(0, 600, 300);
    document->mousePress(0, 600, 300);
    document->mouseRelease(0, 600, 300);
    if (QWidget *editor = window->textEditor()) QTest::keyClicks(editor, QStringLiteral("7"));
    document->setPointerTool();
    const int numberObjects = figure->objects->count;
    ASSERT_GE(numberObjects, 2);
    const QPoint places[] = {{100, 100}, {300, 150}, {250, 250}, {400, 400}, {500, 100}};
    for (const QPoint &p : places) buildPoint(document, p.x(), p.y());
    document->setPointerTool();
    document->undo();
    int index = 0;
    for (FigureObject *object = figure->objects->first; object; object = object->next, ++index)
        set_object_selected(figure, object, index < numberObjects);
    document->processChanges();
    ASSERT_EQ(copy_selection(document->coreDocument()), 1);
    ASSERT_TRUE(document->canPasteDynamic());
    index = 0;
    for (FigureObject *object = figure->objects->first; object; object = object->next, ++index)
        set_object_selected(figure, object, index >= numberObjects && index != numberObjects + 2);
    document->processChanges();
    ASSERT_TRUE(document->canRedo());
    struct Case {
        const char *key;
        int qtKey;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {"file_new_menu", Qt::Key_N, Qt::ControlModifier},
        {"file_open_menu", Qt::Key_O, Qt::ControlModifier},
        {"file_save_menu", Qt::Key_S, Qt::ControlModifier},
        {"file_close_menu", Qt::Key_W, Qt::ControlModifier},
        {"file_exit_menu", Qt::Key_Q, Qt::ControlModifier},
        {"edit_undo_menu", Qt::Key_Z, Qt::ControlModifier},
        {"edit_redo_menu", 0, Qt::NoModifier},   // the platform's standard Redo
        {"edit_redo_menu", Qt::Key_Y, Qt::ControlModifier},
        {"edit_cut_menu", Qt::Key_X, Qt::ControlModifier},
        {"edit_copy_menu", Qt::Key_C, Qt::ControlModifier},
        {"edit_paste_menu", Qt::Key_V, Qt::ControlModifier},
        {"edit_paste_dynamic_menu", Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier},
        {"edit_delete_menu", Qt::Key_Delete, Qt::NoModifier},
        {"edit_selectall_menu", Qt::Key_A, Qt::ControlModifier},
        {"align_top_menu", Qt::Key_Up, Qt::ControlModifier},
        {"align_bottom_menu", Qt::Key_Down, Qt::ControlModifier},
        {"align_left_menu", Qt::Key_Left, Qt::ControlModifier},
        {"align_right_menu", Qt::Key_Right, Qt::ControlModifier},
        {"centering_vertically_menu", Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier},
        {"centering_horizontally_menu", Qt::Key_E, Qt::ControlModifier},
        {"distribution_vertically_menu", Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier},
        {"distribution_horizontally_menu", Qt::Key_J, Qt::ControlModifier},
        {"sendto_front_menu", Qt::Key_Plus, Qt::ControlModifier},
        {"sendto_back_menu", Qt::Key_Minus, Qt::ControlModifier},
        {"view_from_top", Qt::Key_Home, Qt::ControlModifier},
        {"tools_menu_view_in_player", Qt::Key_F5, Qt::NoModifier},
    };
    MenuHandler *menus = window->menuHandler();
    QList<QAction *> all;
    for (const Case &c : cases) {
        QAction *action = menus->action(QLatin1String(c.key));
        ASSERT_NE(action, nullptr) << c.key;
        // Counted, not run: the commands would quit, close or open dialogs.
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        all << action;
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        QList<QSignalSpy *> spies;
        for (QAction *action : all) {
            action->setEnabled(true);
            action->setVisible(true);
            spies << new QSignalSpy(action, &QAction::triggered);
        }
        if (c.qtKey) {
            QTest::keyClick(window, Qt::Key(c.qtKey), c.modifiers);
        } else {
            const int combined = QKeySequence(QKeySequence::Redo)[0];
            QTest::keyClick(window, Qt::Key(combined & ~Qt::KeyboardModifierMask),
                            Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask));
        }
        for (int i = 0; i < all.size(); ++i)
            EXPECT_EQ(spies[i]->count(), all[i] == menus->action(QLatin1String(c.key)) ? 1 : 0)
                << cases[i].key;
        qDeleteAll(spies);
    }
    mark_document_saved(document->coreDocument());
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A menu shown once must not leave its shortcuts on the state it showed:
// the keys work on what the page is when they are pressed.
TEST(MenuHandler, ShortcutsFollowThePageAfterTheirMenuWasShown) {
    auto *window = new MainWindow(CREATOR, QString());
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    Document *document = window->document();
    CoreDocument *core = document->coreDocument();
    MenuHandler *menus = window->menuHandler();
    QAction *pageManagement = nullptr;
    for (QAction *action : window->findChildren<QAction *>())
        if (action->text() == MainWindow::tr("page_move_previous")) pageManagement = action;
    ASSERT_NE(pageManagement, nullptr);

    // Arrangement: the menu looked at with nothing selected.
    buildPoint(document, 100, 100);
    buildPoint(document, 300, 200);
    document->setPointerTool();
    clear_selection(core);
    document->processChanges();
    menus->aboutToShowArrangementMenu();
    select_all(core);
    document->processChanges();
    QTest::keyClick(window, Qt::Key_Left, Qt::ControlModifier);
    document->processChanges();
    Figure *figure = get_document_figure(core);
    ASSERT_EQ(figure->objects->count, 2);
    Box2D a, b;
    ASSERT_TRUE(get_object_bounding_box(figure->objects->first, &a));
    ASSERT_TRUE(get_object_bounding_box(figure->objects->last, &b));
    EXPECT_NEAR(a.xmin, b.xmin, 1e-9) << "Ctrl+Left aligns the selection";

    // Moving a page: the page menu looked at on the first page.
    ASSERT_GE(get_page_count(core), 2);
    window->updatePageActions();
    ASSERT_EQ(set_current_page(core, 2, 0), 1);
    document->processChanges();
    const int pages = get_page_count(core);
    QTest::keyClick(window, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(get_current_page_number(core), 1) << "Ctrl+PageUp moves the second page first";
    EXPECT_EQ(get_page_count(core), pages);

    // View from top: the page menu looked at while the view was free, then
    // the view locked.
    ASSERT_EQ(set_page_elevation(core, 45), 1);
    ASSERT_EQ(set_page_azimuth(core, 30), 1);
    menus->aboutToShowPageMenu();
    menus->lockElevation(true);
    menus->lockAzimuth(true);
    double azimuth = 0, elevation = 0;
    get_page_azimuth(core, &azimuth);
    get_page_elevation(core, &elevation);
    QTest::keyClick(window, Qt::Key_Home, Qt::ControlModifier);
    QTest::qWait(700);
    double azimuthAfter = 0, elevationAfter = 0;
    get_page_azimuth(core, &azimuthAfter);
    get_page_elevation(core, &elevationAfter);
    EXPECT_EQ(azimuthAfter, azimuth) << "a locked view stays";
    EXPECT_EQ(elevationAfter, elevation);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The clipboard is shared by the windows: what one copies, another pastes
// with Ctrl+V at once, without a change of its own document first.
TEST(MenuHandler, CtrlVPastesWhatAnotherWindowCopied) {
    auto *source = new MainWindow(CREATOR, QString());
    auto *target = new MainWindow(CREATOR, QString());
    source->show();
    target->show();
    // The target's edit entries as they were set while the clipboard was
    // empty (an earlier test of this run may have filled it).
    target->document()->setPointerTool();
    target->menuHandler()->updateActions();
    target->menuHandler()->action(QStringLiteral("edit_paste_menu"))->setEnabled(false);
    buildPoint(source->document(), 100, 100);
    source->document()->setPointerTool();
    select_all(source->document()->coreDocument());
    source->document()->processChanges();
    source->menuHandler()->copy();
    ASSERT_NE(is_clipboard_empty(get_core_application()), 1);
    target->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(target));
    const int before = objectCount(target->document());
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    target->document()->processChanges();
    EXPECT_GT(objectCount(target->document()), before);
    for (MainWindow *w : {source, target}) {
        mark_document_saved(w->document()->coreDocument());
        w->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(MainWindow, ModifiedCreatorAsksAndCancelKeepsTheWindow) {
    auto *window = new MainWindow(CREATOR, QString());
    QSignalSpy closed(window, &MainWindow::closed);
    buildPoint(window->document(), 100, 100);
    window->show();
    {
        ScriptedAnswers cancel(QMessageBox::Cancel);
        EXPECT_FALSE(window->close());
        EXPECT_EQ(cancel.keys, QStringList{QStringLiteral("confirm_on_close")});
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(closed.count(), 0);
    }
    ScriptedAnswers discard(QMessageBox::Discard);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(closed.count(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The run ends in a process of its own: the end of the event loop tells the
// whole application that it quits.
TEST(MainWindowDeathTest, LastWindowClosedEndsTheRunWithCodeZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            for (MainWindow *open : app()->windows()) open->close();
            if (!app()->createMainWindow(CREATOR_EDITION, QString())) std::exit(3);
            QTimer::singleShot(0, app()->windows().last(), &QWidget::close);
            // A guard, should closing not end the loop.
            QTimer::singleShot(5000, [] { QCoreApplication::exit(7); });
            const int code = QCoreApplication::exec();
            std::exit(app()->windows().isEmpty() ? code : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

// A player window that writes back writes on deactivation; a write that
// fails shows nothing then, and the next close asks.
TEST(MainWindow, PlayerWritesBackOnDeactivationAndAsksOnCloseAfterAFailure) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("exercise.vuv"));
    ASSERT_TRUE(writeDocumentFile(path));
    auto *window = new MainWindow(0x03, QString());
    ASSERT_TRUE(window->document()->loadFile(path, 0));
    ASSERT_EQ(1, insert_page(window->document()->coreDocument()));
    ASSERT_EQ(1, is_document_modified(window->document()->coreDocument()));
    const QDateTime before = QFileInfo(path).lastModified();
    QTest::qWait(20);   // a later time stamp for the next write
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(window, &deactivate);
    EXPECT_EQ(0, is_document_modified(window->document()->coreDocument())) << "written back";
    EXPECT_NE(QFileInfo(path).lastModified(), before);

    // The file's place is taken by a folder: the next write fails.
    ASSERT_EQ(1, insert_page(window->document()->coreDocument()));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkdir(path));
    ScriptedAnswers cancel(QMessageBox::Cancel);
    QCoreApplication::sendEvent(window, &deactivate);
    EXPECT_EQ(cancel.asked, 0) << "nothing is shown on deactivation";
    EXPECT_FALSE(window->close());
    EXPECT_EQ(cancel.keys, QStringList{QStringLiteral("file_not_recorded_error")});
    QDir().rmdir(path);
    ScriptedAnswers no(QMessageBox::No);
    EXPECT_TRUE(window->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(MainWindow, ChooseToolKeepsTheDocumentActiveOnDeactivation) {
    MainWindow window(CREATOR, QString());
    window.document()->setActive(true);
    window.document()->setTool(QStringLiteral("choose_tool"), true);
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&window, &deactivate);
    EXPECT_TRUE(window.document()->isActive());
    window.document()->setPointerTool();
    QCoreApplication::sendEvent(&window, &deactivate);
    EXPECT_FALSE(window.document()->isActive());
}

TEST(MainWindow, EditButtonsModeShowsTheActionButtonsAndItsHelp) {
    MainWindow window(CREATOR, QString());
    window.editButtonsAction()->trigger();
    EXPECT_TRUE(window.document()->isEditButtonsMode());
    EXPECT_TRUE(window.editButtonsAction()->isChecked());
    EXPECT_TRUE(window.editButtonsSeparator()->isVisible());
    EXPECT_EQ(window.actionsToolbar()->toolbarLayout(), get_default_actions_layout());
    EXPECT_EQ(window.statusBar()->currentMessage(), MainWindow::tr("edit_buttons_pointer_help"));
    window.document()->setTool(QStringLiteral("line_tool"), true);
    EXPECT_FALSE(window.document()->isEditButtonsMode()) << "another tool ends the mode";
    EXPECT_FALSE(window.editButtonsAction()->isChecked());
    EXPECT_FALSE(window.editButtonsSeparator()->isVisible());
    EXPECT_EQ(window.actionsToolbar()->toolbarLayout(), nullptr);
    EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty());
}

// A box that a host action raises during a press takes the release: the next
// click on the page must still be handled.
TEST(MainWindow, ClickAfterAPressWhoseReleaseWasLostIsHandled) {
    MainWindow window(CREATOR, QString());
    Document *document = window.document();
    document->setTool(QStringLiteral("point_tool"), true);
    document->mouseMove(0, 100, 100);
    document->mousePress(0, 100, 100);
    ASSERT_EQ(1, get_document_figure(document->coreDocument())->pointer.pressed);
    {
        // A script of the press opens a document that is not there: a box.
        ScriptedAnswers ok(QMessageBox::Ok);
        ASSERT_EQ(1, add_pending_host_action(document->coreDocument(), "onClick", "open_document",
                                             "\"no_such_file.rida\""));
        document->processChanges();
        EXPECT_EQ(ok.asked, 1);
    }
    EXPECT_EQ(0, get_document_figure(document->coreDocument())->pointer.pressed);
    const int before = objectCount(document);
    for (int x : {200, 300}) {
        document->mouseMove(0, x, 150);
        document->mousePress(0, x, 150);
        document->mouseRelease(0, x, 150);
    }
    EXPECT_EQ(objectCount(document), before + 2) << "each click builds its point";
    EXPECT_EQ(0, get_document_figure(document->coreDocument())->pointer.pressed);
    ScriptedAnswers discard(QMessageBox::Discard);
    window.close();
}

namespace {
void sendViewMouse(QWidget *view, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, view->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

Point2D pointPosition(FigureObject *point) {
    Point2D p = {};
    read_point_position(point, &p);
    return p;
}

// Drags the first of two points built on the page, with the key pressed halfway.
void dragWithAKeyPressed(int key, Qt::KeyboardModifiers modifiers) {
    auto *window = new MainWindow(CREATOR, QString());
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    Document *document = window->document();
    CoreDocument *core = document->coreDocument();
    Figure *figure = get_document_figure(core);
    QWidget *view = window->pageView();
    const QPoint first(200, 200), second(320, 260), to(260, 300);
    document->setTool(QStringLiteral("point_tool"), true);
    for (QPoint at : {first, second}) {
        QTest::mouseMove(view, at);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at);
    }
    document->setPointerTool();
    ASSERT_EQ(objectCount(document), 2);
    FigureObject *dragged = figure->objects->first;
    const Point2D start = pointPosition(dragged);
    select_all(core);
    document->processChanges();
    ASSERT_EQ(copy_selection(core), 1);
    document->processChanges();
    const int page = get_current_page_number(core);

    sendViewMouse(view, QEvent::MouseMove, first, Qt::NoButton, Qt::NoButton);
    sendViewMouse(view, QEvent::MouseButtonPress, first, Qt::LeftButton, Qt::LeftButton);
    sendViewMouse(view, QEvent::MouseMove, (first + to) / 2, Qt::NoButton, Qt::LeftButton);
    ASSERT_EQ(1, figure->pointer.pressed);
    QTest::keyClick(view, Qt::Key(key), modifiers);
    EXPECT_EQ(get_current_page_number(core), page);
    EXPECT_EQ(objectCount(document), 2);
    sendViewMouse(view, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    sendViewMouse(view, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    document->processChanges();
    ASSERT_EQ(objectCount(document), 2);
    ASSERT_EQ(figure->objects->first, dragged);
    const Point2D moved = pointPosition(dragged);
    EXPECT_GT(std::hypot(moved.x - start.x, moved.y - start.y), 0.5) << "the drag went on to its end";
    document->undo();
    ASSERT_EQ(objectCount(document), 2) << "one undo takes back the drag alone";
    const Point2D back = pointPosition(figure->objects->first);
    EXPECT_NEAR(back.x, start.x, 1e-9);
    EXPECT_NEAR(back.y, start.y, 1e-9);
    mark_document_saved(core);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
}  // namespace

// A key pressed while a point is dragged on the page acts on no half-made
// drag: the menu keys wait for the release (the drag stays one step that one
// undo takes back whole), and a page key leaves the page where the drag is.
TEST(MenuHandler, MenuKeysWaitForTheDragOnThePage) {
    struct Case {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {"undo", Qt::Key_Z, Qt::ControlModifier},
        {"cut", Qt::Key_X, Qt::ControlModifier},
        {"paste", Qt::Key_V, Qt::ControlModifier},
        {"select all", Qt::Key_A, Qt::ControlModifier},
        {"align left", Qt::Key_Left, Qt::ControlModifier},
        {"next page", Qt::Key_PageDown, Qt::NoModifier},
        {"move page", Qt::Key_PageDown, Qt::ControlModifier},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dragWithAKeyPressed(c.key, c.modifiers);
    }
}

// Page keys typed into the fields of the properties window and the
// attributes panel stay in the field: the page under them does not turn and
// the pages keep their order.
TEST(MainWindow, PageKeysInAFieldStayInTheField) {
    auto *window = new MainWindow(CREATOR, QString());
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    Document *document = window->document();
    CoreDocument *core = document->coreDocument();
    ASSERT_GE(get_page_count(core), 3);
    ASSERT_EQ(set_current_page(core, 2, 0), 1);
    buildPoint(document, 200, 200);
    document->setPointerTool();
    select_all(core);
    document->processChanges();

    QWidget *properties = window->pageView()->propertiesWindow();
    ASSERT_NE(properties, nullptr);
    ASSERT_TRUE(document->updatePropertiesPopup(properties));
    properties->show();
    auto *comment = properties->findChild<QTextEdit *>(QStringLiteral("textEdit"));
    ASSERT_NE(comment, nullptr);
    window->toggleAttributesView();
    auto *ticks = window->attributesDock()->findChild<QSpinBox *>(QStringLiteral("ticksSpinBox"));
    ASSERT_NE(ticks, nullptr);
    // As a selected slider would leave it.
    ticks->parentWidget()->setEnabled(true);
    ticks->setEnabled(true);
    ticks->setValue(50);

    const int pageId = get_current_page_number(core);
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {{Qt::Key_PageDown, Qt::NoModifier},
                 {Qt::Key_PageUp, Qt::NoModifier},
                 {Qt::Key_PageDown, Qt::ControlModifier},
                 {Qt::Key_PageUp, Qt::ControlModifier}};
    for (QWidget *field : {static_cast<QWidget *>(comment), static_cast<QWidget *>(ticks)}) {
        SCOPED_TRACE(field->objectName().toStdString());
        // No window manager here: the window is made active by hand.
        QApplication::setActiveWindow(field->window());
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(field->window()));
        ASSERT_TRUE(field->hasFocus());
        for (const Case &c : cases) {
            QTest::keyClick(field, Qt::Key(c.key), c.modifiers);
            EXPECT_EQ(get_current_page_number(core), pageId) << c.key;
            EXPECT_EQ(get_document_figure(core)->objects->count, 1) << "the page with the point is still current";
        }
    }
    EXPECT_EQ(ticks->value(), 50) << "page down and page up in the box step it back where it was";
    mark_document_saved(core);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The player's page view takes the size of the page it shows, in a window
// that has room for it: after a load or a page size change the layout was
// left with the earlier page's size hint, so an A4 landscape page opened in
// a player window (view in the player) was drawn small in the middle of a
// window sized for it.
TEST(MainWindow, PlayerViewFollowsTheSizeOfANewPage) {
    for (bool load : {false, true}) {
        SCOPED_TRACE(load ? "document loaded" : "page size set");
        MainWindow window(PLAYER, QString());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        if (load) {
            Document source(CREATOR, nullptr);
            ASSERT_TRUE(source.setPageSize(29.7, 21));
            int length = 0;
            char *text = nullptr;
            ASSERT_EQ(1, save_document_xml(source.coreDocument(), &length, &text, 1, 0, 1));
            const bool loaded = window.document()->finishLoading(length, text, false);
            core_free(text);
            ASSERT_TRUE(loaded);
        } else {
            ASSERT_TRUE(window.document()->setPageSize(29.7, 21));
        }
        QWidget *view = window.pageView();
        const QSize hint = view->sizeHint();
        ASSERT_GT(hint.width(), 1100);
        window.resize(hint.width() + 60, hint.height() + 160);
        QTest::qWait(50);
        ASSERT_GE(view->parentWidget()->width(), hint.width());
        ASSERT_GE(view->parentWidget()->height(), hint.height());
        EXPECT_EQ(hint, view->size());
    }
}

// Random runs over a creator window: constructions, undo and redo from the
// express tool bar, lock, animation, the edit-buttons mode, pages, the
// background, the style palette and calculator buttons, saves. After each
// step the window's marks, buttons and bars say what the document is.
TEST(MainWindow, RandomRunsKeepTheBarsAndMarksInStepWithTheDocument) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (quint32 seed = 31300100u; seed < 31300110u; ++seed) {
        SCOPED_TRACE(seed);
        QRandomGenerator random(seed);
        auto *window = new MainWindow(CREATOR, QString());
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        Document *document = window->document();
        ExpressToolbar *express = window->expressToolbar();
        QToolButton *backgroundButton = nullptr, *paletteButton = nullptr, *calculatorButton = nullptr;
        for (QToolButton *button : window->statusBar()->findChildren<QToolButton *>()) {
            if (button->toolTip() == MainWindow::tr("background_edit")) backgroundButton = button;
            if (button->objectName() == QLatin1String("on") || button->objectName() == QLatin1String("off"))
                paletteButton = button;
            if (button->text() == QLatin1String("Alg") || button->text() == QLatin1String("Num"))
                calculatorButton = button;
        }
        ASSERT_TRUE(backgroundButton && paletteButton && calculatorButton);
        const QString file = folder.filePath(QStringLiteral("run%1.rida").arg(seed));
        for (int step = 0; step < 60; ++step) {
            CoreDocument *core = document->coreDocument();
            const int op = random.bounded(20);
            SCOPED_TRACE(QStringLiteral("step %1 op %2").arg(step).arg(op).toStdString());
            switch (op) {
            case 0:
            case 1:
                buildPoint(document, 40 + random.bounded(400), 40 + random.bounded(300));
                document->setPointerTool();
                break;
            case 2: express->undoAction()->trigger(); break;
            case 3: express->redoAction()->trigger(); break;
            case 4: express->lockAction()->trigger(); break;
            case 5: express->animateAction()->trigger(); break;
            case 6: window->editButtonsAction()->trigger(); break;
            case 7: document->setPointerTool(); break;
            case 8: document->insertPage(); break;
            case 9: document->gotoNextPage(); break;
            case 10: document->gotoPreviousPage(); break;
            case 11:
                if (backgroundButton->isEnabled()) backgroundButton->click();
                break;
            case 12: paletteButton->click(); break;
            case 13: calculatorButton->click(); break;
            case 14: ASSERT_TRUE(document->writeFile(&file, nullptr)); break;
            case 15:
                if (has_several_pages(core) == 1) document->removePage();
                break;
            case 16: {
                // A tool from the bar, then a click on the page: in the
                // edit-buttons mode, a button placed.
                DorvoToolbar *tools = window->toolsToolbar();
                const int group = random.bounded(tools->menus().size());
                QTest::mouseClick(tools, Qt::LeftButton, Qt::NoModifier,
                                  tools->actionGeometry(tools->menus().at(group)->menuAction()).topLeft() + QPoint(8, 8));
                const int x = 40 + random.bounded(400), y = 40 + random.bounded(300);
                document->mouseMove(0, x, y);
                document->mousePress(0, x, y);
                document->mouseRelease(0, x, y);
                break;
            }
            case 17: document->duplicatePage(); break;
            case 18: document->movePageLeft(); break;
            default: document->movePageRight(); break;
            }
            QCoreApplication::processEvents();
            core = document->coreDocument();
            EXPECT_EQ(window->isWindowModified(), is_document_modified(core) == 1);
            EXPECT_EQ(window->editButtonsAction()->isChecked(), document->isEditButtonsMode());
            EXPECT_EQ(window->editButtonsSeparator()->isVisible(), document->isEditButtonsMode());
            EXPECT_EQ(window->actionsToolbar()->menus().isEmpty(), !document->isEditButtonsMode());
            EXPECT_EQ(window->statusBar()->currentMessage().isEmpty(), !document->isEditButtonsMode());
            EXPECT_EQ(express->undoAction()->isEnabled(), window->menuHandler()->canUndo());
            EXPECT_EQ(express->redoAction()->isEnabled(), window->menuHandler()->canRedo());
            EXPECT_EQ(express->lockAction()->data().toBool(), document->isLocked());
            EXPECT_EQ(express->animateAction()->data().toBool(), document->isAnimated());
            EXPECT_EQ(backgroundButton->isEnabled(), page_has_background(core) == 1);
            EXPECT_EQ(backgroundButton->isChecked(), is_background_editing(core) == 1);
            EXPECT_EQ(paletteButton->objectName() == QLatin1String("on"), get_page_style_palette(core) == 1);
            EXPECT_EQ(calculatorButton->text() == QLatin1String("Alg"), get_page_calc_values_mode(core) == 0);
            if (HasFailure()) break;
        }
        mark_document_saved(document->coreDocument());
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (HasFailure()) break;
    }
}

// An undoable change of the page that changes no content (a page moved, its
// style palette, a view lock) clears the redo steps: the express tool bar's
// Undo and Redo follow at once. Redo stayed enabled with nothing to redo in
// a document already marked modified, and did nothing when clicked. While
// objects are being chosen for a script, neither is enabled.
TEST(ExpressToolbarUndo, UndoAndRedoFollowPageChangesThatLeaveNoContentChange) {
    struct Case {
        const char *name;
        std::function<void(MainWindow *)> change;
    };
    const Case cases[] = {
        {"page moved right", [](MainWindow *w) { w->document()->movePageRight(); }},
        {"page moved left", [](MainWindow *w) { w->document()->movePageLeft(); }},
        {"style palette", [](MainWindow *w) { w->toggleHasStylePalette(); }},
        {"elevation locked", [](MainWindow *w) { w->document()->setElevationLocked(true); }},
        {"azimuth locked", [](MainWindow *w) { w->document()->setAzimuthLocked(true); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow window(CREATOR, QString());
        Document *document = window.document();
        ExpressToolbar *express = window.expressToolbar();
        ASSERT_EQ(set_current_page(document->coreDocument(), 2, 0), 1);
        buildPoint(document, 100, 100);
        buildPoint(document, 150, 100);
        document->setPointerTool();
        express->undoAction()->trigger();
        ASSERT_TRUE(express->redoAction()->isEnabled());
        ASSERT_EQ(is_document_modified(document->coreDocument()), 1);
        c.change(&window);
        ASSERT_FALSE(document->canRedo()) << "the change is an undo step";
        EXPECT_FALSE(express->redoAction()->isEnabled());
        EXPECT_TRUE(express->undoAction()->isEnabled());
        mark_document_saved(document->coreDocument());
    }
    MainWindow window(CREATOR, QString());
    Document *document = window.document();
    buildPoint(document, 100, 100);
    document->setPointerTool();
    ASSERT_TRUE(window.expressToolbar()->undoAction()->isEnabled());
    document->setChooseTool(CommandType(QStringLiteral("hide_objects")));
    ASSERT_TRUE(document->isChooseTool());
    EXPECT_FALSE(window.expressToolbar()->undoAction()->isEnabled());
    document->setPointerTool();
    EXPECT_TRUE(window.expressToolbar()->undoAction()->isEnabled());
    mark_document_saved(document->coreDocument());
}
